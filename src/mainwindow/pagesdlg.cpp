#include "mainwindow/pagesdlg.h"

#include "controls/appearance.h"
#include "controls/messagebox.h"
#include "controls/tcalendar.h"
#include "controls/tpagecontrol.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "conversion/catalogue.h"
#include "conversion/convert.h"
#include "mainwindow/pictures.h"
#include "mainwindow/dateboxformat.h"
#include "settings/options.h"
#include "settings/reginifile.h"
#include "windows/aboutbox.h"
#include "windows/helpform.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int ClientWidth = 542;
constexpr int ClientHeight = 375;
constexpr int InputMaxLength = 15;
constexpr int DecimalItems = 11;

const QString RegistryKey = QStringLiteral("Software\\Brantwick");
const QString RegistrySection = QStringLiteral("Calvane");

struct PageDesign {
    const char *name;
    const char *caption;
};

constexpr PageDesign Pages[] = {
    {"TabSheet1", "&Length"},
    {"TabSheet2", "&Weight"},
    {"TabSheet3", "&Area"},
    {"TabSheet4", "&Volume"},
    {"TabSheet5", "V&elocity"},
    {"TabSheet6", "Te&mperatures && Dates"},
    {"TabSheet7", "&Pressures, Energy, Power && Fuel Consumption"},
    {"TabSheet8", "A&bout the Author"},
};

struct GroupPlacement {
    const char *name;
    int page;
    QRect rect;
};

// The conversion groups on their pages, each page's groups in tab order.
const GroupPlacement GroupPlacements[] = {
    {"LengthM2I", 0, {184, 0, 165, 201}},
    {"LengthI2M", 0, {4, 0, 165, 201}},
    {"WeightI2M", 1, {5, 0, 150, 158}},
    {"WeightM2I", 1, {162, 0, 153, 158}},
    {"WeightOther", 1, {5, 160, 310, 41}},
    {"AreaI2M", 2, {5, 0, 252, 200}},
    {"AreaM2I", 2, {266, 0, 247, 200}},
    {"AreaOther", 2, {5, 205, 508, 36}},
    {"VolumeI2M", 3, {5, 0, 240, 160}},
    {"VolumeM2I", 3, {268, 0, 241, 160}},
    {"VolumeOtherL", 3, {5, 165, 240, 78}},
    {"VolumeOtherR", 3, {268, 165, 241, 78}},
    {"VelocityFrom", 4, {5, 8, 249, 89}},
    {"VelocityTo", 4, {262, 8, 249, 89}},
    {"VelocityOtherL", 4, {5, 104, 249, 48}},
    {"VelocityOtherR", 4, {262, 104, 249, 48}},
    {"Temperature", 5, {8, 0, 185, 65}},
    {"Pressure", 6, {13, 10, 148, 50}},
    {"Energy", 6, {189, 10, 148, 50}},
    {"Power", 6, {365, 11, 148, 50}},
    {"FuelConsumptionL", 6, {13, 80, 236, 161}},
    {"FuelConsumptionR", 6, {265, 80, 248, 161}},
};

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const conversion::ConversionGroup &catalogueGroup(std::string_view name)
{
    for (const auto &group : conversion::conversionCatalogue()) {
        if (group.name == name)
            return group;
    }
    Q_UNREACHABLE();
}

QLineEdit *makeResultStyleBox(QWidget *parent, const char *name, const QColor &color)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(controls::sansSerifFont(16, true));
    controls::setTextColor(box, color);
    return box;
}

// Focus changes that do not count as the input box being entered: the
// window coming back to the front, or a menu or popup closing.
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

bool isEnterReason(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
           && reason != Qt::MenuBarFocusReason;
}

} // namespace

TPagesDlg::TPagesDlg(QWidget *parent) : QMainWindow(parent)
{
    buildFrame();
    FormCreate();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TPagesDlg::onFocusWindowChanged);
}

void TPagesDlg::setSecondaryWindows(TAboutBox *aboutBox, THelpForm *helpForm, Tform_Message *message)
{
    AboutBox = aboutBox;
    HelpForm = helpForm;
    form_Message = message;
}

void TPagesDlg::buildFrame()
{
    setObjectName(QStringLiteral("PagesDlg"));
    setWindowTitle(QStringLiteral("Calvane v4.3"));
    // A title bar with no system menu and no buttons; the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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
    buildUpdate();

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(482, 151);
}

void TPagesDlg::buildTopStrip(QWidget *client)
{
    Panel2 = new QWidget(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, ClientWidth, 65);
    Panel2->setAccessibleName(QStringLiteral("Input and result"));

    MemoInput = makeResultStyleBox(Panel2, "MemoInput", QColor(0, 0, 255));
    MemoInput->setAccessibleName(QStringLiteral("Input"));
    MemoInput->setGeometry(10, 2, 273, 25);
    MemoInput->setMaxLength(InputMaxLength);
    // Typed text goes through the key filter only; no input method commits.
    MemoInput->setAttribute(Qt::WA_InputMethodEnabled, false);
    MemoInput->installEventFilter(this);
    connect(MemoInput, &QLineEdit::textChanged, this, [this] { Memo1Change(); });

    MemoOutput = makeResultStyleBox(Panel2, "MemoOutput", QColor(255, 0, 0));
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
    PageControl->setGeometry(0, 0, 529, 297);
    PageControl->setAccessibleName(QStringLiteral("Conversions"));
    for (const PageDesign &page : Pages)
        TabSheets.append(PageControl->addPage(QLatin1String(page.name), QLatin1String(page.caption)));
    connect(PageControl, &TPageControl::changed, this, [this] { PageControlChange(); });

    buildConversionGroups();
    buildCalendar(TabSheets[5]);
    buildReferencePanels();
}

void TPagesDlg::buildConversionGroups()
{
    for (const GroupPlacement &placement : GroupPlacements) {
        const auto &design = catalogueGroup(placement.name);
        QStringList items;
        for (const auto &item : design.items)
            items.append(fromView(item.caption));
        auto *group = new TRadioGroup(fromView(design.caption), items, design.columns,
                                      TabSheets[placement.page]);
        group->setObjectName(QLatin1String(placement.name));
        group->setGeometry(placement.rect);
        connect(group, &TRadioGroup::clicked, this, &TPagesDlg::RadioGroupClick);
        connect(group, &TRadioGroup::exited, this, &TPagesDlg::Focus);
    }
}

void TPagesDlg::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Exit1 = bar->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });

    Defaults1 = bar->addMenu(QStringLiteral("&Settings"));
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
    StayonTop1 = addItem("StayonTop1", QStringLiteral("&Stay on Top"),
                         [this](QAction *) { StayonTop1Click(); });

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

    for (const auto &design : conversion::conversionCatalogue())
        ConversionGroups.append(findChild<TRadioGroup *>(fromView(design.name)));

    if (settings::DecimalNumber >= 0 && settings::DecimalNumber < DecimalItems)
        DP[settings::DecimalNumber]->setChecked(true);

    MonthYearPanel->setCaption(calendar::monthYearCaption(QLocale(), Calendar1->date(), true));

    for (TRadioGroup *group : std::as_const(ConversionGroups)) {
        for (TGroupButton *button : group->buttons())
            connect(button, &TGroupButton::mouseUp, this, &TPagesDlg::RadioButtonMouseUp);
    }
}

void TPagesDlg::FormActivate()
{
    DateInput->hide();
    WarningPanel->hide();
    // The default selection: "Inches to Millimeters". Switching the button
    // on raises the group's click as a user's click would.
    ConversionGroups.first()->buttons().first()->setChecked(true);
}

void TPagesDlg::loadSettings()
{
    {
        const settings::TRegIniFile registry(RegistryKey);
        settings::DecimalNumber = registry.ReadInteger(RegistrySection, QStringLiteral("Decimal Number"), 0);
        const int left = registry.ReadInteger(RegistrySection, QStringLiteral("Left"), x());
        const int top = registry.ReadInteger(RegistrySection, QStringLiteral("Top"), y());
        move(left, top);
        settings::CenterFlag = registry.ReadInteger(RegistrySection, QStringLiteral("Center"), 0);
        settings::StayOnTopFlag = registry.ReadInteger(RegistrySection, QStringLiteral("StayOnTop"), 0);
    }
    // Odd stored values (such as 2) leave the window normal and unticked.
    if (settings::StayOnTopFlag == 0 || settings::StayOnTopFlag == 1) {
        setWindowFlag(Qt::WindowStaysOnTopHint, settings::StayOnTopFlag == 1);
        StayonTop1->setChecked(settings::StayOnTopFlag == 1);
    }
    if (settings::CenterFlag == 1) {
        centreAtFirstShowing = true;
        CenteronScreen->setChecked(true);
    }
}

// Centres the window's outer frame on the primary screen, truncating and
// never above or left of the screen's corner.
void TPagesDlg::moveToScreenCentre()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = frameGeometry().size();
    move(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
         screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
}

void TPagesDlg::setStayOnTop(bool on)
{
    // Changing the flag on the native window keeps it from being re-created.
    if (QWindow *handle = windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

// Notes where the focus comes from when it returns to this window: from
// another window of the program that was shown without modality (not a
// dialog shown modally, a message box or a menu), or from elsewhere.
void TPagesDlg::onFocusWindowChanged(QWindow *now)
{
    if (now && now != windowHandle()) {
        const Qt::WindowType type = now->type();
        focusFromOwnNonModalWindow = now->modality() == Qt::NonModal
                                     && (type == Qt::Window || type == Qt::Dialog);
    } else if (!now && lastFocusWindow == windowHandle()) {
        focusFromOwnNonModalWindow = false; // lost to another application
    }
    lastFocusWindow = now;
}

bool TPagesDlg::event(QEvent *event)
{
    if (event->type() == QEvent::Show && !shownOnce) {
        shownOnce = true;
        if (centreAtFirstShowing) {
            centreAtFirstShowing = false;
            moveToScreenCentre();
        }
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

bool TPagesDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && referenceTexts.contains(watched)) {
        // The press goes no further: no caret or selection in the text.
        MemoMouseDown1();
        return true;
    }
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && Label5->rect().contains(release->position().toPoint()))
            KnowClick();
        return true;
    }
    if (watched == DateInput && event->type() == QEvent::KeyPress)
        return DateInputKeyPress(static_cast<QKeyEvent *>(event));
    if (watched == MemoInput) {
        if (event->type() == QEvent::KeyPress)
            return MemoKeyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusIn
            && isEnterReason(static_cast<QFocusEvent *>(event)->reason())) {
            guarded([this] { ConvertButtonClick(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPagesDlg::PageControlChange()
{
    MemoInput->setFocus();
}

void TPagesDlg::MemoMouseDown1()
{
    MemoInput->setFocus();
}

// The character a key press would type, as the input box's key filter
// sees it; 0 for keys that type nothing (arrows, Delete, Shift+Insert, ...),
// which are left to the box.
static char16_t typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const int key = event->key();
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<char16_t>(key - Qt::Key_A + 1);
        return key == Qt::Key_Backspace ? 127 : 0;
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return 0;
    return text.front().unicode();
}

bool TPagesDlg::MemoKeyPress(const QKeyEvent *event)
{
    const char16_t key = typedCharacter(event);
    if (key == 0)
        return false;
    const QString text = MemoInput->text();
    if (key == u'0' && text.isEmpty())
        return true;
    if (key == 8 || key == 9 || (key >= u'0' && key <= u'9'))
        return false;
    if (key == u'.')
        return text.contains(QLatin1Char('.'));
    if (key == u'-')
        return text.contains(QLatin1Char('-'));
    return true;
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
    MemoOutput->setFocus();
    MemoInput->setFocus();
}

void TPagesDlg::RadioGroupClick(TRadioGroup *sender)
{
    for (TRadioGroup *group : std::as_const(ConversionGroups)) {
        if (group != sender)
            group->clearSelection();
    }
    for (int i = 0; i < ConversionGroups.size(); ++i) {
        if (const auto factor = conversion::factorOf(static_cast<std::size_t>(i),
                                                     ConversionGroups[i]->itemIndex()))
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
    const std::string result = conversion::convertText(MemoInput->text().toStdString(), Factor,
                                                       settings::DecimalNumber);
    const QString text = QString::fromStdString(result);
    MemoOutput->setText(text);
    // A screen reader following the input box hears each new result.
    MemoInput->setAccessibleDescription(text);
    MemoInput->setFocus();
}

void TPagesDlg::Help1Click()
{
    if (!HelpForm)
        return;
    HelpForm->move(pos());
    HelpForm->exec();
}

void TPagesDlg::KnowClick()
{
    if (!AboutBox)
        return;
    AboutBox->move(x() + 162, y() + 72);
    AboutBox->exec();
}

void TPagesDlg::Exit1Click()
{
    {
        settings::TRegIniFile registry(RegistryKey);
        registry.WriteInteger(RegistrySection, QStringLiteral("Decimal Number"), settings::DecimalNumber);
        registry.WriteInteger(RegistrySection, QStringLiteral("Left"), x());
        registry.WriteInteger(RegistrySection, QStringLiteral("Top"), y());
        registry.WriteInteger(RegistrySection, QStringLiteral("Center"), settings::CenterFlag);
        registry.WriteInteger(RegistrySection, QStringLiteral("StayOnTop"), settings::StayOnTopFlag);
    }
    close();
}

void TPagesDlg::DP2Click(QAction *sender)
{
    for (int i = 0; i < DecimalItems; ++i)
        Defaults1->actions()[i]->setChecked(false);
    sender->setChecked(true);
    for (int i = 0; i < DecimalItems; ++i) {
        if (DP[i]->isChecked())
            settings::DecimalNumber = i;
    }
    // The detour makes the input box's enter event fire, so the result
    // follows at once whichever page is showing.
    MemoOutput->setFocus();
    MemoInput->setFocus();
}

void TPagesDlg::CenteronScreenClick()
{
    if (CenteronScreen->isChecked()) {
        CenteronScreen->setChecked(false);
        settings::CenterFlag = 0;
    } else {
        moveToScreenCentre();
        CenteronScreen->setChecked(true);
        settings::CenterFlag = 1;
    }
}

void TPagesDlg::StayonTop1Click()
{
    if (StayonTop1->isChecked()) {
        StayonTop1->setChecked(false);
        setStayOnTop(false);
        settings::StayOnTopFlag = 0;
    } else {
        StayonTop1->setChecked(true);
        setStayOnTop(true);
        settings::StayOnTopFlag = 1;
    }
}
