// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/appearance.h"
#include "settings/reginifile.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// With nothing stored, the window opens at its design position, 482,151,
// moved in as far as its whole frame needs to lie on the screen: on the
// offscreen platform's 800-pixel-wide screen the 546-pixel frame (542 and a
// 2-pixel frame on each side) ends at the right edge.
constexpr QPoint FirstStart(254, 151);

// Runs the real main window through its settings menu and checks the outcome in three places: the
// window itself, the output box's text and the exact bytes of the settings file. A typical test
// writes a file with store(), creates the window, triggers menu items by object name, chooses Exit
// and reads the file back with stored(). The order counts: the file has to be in place before
// createWindow(), since the window opens with what it holds. Exit writes the values and hides the
// window, or reports an error and leaves it open. The fixture's window and its list of messages
// are shared by the helpers and the tests.
class TestSettingsMenu : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuCaptions();
    void menusKeepTheDesignFont_data();
    void menusKeepTheDesignFont();
    void menusKeepTheDesignFontUnderTheDesktopsTheme();
    void onlyTheTickedItemsShowATick();
    void firstRunUsesDefaults();
    void exitWritesAllFiveValues();
    void secondWindowRestoresEverything();
    void oddStoredValues_data();
    void oddStoredValues();
    void centredAtFirstShowing();
    void decimalPlacesFollowAtOnce();
    void centreToggle();
    void stayOnTopToggle();
    void plainCloseSavesNothing();
    void exitFailureWhenNothingCanBeCreated();
    void exitFailureKeepsEarlierValues();
    void fullDiskAtExitKeepsOldFile();
    void noSettingsFileButAFifoOrDevice_data();
    void noSettingsFileButAFifoOrDevice();

private:
    QAction *menuItem(const char *name) const { return window->findChild<QAction *>(name); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    int tickedDecimalItem() const;
    // Asks the native window rather than the menu's tick, so the two can be checked against each
    // other. The native window has to exist, so call this after createWindow().
    bool staysOnTop() const { return window->windowHandle()->flags() & Qt::WindowStaysOnTopHint; }
    void store(const QByteArray &content);
    QByteArray stored() const;
    QPoint screenCentrePosition() const;
    // Chooses Exit while no file may grow past `bytes`, as on a full disk.
    bool exitWithFileSizeLimit(rlim_t bytes);
};

// Qt Test calls this before each test function and each data row. It creates no window, which
// leaves a test free to store a file first.
void TestSettingsMenu::init()
{
    resetEnvironment();
}

// Also runs after a test that failed half way. A font set on the application outlives the window,
// so without the reset here one row's large font would reach the next.
void TestSettingsMenu::cleanup()
{
    tearDown();
    // The program's own font, as at its start (this also drops class fonts).
    QApplication::setFont(controls::sansSerifFont(11));
}

// Gives the index of the one ticked item, -1 when none is ticked and -2 when several are. It
// relies on the menu's first eleven actions being the decimal places 0 to 10 in order, so that
// index and number of places agree; menuCaptions() pins that order.
int TestSettingsMenu::tickedDecimalItem() const
{
    int ticked = -1;
    const QList<QAction *> items = window->findChild<QMenu *>("Defaults1")->actions();
    for (int i = 0; i <= 10; ++i) {
        if (items[i]->isChecked()) {
            if (ticked != -1)
                return -2; // more than one
            ticked = i;
        }
    }
    return ticked;
}

// Replaces the whole file with these bytes. A failed check returns from this helper only: the test
// is marked as failed, but the caller goes on.
void TestSettingsMenu::store(const QByteArray &content)
{
    // Opening a file for writing does not create its folders, so they are made first.
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the text <missing>, which keeps it apart from a file that is
// there but empty, as the first run leaves it.
QByteArray TestSettingsMenu::stored() const
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Centres the window with its frame, on the whole screen. With an 800-pixel-wide screen and a
// 546-pixel frame, x is (800 - 546) / 2 = 127. A window larger than the screen gets 0, not a
// negative position.
QPoint TestSettingsMenu::screenCentrePosition() const
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window->frameGeometry().size();
    return {std::max(0, (screen.width() - outer.width()) / 2), std::max(0, (screen.height() - outer.height()) / 2)};
}

// Lowers only the soft limit, so the process may raise it again without special rights. The limit
// covers each file the process writes meanwhile, not just the settings file. True means that the
// limit was in force when Exit was chosen; whether Exit succeeded is for the caller to check.
bool TestSettingsMenu::exitWithFileSizeLimit(rlim_t bytes)
{
    struct rlimit saved;
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, as it does on a full disk.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = bytes;
    const bool limitSet = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (limitSet)
        menuItem("Exit1")->trigger();
    // The limit goes back before the signal handler: the other way round, a write in between could
    // still end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return limitSet;
}

void TestSettingsMenu::menuCaptions()
{
    QVERIFY(createWindow());
    QStringList captions;
    for (QAction *item : window->findChild<QMenu *>("Defaults1")->actions())
        captions << item->text();
    // Compared character by character, leading blanks and shortcut marks included. A separator
    // would show up as an empty caption, so the list also proves that there is none.
    QCOMPARE(captions,
             QStringList({"  &No Decimal place", "  &1 decimal place", "  &2 decimal places", "  &3 decimal places",
                          "  &4 decimal places", "  &5 decimal places", "  &6 decimal places", "  &7 decimal places",
                          "  &8 decimal places", "  &9 decimal places", "1&0 decmial places",
                          "&Display on Screen Center", "&Stay on Top"}));
}

// What the desktop may do to the fonts: a large system font for the whole
// application, at start or while the program runs, or for menus alone.
enum class FontChange { ApplicationAtStart, ApplicationWhileOpen, MenuClasses };
// Lets the enum travel through the test data table, which keeps its values as QVariant.
Q_DECLARE_METATYPE(FontChange)

void TestSettingsMenu::menusKeepTheDesignFont_data()
{
    QTest::addColumn<FontChange>("change");
    QTest::newRow("14 pt application font at start") << FontChange::ApplicationAtStart;
    QTest::newRow("14 pt application font while open") << FontChange::ApplicationWhileOpen;
    QTest::newRow("14 pt menu and menu bar fonts") << FontChange::MenuClasses;
}

// The menu bar, its drop-down and a text box's menu keep the design's font,
// and the drop-down its height, whatever font the desktop gives.
void TestSettingsMenu::menusKeepTheDesignFont()
{
    QFETCH(FontChange, change);
    // QFontInfo tells which font is really used, while the widget's font() only tells what was
    // asked for. A family that is not installed would otherwise go unnoticed.
    struct Look {
        QString family;
        int pixelSize;
        int height;
    };
    const auto lookOf = [](QWidget *widget) {
        return Look{QFontInfo(widget->font()).family(), QFontInfo(widget->font()).pixelSize(), widget->height()};
    };
    // The menu's height is settled only once it is on the screen, so it is shown and waited for
    // before it is measured. Null means that it never appeared.
    const auto showSettings = [this] {
        auto *menu = window->findChild<QMenu *>("Defaults1");
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    };
    // A text box builds its menu only when asked for one, so there is nothing to find beforehand.
    // The event stands in for a right click, and the menu is then picked up as the open popup;
    // null means that none opened.
    const auto showTextBoxMenu = [this] {
        auto *box = window->findChild<QLineEdit *>("MemoInput");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };

    // The reference is measured in the same run, before any font change, so heights need not be
    // written down as numbers. The 11-pixel check below makes sure that the reference itself is
    // the design's font.
    QVERIFY(createWindow());
    QMenu *menu = showSettings();
    QVERIFY(menu);
    const Look designed = lookOf(menu);
    menu->close();
    const Look designedBar = lookOf(window->menuBar());
    QCOMPARE(designed.pixelSize, 11);

    const QFont large(QStringLiteral("DejaVu Sans"), 14);
    if (change == FontChange::ApplicationWhileOpen) {
        QApplication::setFont(large);
        // Delivers any events the font change has posted, so that the open window has reacted
        // before it is measured.
        QApplication::sendPostedEvents();
    } else {
        // The other two changes must be in force before the window is built, so they need a fresh
        // environment and a second window. That window has its own menu, which is why
        // showSettings() looks the menu up each time.
        resetEnvironment();
        if (change == FontChange::ApplicationAtStart) {
            QApplication::setFont(large);
        } else {
            QApplication::setFont(large, "QMenu");
            QApplication::setFont(large, "QMenuBar");
        }
        QVERIFY(createWindow());
    }
    // Proves that the large font really applies to menus; otherwise the comparisons below would
    // pass without testing anything. QApplication::font() gives what the application sets for this
    // kind of widget, not the font the menu ended up with. At 96 dpi, 14 pt is about 19 pixels.
    QVERIFY(QFontInfo(QApplication::font(window->findChild<QMenu *>("Defaults1"))).pixelSize() > 11);

    menu = showSettings();
    QVERIFY(menu);
    const Look shown = lookOf(menu);
    menu->close();
    QCOMPARE(shown.family, designed.family);
    QCOMPARE(shown.pixelSize, designed.pixelSize);
    QCOMPARE(shown.height, designed.height);
    const Look bar = lookOf(window->menuBar());
    QCOMPARE(bar.family, designedBar.family);
    QCOMPARE(bar.pixelSize, designedBar.pixelSize);
    QCOMPARE(bar.height, designedBar.height);

    // Only the font is compared here: the reference height belongs to the settings menu, which has
    // other items.
    QMenu *textBoxMenu = showTextBoxMenu();
    QVERIFY(textBoxMenu);
    const Look textBox = lookOf(textBoxMenu);
    textBoxMenu->close();
    QCOMPARE(textBox.family, designed.family);
    QCOMPARE(textBox.pixelSize, designed.pixelSize);
}

// Run with a desktop's theme plugin that gives a large system font
// (CALVANE_TEST_THEME_FONT_PT names its size): the font reached the
// program, and its menus still show the design's.
void TestSettingsMenu::menusKeepTheDesignFontUnderTheDesktopsTheme()
{
    // An unset variable and one that holds no number both read as 0, and the test is then skipped.
    const int themeSize = qEnvironmentVariableIntValue("CALVANE_TEST_THEME_FONT_PT");
    if (themeSize == 0)
        QSKIP("runs with a desktop theme's large font: ctest's tst_settingsmenu_qt6ct");
    // This and the check of the menu's application font below show that the theme's size arrived.
    // Without them, a theme that failed to load would let the test pass.
    QCOMPARE(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSize(), themeSize);
    QVERIFY(createWindow());
    QCOMPARE(QApplication::font(window->findChild<QMenu *>("Defaults1")).pointSize(), themeSize);
    auto *menu = window->findChild<QMenu *>("Defaults1");
    menu->popup(window->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const int shown = QFontInfo(menu->font()).pixelSize();
    const int bottom = menu->geometry().bottom();
    menu->close();
    QCOMPARE(shown, 11);
    QCOMPARE(QFontInfo(window->menuBar()->font()).pixelSize(), 11);
    // The drop-down stays within the window, as with the design's font.
    QVERIFY2(bottom <= window->frameGeometry().bottom(), qPrintable(QString::number(bottom)));
}

// Classic menus show a tick alone beside a ticked item and nothing beside
// the others: no check boxes.
void TestSettingsMenu::onlyTheTickedItemsShowATick()
{
    store("[Calvane]\nDecimal Number=3\nStayOnTop=1\n");
    QVERIFY(createWindow());
    QMenu *menu = window->findChild<QMenu *>("Defaults1");
    menu->popup(window->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QImage image = menu->grab().toImage();
    menu->close();
    // Menu geometry is in logical pixels and the image in device pixels, so each position is
    // multiplied by this ratio before a pixel is read.
    const qreal ratio = image.devicePixelRatio();
    for (QAction *item : menu->actions()) {
        // The column left of the caption, within the menu's frame, against
        // the item's own ground.
        const QRect place = menu->actionGeometry(item);
        // Cuts 2 pixels off the left, top and bottom, so that frame lines are not taken for a
        // tick.
        const QRect inside = place.adjusted(2, 2, 0, -2);
        const QRect column(QPointF(inside.topLeft() * ratio).toPoint(),
                           QSizeF(QSize(20, inside.height()) * ratio).toSize());
        // The ground is sampled near the item's right edge, half way down, for each item
        // separately, so no colour is written into the test.
        const QRgb ground = image.pixel(QPointF(QPoint(place.right() - 2, place.center().y()) * ratio).toPoint());
        // Grows into the smallest rectangle around the pixels that differ from the ground. Uniting
        // an empty rectangle with another gives the other, so it stays empty when nothing is
        // drawn.
        QRect marked;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            for (int x = column.left(); x <= column.right(); ++x) {
                if (image.pixel(x, y) != ground)
                    marked |= QRect(x, y, 1, 1);
            }
        }
        // These two follow from the stored 3 and 1 above.
        const bool ticked = item->objectName() == "DP3" || item->objectName() == "StayonTop1";
        QCOMPARE(marked.isEmpty(), !ticked);
        if (!ticked)
            continue;
        // A tick, not a box: the corners of what it marks are left clear.
        for (const QPoint corner : {marked.topLeft(), marked.bottomRight(), marked.bottomLeft() + QPoint(0, -1)})
            QVERIFY2(image.pixel(corner) == ground, qPrintable(item->objectName()));
    }
}

void TestSettingsMenu::firstRunUsesDefaults()
{
    QVERIFY(createWindow());
    QCOMPARE(tickedDecimalItem(), 0);
    QVERIFY(!menuItem("CenteronScreen")->isChecked());
    QVERIFY(!menuItem("StayonTop1")->isChecked());
    QVERIFY(!staysOnTop());
    QCOMPARE(window->pos(), FirstStart);
    QCOMPARE(output()->text(), QStringLiteral(" 0"));
    // The first run leaves the empty file behind.
    QCOMPARE(stored(), QByteArray());
}

void TestSettingsMenu::exitWritesAllFiveValues()
{
    QVERIFY(createWindow());
    menuItem("DP2")->trigger();
    menuItem("Exit1")->trigger();
    QVERIFY(!window->isVisible());
    // In a new section the keys stand in the order in which Exit writes them. Left is 254, the
    // position the window really had, and not the 482 of the design.
    // exitFailureKeepsEarlierValues() depends on this order.
    QCOMPARE(stored(), QByteArray("[Calvane]\nDecimal Number=2\nLeft=254\nTop=151\nCenter=0\nStayOnTop=0\n"));
    QVERIFY(messages.isEmpty());
}

void TestSettingsMenu::secondWindowRestoresEverything()
{
    QVERIFY(createWindow());
    menuItem("DP4")->trigger();
    menuItem("StayonTop1")->trigger();
    window->move(120, 64);
    menuItem("Exit1")->trigger();

    // The environment is not reset in between, so the second window finds the file that the first
    // one's Exit wrote.
    QVERIFY(createWindow());
    QCOMPARE(tickedDecimalItem(), 4);
    QCOMPARE(output()->text(), QStringLiteral("0.0000"));
    QVERIFY(menuItem("StayonTop1")->isChecked());
    QVERIFY(staysOnTop());
    QVERIFY(!menuItem("CenteronScreen")->isChecked());
    QCOMPARE(window->pos(), QPoint(120, 64));
}

void TestSettingsMenu::oddStoredValues_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    // Uses the values of tickedDecimalItem(): -1 means that no item is ticked.
    QTest::addColumn<int>("tickedItem");
    QTest::addColumn<QString>("result");
    // There are two kinds of fallback. When neither Left nor Top gives a usable number, the window
    // opens at FirstStart, moved in. When a stored position is refused, it opens at 482,151 just
    // as it is, although its frame then ends at 482 + 546 = 1028, past the 800-pixel screen.
    QTest::addColumn<QPoint>("position");

    QTest::addRow("11 places: nothing ticked, used as is")
        << QByteArray("[Calvane]\nDecimal Number=11\n") << -1 << "0.00000000000" << FirstStart;
    QTest::addRow("minus one: scientific")
        << QByteArray("[Calvane]\nDecimal Number=-1\n") << -1 << " 0.0E+0000" << FirstStart;
    QTest::addRow("stay on top 2: normal window")
        << QByteArray("[Calvane]\nStayOnTop=2\n") << 0 << " 0" << FirstStart;
    // Only 1 means centred, so with 5 the stored position counts. Of the title bar 800 - 600 = 200
    // pixels are on the screen, which is enough.
    QTest::addRow("center 5: stored position, partly off the screen")
        << QByteArray("[Calvane]\nCenter=5\nLeft=600\nTop=450\n") << 0 << " 0" << QPoint(600, 450);
    QTest::addRow("position off every screen: design position")
        << QByteArray("[Calvane]\nLeft=3000\nTop=5000\n") << 0 << " 0" << QPoint(482, 151);
    QTest::addRow("just off the right edge: design position")
        << QByteArray("[Calvane]\nLeft=800\nTop=0\n") << 0 << " 0" << QPoint(482, 151);
    // The title bar (the frame's top 20 rows, 100 pixels of them) must lie on
    // the 800 x 800 screen, judged by the window's real width (542 and the
    // offscreen platform's 2-pixel frame).
    QTest::addRow("title bar above the screen, a corner on it")
        << QByteArray("[Calvane]\nLeft=-500\nTop=-390\n") << 0 << " 0" << QPoint(482, 151);
    QTest::addRow("wholly off to the left, by the real width")
        << QByteArray("[Calvane]\nLeft=-600\nTop=100\n") << 0 << " 0" << QPoint(482, 151);
    // The frame covers 546 pixels from -542, so just 4 of them reach the screen. Judged by the
    // window's 542 pixels alone, none would.
    QTest::addRow("wholly off to the left but for its frame's width")
        << QByteArray("[Calvane]\nLeft=-542\nTop=100\n") << 0 << " 0" << QPoint(482, 151);
    QTest::addRow("partly off to the right, 150 pixels of title bar on it")
        << QByteArray("[Calvane]\nLeft=650\nTop=100\n") << 0 << " 0" << QPoint(650, 100);
    // 800 - 701 = 99 pixels, one too few; the next row has exactly 100 and is kept.
    QTest::addRow("99 pixels of title bar on the screen")
        << QByteArray("[Calvane]\nLeft=701\nTop=0\n") << 0 << " 0" << QPoint(482, 151);
    QTest::addRow("100 pixels of title bar on the screen")
        << QByteArray("[Calvane]\nLeft=700\nTop=0\n") << 0 << " 0" << QPoint(700, 0);
    // The 20 rows from 781 would end one row below the screen. From 780 they just fit, as 780 + 20
    // = 800.
    QTest::addRow("title bar's last rows below the screen")
        << QByteArray("[Calvane]\nLeft=10\nTop=781\n") << 0 << " 0" << QPoint(482, 151);
    QTest::addRow("title bar just on the screen's last rows")
        << QByteArray("[Calvane]\nLeft=10\nTop=780\n") << 0 << " 0" << QPoint(10, 780);
    // Adding the title bar's 20 rows to this value does not fit in an int, so a sum that wrapped
    // round could make the position look acceptable.
    QTest::addRow("largest Top")
        << QByteArray("[Calvane]\nLeft=300\nTop=2147483647\n") << 0 << " 0" << QPoint(482, 151);
    // Here it is a subtraction of Left that would overflow an int.
    QTest::addRow("smallest Left")
        << QByteArray("[Calvane]\nLeft=-2147483648\nTop=100\n") << 0 << " 0" << QPoint(482, 151);
    // The blank after the 7 makes Left unreadable. Top is not stored either, so the window opens
    // at FirstStart.
    QTest::addRow("blanks before digits read, after digits default")
        << QByteArray("[Calvane]\nDecimal Number=  3\nLeft=7 \n") << 3 << "0.000" << FirstStart;
    // Both prefixes are read: $A is 10 and 0x20 is 32. As Top is stored, the missing Left stays at
    // 482 and is not moved in; 318 pixels of title bar are on the screen.
    QTest::addRow("hexadecimal")
        << QByteArray("[Calvane]\nDecimal Number=$A\nTop=0x20\n") << 10 << "0.0000000000" << QPoint(482, 32);
    // clang-format on
}

// Odd values are used as read and written back unchanged by Exit; a
// position whose title bar lies on no screen gives way to the design
// position, which Exit then stores.
void TestSettingsMenu::oddStoredValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, tickedItem);
    QFETCH(QString, result);
    QFETCH(QPoint, position);
    store(content);
    // Read before the window opens, with the same reader the checks at the end use, so each row
    // need not repeat its numbers. A missing key gives 0, which is also what Exit is expected to
    // write for it.
    const auto storedValue = [](const char *name) {
        return settings::TRegIniFile("Software\\Brantwick").ReadInteger("Calvane", name, 0);
    };
    const int decimals = storedValue("Decimal Number");
    const int center = storedValue("Center");
    const int stayOnTop = storedValue("StayOnTop");
    QVERIFY(createWindow());
    QCOMPARE(tickedDecimalItem(), tickedItem);
    QCOMPARE(output()->text(), result);
    QCOMPARE(window->pos(), position);
    QVERIFY(!menuItem("StayonTop1")->isChecked());
    QVERIFY(!staysOnTop());
    QVERIFY(!menuItem("CenteronScreen")->isChecked());

    menuItem("Exit1")->trigger();
    // Opened anew after Exit. The default of -99 is no row's expected value, so a key that Exit
    // left out is noticed.
    const settings::TRegIniFile registry("Software\\Brantwick");
    QCOMPARE(registry.ReadInteger("Calvane", "Decimal Number", -99), decimals);
    QCOMPARE(registry.ReadInteger("Calvane", "Center", -99), center);
    QCOMPARE(registry.ReadInteger("Calvane", "StayOnTop", -99), stayOnTop);
    QCOMPARE(registry.ReadInteger("Calvane", "Left", -99), position.x());
    QCOMPARE(registry.ReadInteger("Calvane", "Top", -99), position.y());
}

void TestSettingsMenu::centredAtFirstShowing()
{
    store("[Calvane]\nCenter=1\nLeft=10\nTop=20\n");
    QVERIFY(createWindow());
    QVERIFY(menuItem("CenteronScreen")->isChecked());
    QCOMPARE(window->pos(), screenCentrePosition());
    // Makes sure that the centre does not happen to be the stored position, in which case the
    // check above would prove nothing.
    QVERIFY(window->pos() != QPoint(10, 20));

    // Later showings leave the window where it is.
    window->move(33, 44);
    window->hide();
    window->show();
    QCOMPARE(window->pos(), QPoint(33, 44));
}

void TestSettingsMenu::decimalPlacesFollowAtOnce()
{
    QVERIFY(createWindow());
    QTest::keyClicks(window->findChild<QLineEdit *>("MemoInput"), "12");
    QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier); // the Area page
    menuItem("DP5")->trigger();
    QCOMPARE(tickedDecimalItem(), 5);
    QCOMPARE(output()->text(), QStringLiteral("304.80000"));
    // Choosing the ticked item again must not untick it, as an independent checkable item would
    // do.
    menuItem("DP5")->trigger();
    QCOMPARE(tickedDecimalItem(), 5);

    // Through the real menu: open "&Settings" on the bar, click an item.
    QMenuBar *bar = window->menuBar();
    auto *menu = window->findChild<QMenu *>("Defaults1");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menuItem("DP10")).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(tickedDecimalItem(), 10);
    QCOMPARE(output()->text(), QStringLiteral("304.8000000000"));
}

void TestSettingsMenu::centreToggle()
{
    store("[Calvane]\nCenter=1\n");
    QVERIFY(createWindow());
    // Moves the window off the centre first, so that a move on unticking would show: unticking
    // leaves the window in place, ticking centres it at once.
    window->move(5, 6);
    menuItem("CenteronScreen")->trigger();
    QVERIFY(!menuItem("CenteronScreen")->isChecked());
    QCOMPARE(window->pos(), QPoint(5, 6));

    menuItem("CenteronScreen")->trigger();
    QVERIFY(menuItem("CenteronScreen")->isChecked());
    QCOMPARE(window->pos(), screenCentrePosition());
    menuItem("Exit1")->trigger();
    const QPoint centre = screenCentrePosition();
    // Center was in the file already and keeps its place at the top; the other keys are added
    // below it in the order of writing.
    QCOMPARE(stored(), QStringLiteral("[Calvane]\nCenter=1\nDecimal Number=0\nLeft=%1\nTop=%2\nStayOnTop=0\n")
                           .arg(centre.x())
                           .arg(centre.y())
                           .toUtf8());
}

void TestSettingsMenu::stayOnTopToggle()
{
    // A stored 2 counts as not ticked, so the first choice turns the setting on and the second
    // turns it off. Exit then writes 0, whereas an untouched 2 is written back as 2.
    store("[Calvane]\nStayOnTop=2\n");
    QVERIFY(createWindow());
    menuItem("StayonTop1")->trigger();
    QVERIFY(menuItem("StayonTop1")->isChecked());
    QVERIFY(staysOnTop());
    // Qt hides a widget when its window flags are changed, so the window has to be shown again
    // after the switch.
    QVERIFY(window->isVisible());

    menuItem("StayonTop1")->trigger();
    QVERIFY(!menuItem("StayonTop1")->isChecked());
    QVERIFY(!staysOnTop());
    menuItem("Exit1")->trigger();
    QCOMPARE(stored(), QByteArray("[Calvane]\nStayOnTop=0\nDecimal Number=0\nLeft=254\nTop=151\nCenter=0\n"));
}

void TestSettingsMenu::plainCloseSavesNothing()
{
    store("[Calvane]\nDecimal Number=1\n");
    QVERIFY(createWindow());
    menuItem("DP3")->trigger();
    QVERIFY(window->close());
    // The chosen 3 places are gone: closing the window leaves the file byte for byte as it was.
    QCOMPARE(stored(), QByteArray("[Calvane]\nDecimal Number=1\n"));
}

void TestSettingsMenu::exitFailureWhenNothingCanBeCreated()
{
    // A plain file takes the name Software, so no folder of that name can be made there.
    QFile blocker(configHome->filePath("Software"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(createWindow());
    // Opening the window stays silent about the trouble; the one message comes from Exit.
    QVERIFY(messages.isEmpty());
    QCOMPARE(tickedDecimalItem(), 0);

    menuItem("Exit1")->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].caption, QStringLiteral("Calvane v4.2"));
    QCOMPARE(messages[0].text, QStringLiteral("Failed to create key Calvane."));
    QVERIFY(window->isVisible());
}

void TestSettingsMenu::exitFailureKeepsEarlierValues()
{
    // A long line of another program's makes the settings file larger than
    // the lock file written beside it, so the size limit below stops the
    // third value and nothing before it.
    const QByteArray otherLine = "; " + QByteArray(1000, 'x') + "\n";
    store(otherLine + "[Calvane]\n");
    QVERIFY(createWindow());
    // Exit saves one value after another. The file has 1003 + 10 + 17 + 9 = 1039 bytes after two
    // of them, and the limit is 1043. The third line, Top=151 with its line end, needs 8 more, so
    // its rewrite fails at 1047 bytes.
    const QByteArray firstTwo = otherLine + "[Calvane]\nDecimal Number=0\nLeft=254\n";
    QVERIFY(exitWithFileSizeLimit(rlim_t(firstTwo.size()) + 4));

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Failed to set data for 'Top'."));
    // The failed third write leaves the file as the second one completed it.
    QCOMPARE(stored(), firstTwo);
    QVERIFY(window->isVisible());
    // Exit can be chosen again.
    messages.clear();
    // The helper has lifted the limit again, so the same window can now save and close.
    menuItem("Exit1")->trigger();
    QVERIFY(messages.isEmpty());
    QVERIFY(!window->isVisible());
}

void TestSettingsMenu::fullDiskAtExitKeepsOldFile()
{
    // These are 61 bytes, and with 7 in place of 4 the new text is just as long, far over the
    // limit of 20. The old text can survive only if it is not overwritten in place.
    const QByteArray old = "[Calvane]\nDecimal Number=4\nLeft=1\nTop=2\nCenter=0\nStayOnTop=0\n";
    store(old);
    QVERIFY(createWindow());
    menuItem("DP7")->trigger();
    // Room for nothing new: the first rewrite already does not fit.
    QVERIFY(exitWithFileSizeLimit(20));

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("Calvane v4.2"));
    QCOMPARE(messages[0].text, QStringLiteral("Failed to set data for 'Decimal Number'."));
    QCOMPARE(stored(), old);
    QVERIFY(window->isVisible());
}

void TestSettingsMenu::noSettingsFileButAFifoOrDevice_data()
{
    // clang-format off
    QTest::addColumn<bool>("fifo");

    // Reading either as a file would never end: a FIFO waits for a writer,
    // /dev/zero fills memory.
    QTest::addRow("FIFO") << true;
    QTest::addRow("link to /dev/zero") << false;
    // clang-format on
}

// The window opens with the defaults; Exit reports that it cannot save and
// leaves the FIFO or the link (and /dev/zero) as they are.
void TestSettingsMenu::noSettingsFileButAFifoOrDevice()
{
    QFETCH(bool, fifo);
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
    // The POSIX calls below need the name as bytes in the file system's encoding.
    const QByteArray path = QFile::encodeName(settingsFile());
    if (fifo)
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), settingsFile()));

    QVERIFY(createWindow());
    QCOMPARE(tickedDecimalItem(), 0);
    QVERIFY(!menuItem("CenteronScreen")->isChecked());
    QVERIFY(!menuItem("StayonTop1")->isChecked());
    QCOMPARE(window->pos(), FirstStart);
    QCOMPARE(output()->text(), QStringLiteral(" 0"));
    // Falling back to the defaults is not reported; the user hears of the problem only when Exit
    // tries to save.
    QVERIFY(messages.isEmpty());

    menuItem("Exit1")->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Failed to create key Calvane."));
    QVERIFY(window->isVisible());
    struct stat status {
    };
    // lstat() does not follow a link, so it tells whether the link itself is still there. stat()
    // on /dev/zero further down checks that the device behind it was not replaced by an ordinary
    // file.
    QCOMPARE(::lstat(path.constData(), &status), 0);
    if (fifo) {
        QVERIFY(S_ISFIFO(status.st_mode));
    } else {
        QVERIFY(S_ISLNK(status.st_mode));
        QCOMPARE(QFile::symLinkTarget(settingsFile()), QStringLiteral("/dev/zero"));
        QCOMPARE(::stat("/dev/zero", &status), 0);
        QVERIFY(S_ISCHR(status.st_mode));
    }
}

CALVANE_TEST_MAIN(TestSettingsMenu, TApplication)

#include "tst_settingsmenu.moc"
