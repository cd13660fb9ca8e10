// SPDX-License-Identifier: MIT
#include "mainwindow/pagesdlg.h"

#include "controls/announcer.h"
#include "controls/appearance.h"
#include "controls/checkitemmenu.h"
#include "controls/messagebox.h"
#include "controls/placement.h"
#include "controls/tedit.h"
#include "controls/tpagecontrol.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "controls/windowdecor.h"
#include "controls/windowplacement.h"
#include "conversion/catalogue.h"
#include "conversion/convert.h"
#include "mainwindow/pictures.h"
#include "mainwindow/updatecheck.h"
#include "settings/optionsstore.h"
#include "version.h"
#include "windows/aboutbox.h"
#include "windows/helpform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ClientWidth = 542;
constexpr int ClientHeight = 375;
constexpr int InputMaxLength = 15;
constexpr int DecimalItems = 11;
// What is said to a screen reader comes in this order: the page, the
// calendar's month and its warning, then the result.
constexpr int PageAnnouncement = 0;
constexpr int MonthAnnouncement = 1;
constexpr int WarningAnnouncement = 2;
constexpr int ResultAnnouncement = 3;
// Where the window opens when nothing else says where.
constexpr QPoint DesignPosition(482, 151);

using conversion::Page;

struct PageDesign {
    Page page;
    const char *name;
    const char *caption;
};

// Each page's object name and tab caption; the tabs follow the order of Page.
constexpr PageDesign Pages[] = {
    {Page::Length, "TabSheet1", "&Length"},
    {Page::Weight, "TabSheet2", "&Weight"},
    {Page::Area, "TabSheet3", "&Area"},
    {Page::Volume, "TabSheet4", "&Volume"},
    {Page::Velocity, "TabSheet5", "V&elocity"},
    {Page::TemperaturesAndDates, "TabSheet6", "Te&mperatures && Dates"},
    {Page::PressuresEnergyPowerFuel, "TabSheet7", "&Pressures, Energy, Power && Fuel Consumption"},
    {Page::AboutTheAuthor, "TabSheet8", "A&bout the Author"},
};

constexpr const PageDesign &designOf(Page page)
{
    for (const PageDesign &design : Pages) {
        if (design.page == page)
            return design;
    }
    throw std::logic_error("a page without its design");
}

constexpr bool everyPageDesignedOnce()
{
    if (std::size(Pages) != std::size_t(conversion::PageCount))
        return false;
    for (int i = 0; i < conversion::PageCount; ++i) {
        if (designOf(Page(i)).page != Page(i))
            return false;
    }
    return true;
}
static_assert(everyPageDesignedOnce());

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The input and result boxes: right-aligned, bold, 16 pixels high.
template <typename Box>
Box *makeNumberBox(QWidget *parent, const char *name, const QColor &color)
{
    auto *box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(controls::sansSerifFont(16, true));
    controls::setTextColor(box, color);
    return box;
}

// Runs an event handler; an error escaping it goes to the standard error
// box and the program goes on.
template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        controls::showException(error);
    }
}

// Focus changes that do not count as the input box being entered: the
// window coming back to the front, or a menu or popup closing.
bool isEnterReason(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
}

} // namespace

TPagesDlg::TPagesDlg(QWidget *parent, CalendarPage::TodayFunction today)
    : QMainWindow(parent), calendarToday(std::move(today))
{
    buildFrame();
    FormCreate();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TPagesDlg::onFocusWindowChanged);
}

TAboutBox *TPagesDlg::aboutBox()
{
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    return AboutBox;
}

THelpForm *TPagesDlg::helpForm()
{
    if (!HelpForm)
        HelpForm = new THelpForm(this);
    return HelpForm;
}

Tform_Message *TPagesDlg::messageWindow()
{
    return updateCheck->messageWindow();
}

void TPagesDlg::buildFrame()
{
    setObjectName(QStringLiteral("PagesDlg"));
    setWindowTitle(QLatin1String(version::MainWindowCaption));
    // A title bar with no system menu and no buttons; the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    controls::keepBorderIcons(this, controls::BorderIcons::None);
    setFont(controls::sansSerifFont(11));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    // Created in the window's tab order: the page area, the top strip, the banner.
    buildPages(client);
    buildTopStrip(client);
    buildBanner(client);
    buildMenu();

    updateCheck = new UpdateCheck(this);
    connect(updateCheck, &UpdateCheck::messageWindowClosed, this, &TPagesDlg::FormActivate);
    connect(updateCheck, &UpdateCheck::returnedToMainWindow, this, &TPagesDlg::takeFocusBack);
    announcer = new controls::Announcer(client);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    placement = new controls::WindowPlacement(this);
    placement->placeAt(DesignPosition, DesignPosition);
}

void TPagesDlg::buildTopStrip(QWidget *client)
{
    Panel2 = new QWidget(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, ClientWidth, 65);
    Panel2->setAccessibleName(QStringLiteral("Input and result"));

    MemoInput = makeNumberBox<TEdit>(Panel2, "MemoInput", QColor(0, 0, 255));
    MemoInput->setAccessibleName(QStringLiteral("Input"));
    MemoInput->setGeometry(10, 2, 273, 25);
    MemoInput->setMaxLength(InputMaxLength);
    // Typed text goes through the key filter only; no input method commits.
    MemoInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    MemoInput->installEventFilter(this);
    MemoInput->setKeypadDecimalPoint(true);
    connect(MemoInput, &TEdit::keyPress, this, &TPagesDlg::MemoKeyPress);
    connect(MemoInput, &QLineEdit::textChanged, this, [this] { Memo1Change(); });

    MemoOutput = makeNumberBox<QLineEdit>(Panel2, "MemoOutput", QColor(255, 0, 0));
    MemoOutput->setAccessibleName(QStringLiteral("Result"));
    MemoOutput->setGeometry(10, 34, 273, 25);
    MemoOutput->setReadOnly(true);
    MemoOutput->setFocusPolicy(Qt::ClickFocus);
    MemoOutput->setCursor(Qt::ArrowCursor);
}

void TPagesDlg::buildBanner(QWidget *client)
{
    Panel3 = new TPanel(client);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(301, 3, 233, 56);
    Panel3->setBevelOuter(TPanel::Bevel::None);
    Panel3->setBevelInner(TPanel::Bevel::Raised);
    Panel3->setBevelWidth(3);
    Panel3->setAccessibleName(QStringLiteral("Banner"));

    Image4 = new QLabel(Panel3);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(14, 13, 32, 32);
    Image4->setPixmap(bannerIcon());
    Image4->setAccessibleName(QStringLiteral("Calvane"));

    auto makeLabel = [this](const char *name, const QString &text, const QRect &rect) {
        auto *label = new QLabel(text, Panel3);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(rect);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(controls::sansSerifFont(16));
        controls::setTextColor(label, QColor(255, 0, 0));
        return label;
    };
    Label6 = makeLabel("Label6", QStringLiteral("\u00a9 Brantwick 1999-2026"), {54, 8, 169, 20});
    Label1 = makeLabel("Label1", QStringLiteral("by Brantwick"), {71, 30, 135, 20});
}

void TPagesDlg::buildPages(QWidget *client)
{
    Panel1 = new TPanel(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 72, 537, 321);
    Panel1->setBevelOuter(TPanel::Bevel::None);
    Panel1->setBorderWidth(5);
    Panel1->setAccessibleName(QStringLiteral("Pages"));

    PageControl = new TPageControl(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Panel1->place(PageControl, {0, 0, 529, 297});
    PageControl->setAccessibleName(QStringLiteral("Conversions"));
    for (int i = 0; i < conversion::PageCount; ++i) {
        const PageDesign &design = designOf(Page(i));
        TabSheets.append(PageControl->addPage(QLatin1String(design.name), QLatin1String(design.caption)));
    }
    connect(PageControl, &TPageControl::changed, this, [this] { PageControlChange(); });
    connect(PageControl, &TPageControl::aboutToShowPage, this, &TPagesDlg::buildPageContent);

    ConversionGroups.fill(nullptr, static_cast<qsizetype>(conversion::conversionCatalogue().size()));
    pageBuilt.fill(false, TabSheets.size());
    // Only the page shown at start is filled now; each other page is filled
    // when it is first chosen, by whatever means, just before it shows.
    buildPageContent(0);
}

bool TPagesDlg::allPagesBuilt() const
{
    return !pageBuilt.contains(false);
}

void TPagesDlg::buildRemainingPages()
{
    for (int i = 0; i < TabSheets.size(); ++i)
        buildPageContent(i);
}

// A page's controls: its conversion groups in the page's tab order, then
// the calendar and the reference panels where the page has them.
void TPagesDlg::buildPageContent(int index)
{
    if (pageBuilt[index])
        return;
    pageBuilt[index] = true;
    buildConversionGroups(static_cast<Page>(index));
    const auto page = static_cast<Page>(index);
    if (page == Page::TemperaturesAndDates) {
        calendarPage = new CalendarPage(TabSheets[index], calendarToday);
        connect(calendarPage, &CalendarPage::dayPressed, this, [this] { Memo1Change(); });
        connect(calendarPage, &CalendarPage::monthShown, this,
                [this](const QString &caption) { announcer->announce(caption, MonthAnnouncement); });
        connect(calendarPage, &CalendarPage::warningShown, this,
                [this](const QString &text) { announcer->announce(text, WarningAnnouncement); });
        // As each activation of the window leaves it.
        calendarPage->hideEntryAndWarning();
    }
    const PagePanels panels = buildReferencePanels(page, TabSheets[index]);
    for (QPlainTextEdit *text : panels.texts) {
        // Presses land on the text's viewport.
        referenceTexts.append(text->viewport());
        text->viewport()->installEventFilter(this);
    }
    if (panels.photoWord) {
        photoWord = panels.photoWord;
        photoWord->installEventFilter(this);
    }
}

void TPagesDlg::buildConversionGroups(Page page)
{
    const auto catalogue = conversion::conversionCatalogue();
    std::vector<std::size_t> inTabOrder;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].placement.page == page)
            inTabOrder.push_back(i);
    }
    std::ranges::sort(inTabOrder, {}, [&](std::size_t i) { return catalogue[i].placement.tabOrder; });
    for (const std::size_t i : inTabOrder) {
        const conversion::ConversionGroup *design = &catalogue[i];
        QStringList items;
        for (const auto &item : design->items)
            items.append(fromView(item.caption));
        const auto &place = design->placement;
        auto *group = new TRadioGroup(fromView(design->caption), items, design->columns, TabSheets[int(place.page)]);
        group->setObjectName(fromView(design->name));
        group->setGeometry(place.frame.left, place.frame.top, place.frame.width, place.frame.height);
        connect(group, &TRadioGroup::clicked, this, &TPagesDlg::RadioGroupClick);
        connect(group, &TRadioGroup::exited, this, &TPagesDlg::Focus);
        for (TGroupButton *button : group->buttons())
            connect(button, &TGroupButton::mouseUp, this, &TPagesDlg::RadioButtonMouseUp);
        ConversionGroups[static_cast<qsizetype>(i)] = group;
    }
}

void TPagesDlg::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Exit1 = bar->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });

    // Its items all carry ticks: screen readers are told they are check items.
    Defaults1 = new controls::CheckItemMenu(QStringLiteral("&Settings"), bar);
    bar->addMenu(Defaults1);
    Defaults1->setObjectName(QStringLiteral("Defaults1"));
    // The items carry tick marks that only the handlers set: each click
    // first undoes the tick change Qt makes by itself.
    auto addItem = [this](const char *name, const QString &caption, auto handler) {
        QAction *action = Defaults1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [action, handler](bool checked) {
            action->setChecked(!checked);
            guarded([&] { handler(action); });
        });
        return action;
    };
    auto decimalsClick = [this](QAction *sender) { DP2Click(sender); };
    DP.append(addItem("DP0", QStringLiteral("  &No Decimal place"), decimalsClick));
    DP.append(addItem("DP1", QStringLiteral("  &1 decimal place"), decimalsClick));
    for (int i = 2; i <= 9; ++i) {
        const QByteArray name = "DP" + QByteArray::number(i);
        DP.append(addItem(name.constData(), QStringLiteral("  &%1 decimal places").arg(i), decimalsClick));
    }
    DP.append(addItem("DP10", QStringLiteral("1&0 decmial places"), decimalsClick));
    CenteronScreen = addItem("CenteronScreen", QStringLiteral("&Display on Screen Center"),
                             [this](QAction *) { CenteronScreenClick(); });
    StayonTop1 = addItem("StayonTop1", QStringLiteral("&Stay on Top"), [this](QAction *) { StayonTop1Click(); });

    Checkforupdates1 = bar->addAction(QStringLiteral("Check for updates"));
    Checkforupdates1->setObjectName(QStringLiteral("Checkforupdates1"));
    connect(Checkforupdates1, &QAction::triggered, this, [this] { guarded([this] { Checkforupdates1Click(); }); });

    Help1 = bar->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
}

void TPagesDlg::FormCreate()
{
    loadSettings();

    if (Options.DecimalNumber >= 0 && Options.DecimalNumber < DecimalItems)
        DP[Options.DecimalNumber]->setChecked(true);
}

void TPagesDlg::FormActivate()
{
    if (calendarPage)
        calendarPage->hideEntryAndWarning();
    // The default selection: "Inches to Millimeters". Switching the button
    // on raises the group's click as a user's click would.
    ConversionGroups.first()->buttons().first()->setChecked(true);
}

void TPagesDlg::loadSettings()
{
    const auto stored = settings::OptionsStore::load(pos());
    Options = stored.options;
    // A position whose title bar lies on no screen (a monitor unplugged
    // since) would lose the window: it opens on the primary screen at its
    // design position instead. With neither stored (the first start), the
    // design position is kept where the whole window then lies within the
    // screen's free area, and moved in where it would not: scaled up, or on
    // a small screen, it would run past the screen's edges.
    if (stored.positionStored)
        placement->placeAt(stored.position, designPosition());
    else
        placement->placeWithinScreen(stored.position);
    // Odd stored values (such as 2) leave the window normal and unticked.
    if (Options.StayOnTopFlag == 0 || Options.StayOnTopFlag == 1) {
        setWindowFlag(Qt::WindowStaysOnTopHint, Options.StayOnTopFlag == 1);
        StayonTop1->setChecked(Options.StayOnTopFlag == 1);
    }
    if (Options.CenterFlag == 1) {
        placement->centre();
        CenteronScreen->setChecked(true);
    }
}

void TPagesDlg::setStayOnTop(bool on)
{
    // Changing the flag on the native window keeps it from being re-created.
    if (QWindow *handle = windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        controls::renewBorderIcons(this);
    } else
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

// Notes where the focus comes from when it returns to this window: from
// another window of the program that was shown without modality (not a
// dialog shown modally, a message box or a menu), or from elsewhere.
void TPagesDlg::onFocusWindowChanged(QWindow *now)
{
    if (now && now != windowHandle()) {
        const Qt::WindowType type = now->type();
        // The update check's progress window comes and goes by itself while
        // this window is in use: coming back from it changes nothing here.
        focusFromOwnNonModalWindow = now->modality() == Qt::NonModal && (type == Qt::Window || type == Qt::Dialog)
                                     && !updateCheck->isProgressWindow(now);
    } else if (!now && lastFocusWindow == windowHandle()) {
        focusFromOwnNonModalWindow = false; // lost to another application
    }
    lastFocusWindow = now;
}

bool TPagesDlg::event(QEvent *event)
{
    if (event->type() == QEvent::Show && !shownOnce) {
        shownOnce = true;
        // The window becomes the program's focused window at its first
        // showing, also where no window manager hands out the focus.
        activateWindow();
    }
    if (event->type() == QEvent::WindowActivate) {
        const bool handled = QMainWindow::event(event);
        if (!activatedOnce) {
            activatedOnce = true;
            FormActivate();
            // At the first showing the input box takes the focus, and its
            // enter event computes the first result.
            MemoInput->setFocus(Qt::OtherFocusReason);
        } else if (focusFromOwnNonModalWindow) {
            FormActivate();
        }
        return handled;
    }
    return QMainWindow::event(event);
}

// The program ends with this window: a running update check ends first.
void TPagesDlg::closeEvent(QCloseEvent *event)
{
    updateCheck->endWithProgram();
    QMainWindow::closeEvent(event);
}

bool TPagesDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (referenceTexts.contains(watched)) {
        // Presses of any button, double and triple clicks included, only
        // send the focus to the input box; no press, release or drag goes
        // further, so no caret, selection or pasted text lands there.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: MemoMouseDown1(); return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return true;
        default: break;
        }
    }
    if (watched == photoWord && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && photoWord->rect().contains(release->position().toPoint()))
            KnowClick();
        return true;
    }
    if (watched == MemoInput && event->type() == QEvent::FocusIn
        && isEnterReason(static_cast<QFocusEvent *>(event)->reason())) {
        guarded([this] { ConvertButtonClick(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPagesDlg::PageControlChange()
{
    announcer->announce(PageControl->tabName(PageControl->currentIndex()), PageAnnouncement);
    MemoInput->setFocus();
}

void TPagesDlg::MemoMouseDown1()
{
    // The text would have taken the focus at the press, so coming back
    // always raises the input box's enter event, and with it a recompute.
    if (MemoInput->hasFocus())
        bounceFocus();
    else
        MemoInput->setFocus();
}

// The key filter: only digits, one point, one minus sign, Backspace and
// Tab reach the box; a 0 typed into the empty box is dropped.
void TPagesDlg::MemoKeyPress(char16_t &Key)
{
    const QString text = MemoInput->text();
    if (Key == u'0' && text.isEmpty())
        Key = 0;
    else if (Key == 8 || Key == 9 || (Key >= u'0' && Key <= u'9'))
        return;
    else if (Key == u'.' && !text.contains(QLatin1Char('.')))
        return;
    else if (Key == u'-' && !text.contains(QLatin1Char('-')))
        return;
    Key = 0;
}

void TPagesDlg::Memo1Change()
{
    const QString text = MemoInput->text();
    if (text.size() >= 2 && text.front() == QLatin1Char('0')) {
        const int caret = MemoInput->cursorPosition();
        // Runs this handler again, nested, for the shorter text.
        MemoInput->setText(text.mid(1));
        MemoInput->setCursorPosition(std::max(0, caret - 1));
    }
    bounceFocus();
}

// Moves the focus to the result box and back, so the input box's enter
// event fires (and recomputes) even when it already had the focus.
void TPagesDlg::bounceFocus()
{
    MemoOutput->setFocus();
    MemoInput->setFocus();
}

void TPagesDlg::RadioGroupClick(TRadioGroup *sender)
{
    // Groups of pages not yet built have nothing selected.
    for (TRadioGroup *group : std::as_const(ConversionGroups)) {
        if (group && group != sender)
            group->clearSelection();
    }
    for (int i = 0; i < ConversionGroups.size(); ++i) {
        if (!ConversionGroups[i])
            continue;
        if (const auto factor = conversion::factorOf(static_cast<std::size_t>(i), ConversionGroups[i]->itemIndex()))
            Factor = *factor;
    }
}

void TPagesDlg::RadioButtonMouseUp(TGroupButton *)
{
    MemoInput->setFocus();
}

void TPagesDlg::Focus(TRadioGroup *)
{
    MemoInput->setFocus();
}

void TPagesDlg::ConvertButtonClick()
{
    const std::string result = conversion::convertText(MemoInput->text().toStdString(), Factor, Options.DecimalNumber);
    const QString text = QString::fromStdString(result);
    MemoOutput->setText(text);
    announcer->announce(text.trimmed(), ResultAnnouncement);
    MemoInput->setFocus();
}

void TPagesDlg::Checkforupdates1Click()
{
    updateCheck->run();
}

void TPagesDlg::Help1Click()
{
    helpForm()->move(pos());
    helpForm()->exec();
    takeFocusBack();
}

void TPagesDlg::KnowClick()
{
    aboutBox()->move(x() + 162, y() + 72);
    aboutBox()->exec();
    takeFocusBack();
}

// After another window of the program, this one comes back to the front
// with the focus in the input box, where typing works. No window manager may
// be there to hand the focus back, and a command chosen from the menu bar
// with the keyboard would leave it on the menu bar, with nothing to show it.
void TPagesDlg::takeFocusBack()
{
    activateWindow();
    controls::takeInputFocusWithoutWindowManager(this);
    // The window coming back, not an entry into the box: nothing is recomputed.
    MemoInput->setFocus(Qt::ActiveWindowFocusReason);
}

void TPagesDlg::Exit1Click()
{
    // Where the platform cannot tell the window's position (native Wayland),
    // the stored one stays: the window never had another. A place where the
    // title bar lies on no screen is not kept: the design position is.
    std::optional<QPoint> position;
    if (controls::platformReportsWindowPosition()) {
        position = controls::framePosition(this);
        if (!controls::titleBarOnSomeScreen(*position, controls::frameSize(this).width()))
            position = designPosition();
    }
    settings::OptionsStore::save(Options, position);
    close();
}

QPoint TPagesDlg::designPosition()
{
    return QGuiApplication::primaryScreen()->geometry().topLeft() + DesignPosition;
}

void TPagesDlg::DP2Click(QAction *sender)
{
    for (int i = 0; i < DecimalItems; ++i)
        Defaults1->actions()[i]->setChecked(false);
    sender->setChecked(true);
    for (int i = 0; i < DecimalItems; ++i) {
        if (DP[i]->isChecked())
            Options.DecimalNumber = i;
    }
    // The result follows at once, whichever page is showing.
    bounceFocus();
}

void TPagesDlg::CenteronScreenClick()
{
    if (CenteronScreen->isChecked()) {
        CenteronScreen->setChecked(false);
        Options.CenterFlag = 0;
    } else {
        controls::moveToScreenCentre(this);
        CenteronScreen->setChecked(true);
        Options.CenterFlag = 1;
    }
}

void TPagesDlg::StayonTop1Click()
{
    if (StayonTop1->isChecked()) {
        StayonTop1->setChecked(false);
        setStayOnTop(false);
        Options.StayOnTopFlag = 0;
    } else {
        StayonTop1->setChecked(true);
        setStayOnTop(true);
        Options.StayOnTopFlag = 1;
    }
}
