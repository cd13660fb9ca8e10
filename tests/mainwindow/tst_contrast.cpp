// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/messagebox.h"
#include "controls/tcalendar.h"
#include "controls/tgroupbox.h"
#include "controls/tjdurllabel.h"
#include "controls/tpagecontrol.h"
#include "controls/tpanel.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"
#include "windows/downloadprogress.h"
#include "windows/form_message.h"
#include "windows/frm_showinfoupdate.h"
#include "windows/helpform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>
#include <functional>

// Every text of every window reads at 4.5:1 or more against what lies
// behind it, measured from the window's pixels: the background is the
// commonest colour in the text's box, the text the pixel that differs from
// it most (the core of a stroke, where anti-aliasing has not blended it).
// CTest runs this under the light default, Adwaita-dark, a dark qt6ct
// palette and high-contrast palettes (see CMakeLists.txt).
class TestContrast : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyTextReadable_data();
    void everyTextReadable();
    void paletteSwitchFollowed();

private:
    // Rows made by textBoxes() and used by unreadable(). The pointer is not owned, so a list is
    // good only while its window lives. The two roles play no part in the measuring, which uses
    // pixels; they only look up whether the control's palette holds the design's red.
    struct TextBox {
        const QWidget *widget;
        QPalette::ColorRole textRole; // the colours the control draws it in
        QPalette::ColorRole backgroundRole;
        QString name;
        QRect rect; // in the window's coordinates
    };

    static double luminance(QRgb colour);
    static double contrast(QRgb one, QRgb other);
    static bool isDark(const QPalette &palette);
    QString paletteName() const;
    QList<TextBox> textBoxes(const QWidget *shownWindow) const;
    QStringList unreadable(const QWidget *shownWindow, const QList<TextBox> &boxes) const;
    QStringList unreadable(const QWidget *shownWindow) const { return unreadable(shownWindow, textBoxes(shownWindow)); }
    QStringList everyWindow();
    static bool readable(QStringList found);
    QStringList mainWindowStates();
    QStringList hoveredStates();
    QStringList secondaryWindows();
    QStringList modalBoxes();

    TPageControl *pages() const { return window->findChild<TPageControl *>("PageControl"); }
    void showPage(int index);

    QString themeName;
};

namespace {
constexpr double Readable = 4.5;
const QColor DesignRed(255, 0, 0);

// Says a line once per run.
void told(const QString &line)
{
    // Static, so it lasts across all test functions and data rows of the process. A figure seen
    // again in another state with the same ratio and colours is dropped; one with a different
    // ratio is a new line.
    static QSet<QString> said;
    if (!said.contains(line)) {
        said.insert(line);
        qInfo().noquote() << line;
    }
}

// Turns an 8-bit sRGB channel into linear light, 0 to 1. The straight piece serves the darkest
// values: channel 10 gives c = 0.0392 and 0.0030, while channel 11 gives c = 0.0431 and takes the
// power curve.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString colourName(QRgb colour)
{
    return QColor(colour).name();
}
} // namespace

double TestContrast::luminance(QRgb colour)
{
    // The weights add up to 1, so black gives 0 and white gives 1, and green counts for far more
    // than blue at the same channel value.
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double TestContrast::contrast(QRgb one, QRgb other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor off zero and bounds the result: equal colours give 1, black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A palette is dark when its window colour stands further from white than
// from black.
bool TestContrast::isDark(const QPalette &palette)
{
    const QRgb window = palette.color(QPalette::Window).rgb();
    // The two ratios meet at a luminance of about 0.18, not at half grey. #808080 has about 0.22,
    // which gives 3.9 against white and 5.3 against black, so it counts as light.
    return contrast(window, qRgb(255, 255, 255)) > contrast(window, qRgb(0, 0, 0));
}

QString TestContrast::paletteName() const
{
    return QStringLiteral("%1 (window %2, %3)")
        .arg(themeName, qApp->palette().color(QPalette::Window).name(),
             isDark(qApp->palette()) ? QStringLiteral("dark") : QStringLiteral("light"));
}

void TestContrast::initTestCase()
{
    const QString platformTheme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    themeName = platformTheme.isEmpty() ? QStringLiteral("default palette") : platformTheme;
    if (qEnvironmentVariableIsSet("GTK_THEME"))
        themeName += QLatin1Char(' ') + qEnvironmentVariable("GTK_THEME");
    if (qEnvironmentVariableIsSet("CALVANE_TEST_PALETTE"))
        themeName += QLatin1Char(' ') + qEnvironmentVariable("CALVANE_TEST_PALETTE");
    // A run that asks for a dark palette must have got one: a platform theme
    // that failed to load would leave the light default and prove nothing.
    const QByteArray wanted = qgetenv("CALVANE_TEST_EXPECT");
    // QCOMPARE in initTestCase() stops the whole run when it fails, so no test function measures
    // the wrong palette. With the variable unset or empty, whichever palette came up is accepted.
    if (!wanted.isEmpty())
        QCOMPARE(isDark(qApp->palette()) ? QByteArray("dark") : QByteArray("light"), wanted);
    qInfo() << "palette:" << paletteName();
}

void TestContrast::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
    // Every test function and every data row starts from a new window with this number typed, so
    // states left by one row do not reach the next.
    QTest::keyClicks(window->findChild<QLineEdit *>("MemoInput"), "12");
}

void TestContrast::cleanup()
{
    tearDown();
}

void TestContrast::showPage(int index)
{
    // The tab is clicked as a user would, and the comparison catches a click that did not land. A
    // failing QCOMPARE leaves only this function: the caller goes on with the page that is
    // current, though the test is already marked as failed.
    QTest::mouseClick(pages(), Qt::LeftButton, {}, pages()->tabRect(index).center());
    QCOMPARE(pages()->currentIndex(), index);
}

// Where each shown text of `shownWindow` stands: the box its text is laid
// out in, inside the control's frame.
QList<TestContrast::TextBox> TestContrast::textBoxes(const QWidget *shownWindow) const
{
    QList<TextBox> boxes;
    // Every branch below hands its text to this function. The rectangle comes in the widget's own
    // coordinates and is stored in the window's; the text itself serves only to name the box in
    // reports. The default roles suit controls that draw straight on the window colour.
    const auto add = [&](const QWidget *widget, const QString &text, QRect rect,
                         QPalette::ColorRole textRole = QPalette::WindowText,
                         QPalette::ColorRole backgroundRole = QPalette::Window) {
        // What of it the controls around it leave in view.
        rect = QRect(widget->mapTo(shownWindow, rect.topLeft()), rect.size());
        // Clips the box to the widget and to each parent below the window. A text at y 90 to 109
        // in a panel 100 pixels high keeps y 90 to 99. The walk ends only at shownWindow, so the
        // widget has to be that window or lie inside it.
        for (const QWidget *around = widget; around != shownWindow; around = around->parentWidget())
            rect &= QRect(around->mapTo(shownWindow, QPoint(0, 0)), around->size());
        // A text under another control (the calendar's hint under its
        // warning strip) is not seen.
        const QWidget *top = shownWindow->childAt(rect.center());
        // Only the centre of the clipped box is probed. childAt() gives the deepest child there,
        // so a child of the widget itself, such as a text edit's viewport, must not count as a
        // cover. A null result means that no child lies there, as with text drawn by the window
        // itself.
        if (rect.isEmpty() || (top && top != widget && !widget->isAncestorOf(top)))
            return;
        QString shown = text.simplified();
        // A text of 61 characters becomes 57 plus three dots, so the quoted part of a name is
        // never longer than 60. hoveredStates() searches these names for whole captions.
        if (shown.size() > 60)
            shown = shown.left(57) + QStringLiteral("...");
        boxes.append({widget, textRole, backgroundRole,
                      QStringLiteral("%1 %2 \"%3\"")
                          .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), shown),
                      rect});
    };
    const auto laidOut = [](const QWidget *widget, const QRect &room, int alignment, const QString &text) {
        // Asks the style where it would put the text, so the box fits the glyphs and little of the
        // surrounding area is counted. The intersection cuts off a text that is wider than its
        // room, which would otherwise take in neighbouring pixels.
        return widget->style()->itemTextRect(widget->fontMetrics(), room, alignment, true, text) & room;
    };
    QList<const QWidget *> widgets{shownWindow};
    for (const QWidget *child : shownWindow->findChildren<QWidget *>())
        widgets.append(child);
    for (const QWidget *widget : widgets) {
        // Disabled controls are not held to the ratio. A child that is a window of its own, such
        // as a menu or dialog, is not painted by the parent's grab() and has to be passed in as
        // shownWindow itself, which is why that one is let through.
        if (!widget->isVisible() || !widget->isEnabled() || (widget != shownWindow && widget->isWindow()))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const QRect room = label->contentsRect();
            // The alignment carries no word-wrap flag, so laidOut() would place a wrapped label on
            // one line. Such a label is measured over its whole contents instead.
            add(label, label->text(),
                label->wordWrap() ? room : laidOut(label, room, int(label->alignment()), label->text()));
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            if (!edit->displayText().isEmpty())
                add(edit, edit->displayText(),
                    laidOut(edit, edit->rect().adjusted(3, 3, -3, -3), int(edit->alignment()), edit->displayText()),
                    QPalette::Text, QPalette::Base);
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            if (!plain->document()->isEmpty())
                add(plain, plain->toPlainText(), plain->viewport()->geometry(), QPalette::Text, QPalette::Base);
        } else if (const auto *rich = qobject_cast<const QTextEdit *>(widget)) {
            if (!rich->document()->isEmpty())
                add(rich, rich->toPlainText(), rich->viewport()->geometry(), QPalette::Text, QPalette::Base);
        } else if (qobject_cast<const QRadioButton *>(widget) || qobject_cast<const QCheckBox *>(widget)) {
            const auto *button = static_cast<const QAbstractButton *>(widget);
            const QRect room = captionRoom(button);
            add(button, button->text(),
                laidOut(button, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text()));
        } else if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget)) {
            const auto *button = static_cast<const QAbstractButton *>(widget);
            if (!button->text().isEmpty())
                add(button, button->text(), button->rect().adjusted(4, 4, -4, -4), QPalette::ButtonText,
                    QPalette::Button);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            if (box->title().isEmpty())
                continue;
            if (qobject_cast<const TGroupBox *>(box)) {
                const QFontMetrics metrics(box->font());
                add(box, box->title(), QRect(8, 0, metrics.horizontalAdvance(box->title()), metrics.height()));
            } else {
                // The option is filled by hand because QGroupBox::initStyleOption() is protected.
                // Title, alignment and sub-controls all have to be set, since the style works out
                // the label's rectangle from them.
                QStyleOptionGroupBox option;
                option.initFrom(box);
                option.text = box->title();
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                option.textAlignment = box->alignment();
                add(box, box->title(),
                    box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box));
            }
        } else if (const auto *panel = qobject_cast<const TPanel *>(widget)) {
            if (!panel->caption().isEmpty())
                add(panel, panel->caption(),
                    laidOut(panel, panel->rect(), Qt::AlignCenter | Qt::TextSingleLine, panel->caption()));
        } else if (const auto *calendar = qobject_cast<const TCalendar *>(widget)) {
            const QLocale locale;
            // QLocale numbers the days from 1 for Monday, so column 0 is named as Monday. The name
            // only labels the report; the pixels come from headerRect().
            for (int column = 0; column < 7; ++column)
                add(calendar, locale.dayName(column + 1, QLocale::ShortFormat),
                    calendar->headerRect(column).adjusted(1, 1, -1, -1), QPalette::Text, QPalette::Base);
            // Covers the month of the calendar's current date. An invalid date has zero days, so
            // no day cell would be added.
            for (int day = 1; day <= calendar->date().daysInMonth(); ++day)
                add(calendar, QString::number(day), calendar->cellRect(day).adjusted(1, 1, -1, -1), QPalette::Text,
                    QPalette::Base);
        } else if (const auto *tabs = qobject_cast<const TPageControl *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QString caption = tabs->tabCaption(i);
                add(tabs, caption, laidOut(tabs, tabs->tabRect(i), Qt::AlignCenter | Qt::TextShowMnemonic, caption));
            }
        } else if (const auto *menus = qobject_cast<const QMenuBar *>(widget)) {
            for (QAction *action : menus->actions()) {
                const QRect item = menus->actionGeometry(action);
                add(menus, action->text(),
                    laidOut(menus, item, Qt::AlignCenter | Qt::TextShowMnemonic, action->text()));
            }
        } else if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
            for (QAction *action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    add(menu, action->text(), menu->actionGeometry(action).adjusted(2, 1, -2, -1));
            }
        } else if (const auto *bar = qobject_cast<const QProgressBar *>(widget)) {
            if (bar->isTextVisible() && !bar->text().isEmpty())
                add(bar, bar->text(), laidOut(bar, bar->rect(), Qt::AlignCenter, bar->text()));
        }
    }
    return boxes;
}

// The texts in `boxes` that read below 4.5:1 in a shot of `shownWindow`.
// Under a light palette the design's red stays as the design has it
// (3.5:1 on the button face, 4:1 on white): those are told, not failed.
QStringList TestContrast::unreadable(const QWidget *shownWindow, const QList<TextBox> &boxes) const
{
    // grab() is not const, hence the cast. RGB32 makes every pixel opaque, so equal colours share
    // one key in the count. The boxes index the image directly, which needs a device pixel ratio
    // of 1.
    const QImage shot = const_cast<QWidget *>(shownWindow)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const bool dark = isDark(qApp->palette());
    QStringList found;
    // Starts at the largest ratio there can be, so the first readable text lowers it. A window
    // without a readable text is therefore told with 21.00.
    double lowest = 21;
    for (const TextBox &box : boxes) {
        QHash<QRgb, int> counts;
        const QRect area = box.rect & shot.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[shot.pixel(x, y)];
        }
        // With 300 pixels of #ffffff, 30 of #bbbbbb and 20 of #777777, white is the background and
        // #777777 the text, being furthest from it. That is 4.48:1, just too low; #767676 would
        // pass with 4.54:1.
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        // Starting from the background at 1:1 makes a box of a single colour fail, so a text drawn
        // in its own background colour is reported and not passed over. The same goes for an area
        // without any pixels.
        QRgb text = background;
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (const double ratio = contrast(it.key(), background); ratio > best) {
                best = ratio;
                text = it.key();
            }
        }
        const QString figure = QStringLiteral("%1 in %2: %3:1 (%4 on %5)")
                                   .arg(box.name, shownWindow->objectName())
                                   .arg(best, 0, 'f', 2)
                                   .arg(colourName(text), colourName(background));
        // CALVANE_TEST_CONTRAST_ALL=1 lists every text's figure.
        if (qEnvironmentVariableIsSet("CALVANE_TEST_CONTRAST_ALL"))
            told(figure);
        if (best >= Readable) {
            lowest = std::min(lowest, best);
            continue;
        }
        const QPalette &colours = box.widget->palette();
        // The exemption goes by the control's palette, not by the measured pixels, and holds at
        // any ratio as long as the application's palette is light. Under a dark palette a red text
        // below the limit fails like any other.
        if (!dark && (colours.color(box.textRole) == DesignRed || colours.color(box.backgroundRole) == DesignRed))
            told(QStringLiteral("design red kept: ") + figure);
        else
            found << figure;
    }
    // Only texts that passed enter this figure; failed ones and the design's red are told by their
    // own lines.
    told(QStringLiteral("%1: the lowest readable text at %2:1").arg(shownWindow->objectName()).arg(lowest, 0, 'f', 2));
    return found;
}

// The main window with each page shown, the result of a typed number, the
// calendar's warning strip and date box, then the same under the mouse.
QStringList TestContrast::mainWindowStates()
{
    QStringList found;
    for (int index = 0; index < pages()->count(); ++index) {
        showPage(index);
        found += unreadable(window.get());
    }
    auto *calendar = window->findChild<TCalendar *>("Calendar1");
    // The page has to be current before the date is set, because isVisible() is false for a
    // control on a hidden page.
    showPage(5);
    calendar->setDate(QDate(1599, 12, 1));
    // A state that does not appear is added as a finding, so the test fails and does not pass with
    // that state unmeasured. The date box below is treated the same way.
    if (!window->findChild<TPanel *>("WarningPanel")->isVisible())
        return found << QStringLiteral("the calendar's warning strip did not show");
    found += unreadable(window.get());
    calendar->setDate(today);
    QTest::mouseClick(window->findChild<QAbstractButton *>("RightGoto1"), Qt::LeftButton);
    auto *dateBox = window->findChild<QLineEdit *>("DateInput");
    if (!dateBox->isVisible())
        return found << QStringLiteral("the calendar's date box did not open");
    // The box opens with its text selected, in the desktop's selection
    // colours; the text as typed is what stays.
    QTest::keyClick(dateBox, Qt::Key_End);
    found += unreadable(window.get());
    return found;
}

// Each tab under the mouse, and the links under the mouse and after it.
QStringList TestContrast::hoveredStates()
{
    QStringList found;
    TPageControl *control = pages();
    for (int index = 0; index < control->count(); ++index) {
        QTest::mouseMove(control, control->tabRect(index).center());
        QList<TextBox> hovered;
        for (const TextBox &box : textBoxes(window.get())) {
            // Picks the hovered tab out by its caption with both quotes, so a caption that merely
            // begins with the same words does not match. This relies on captions that add() leaves
            // unchanged: at most 60 characters and no doubled spaces. Another control showing the
            // same text is measured along with it.
            if (box.name.contains(QStringLiteral("\"%1\"").arg(control->tabCaption(index))))
                hovered.append(box);
        }
        found += unreadable(window.get(), hovered);
    }
    for (int index = 0; index < control->count(); ++index) {
        showPage(index);
        for (TJDUrlLabel *link : window->findChildren<TJDUrlLabel *>()) {
            if (!link->isVisible())
                continue;
            // The whole window is measured twice for each link: with the mouse on it, then with
            // the mouse moved to the bottom left corner, because a link may keep other colours
            // once it has been left.
            QTest::mouseMove(link, link->rect().center());
            found += unreadable(window.get());
            QTest::mouseMove(window.get(), QPoint(2, window->height() - 2));
            found += unreadable(window.get());
        }
    }
    return found;
}

QStringList TestContrast::secondaryWindows()
{
    QStringList found;
    DownloadProgress progress(window.get());
    progress.start(QStringLiteral("Downloading the update"));
    progress.setProgress(0, 20'000);
    messageWindow->showMessage(QStringLiteral("Checking for an update"));
    for (QWidget *secondary : std::initializer_list<QWidget *>{aboutBox, helpForm, messageWindow, &progress}) {
        secondary->show();
        if (!QTest::qWaitForWindowExposed(secondary))
            found << secondary->objectName() + QStringLiteral(" did not show");
        found += unreadable(secondary);
        secondary->hide();
    }
    // The Settings menu, open with none of its items under the mouse.
    QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
    auto *settings = window->findChild<QMenu *>("Defaults1");
    // popup() returns at once, where exec() would wait until the menu closed and the measuring
    // below could not run.
    settings->popup(window->mapToGlobal(QPoint(40, 20)));
    if (!QTest::qWaitForWindowExposed(settings))
        found << QStringLiteral("the Settings menu did not open");
    found += unreadable(settings);
    settings->hide();
    return found;
}

// The update's information window and a message box, as they are shown:
// modally, with their texts.
QStringList TestContrast::modalBoxes()
{
    QStringList found;
    Tfrm_ShowInfoUpdate information(window.get());
    const QByteArray page = "<html><body><h1>Calvane v4.4</h1><p>A newer version is ready: "
                            "<a href=\"http://example.com/\">what is new</a>.</p></body></html>";
    whileModal(
        [&] {
            information.showPage(page, QUrl(QStringLiteral("http://example.com/calvane.htm")),
                                 {QStringLiteral("OK"), QStringLiteral("Cancel"),
                                  QStringLiteral("Check for updates in future")});
        },
        [&] { found += unreadable(&information); });
    // The handler in place is kept and put back after the box has closed, so later code gets the
    // same one again. Nothing between the two calls may return early.
    const controls::MessageBoxHandler recording = controls::setMessageBoxHandler(nullptr);
    whileModal(
        [] {
            controls::messageBox(controls::MessageKind::Warning, QStringLiteral("Invalid date, try again!"),
                                 QMessageBox::Ok | QMessageBox::Cancel);
        },
        [&] {
            // The box is created inside messageBox(), so there is no pointer to it here and it is
            // looked up as the active modal widget.
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                found << QStringLiteral("the message box did not show");
            else
                found += unreadable(box);
        });
    controls::setMessageBoxHandler(recording);
    return found;
}

QStringList TestContrast::everyWindow()
{
    // C++ does not fix the order in which these four calls run, although the lists are joined as
    // written. Each part therefore has to bring up the states it needs and not count on another
    // having run before it.
    return mainWindowStates() + hoveredStates() + secondaryWindows() + modalBoxes();
}

// Tells each text found below 4.5:1 once; true when there is none.
bool TestContrast::readable(QStringList found)
{
    // The list is a copy, so the caller's findings stay as they are. A text that fails in several
    // states with the same figure is warned of once.
    found.removeDuplicates();
    for (const QString &text : std::as_const(found))
        qWarning().noquote() << "below 4.5:1:" << text;
    return found.isEmpty();
}

void TestContrast::everyTextReadable_data()
{
    QTest::addColumn<int>("part");
    // The number is an index into parts[] in everyTextReadable(), so a new row needs an entry at
    // the same place there.
    QTest::addRow("main window, every page") << 0;
    QTest::addRow("tabs and links under the mouse") << 1;
    QTest::addRow("photo, help, message and progress windows, Settings menu") << 2;
    QTest::addRow("information window and message box") << 3;
}

void TestContrast::everyTextReadable()
{
    QFETCH(int, part);
    // Held as functions so that only the part of the current row runs, on the window that init()
    // made for that row.
    const std::function<QStringList()> parts[] = {[this] { return mainWindowStates(); },
                                                  [this] { return hoveredStates(); },
                                                  [this] { return secondaryWindows(); },
                                                  [this] { return modalBoxes(); }};
    QVERIFY2(readable(parts[part]()), qPrintable(QStringLiteral("under %1").arg(paletteName())));
}

// A palette changed while the program runs (the desktop switching between
// light and dark) is followed at once, and switching back brings back
// exactly the window as it was.
void TestContrast::paletteSwitchFollowed()
{
    // Every state shown once first (the calendar's warning strip, the links
    // after the mouse), so that the colours compared are those of one state.
    everyWindow();
    // Two lists in step: entry i of both belongs to the same widget. QPointer turns null when its
    // widget is destroyed, which the comparison at the end relies on, since everyWindow() runs
    // again in between.
    QList<QPointer<QWidget>> widgets;
    QList<QPalette> before;
    for (QWidget *shown : std::initializer_list<QWidget *>{window.get(), aboutBox, helpForm, messageWindow}) {
        QList<QWidget *> inside = shown->findChildren<QWidget *>();
        inside.append(shown);
        for (QWidget *widget : std::as_const(inside)) {
            widgets.append(widget);
            before.append(widget->palette());
        }
    }

    QPalette other;
    if (isDark(qApp->palette())) {
        // Qt's own light colours.
        other = QPalette(QColor(0xef, 0xef, 0xef));
    } else {
        // The colours of qt6ct's "darker" scheme.
        other = QPalette(QColor(0xff, 0xff, 0xff), QColor(0x42, 0x42, 0x45), QColor(0x97, 0x97, 0x97),
                         QColor(0x30, 0x2f, 0x2e), QColor(0x4a, 0x49, 0x47), QColor(0xff, 0xff, 0xff),
                         QColor(0xff, 0xff, 0xff), QColor(0x3d, 0x3d, 0x3d), QColor(0x22, 0x20, 0x20));
    }
    // Neither constructor above takes a selection colour, so it is set here for both cases.
    other.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    const QPalette original = qApp->palette();
    // The checks below return from the function when they fail; the guard then still puts the
    // palette back for whatever runs next. It refers to `original`, which is declared first and so
    // outlives it.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    // Qt hands the new palette to the windows through posted events.
    QApplication::setPalette(other);
    QCoreApplication::sendPostedEvents();
    // Without a real change from light to dark or back, the measuring below would only repeat the
    // first palette and prove nothing about the switch.
    QCOMPARE_NE(isDark(qApp->palette()), isDark(original));
    QVERIFY2(readable(everyWindow()), qPrintable(QStringLiteral("switched to %1").arg(paletteName())));

    // Back to the desktop's palette, every control has its colours again.
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents();
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        if (!widgets[i]) // a passing window of the states shown
            continue;
        // The roles are compared one by one, so that a failure names the control, the role and
        // both colours.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Window,
                                         QPalette::Base, QPalette::Button, QPalette::Highlight}) {
            QVERIFY2(widgets[i]->palette().color(role) == before[i].color(role),
                     qPrintable(QStringLiteral("%1 %2, colour role %3: %4, was %5")
                                    .arg(QLatin1String(widgets[i]->metaObject()->className()), widgets[i]->objectName())
                                    .arg(int(role))
                                    .arg(widgets[i]->palette().color(role).name(), before[i].color(role).name())));
        }
    }
}

CALVANE_TEST_MAIN(TestContrast, TApplication)
#include "tst_contrast.moc"
