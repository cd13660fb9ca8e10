// SPDX-License-Identifier: MIT
#include "calendar/calendarpage.h"

#include "calendar/dateboxformat.h"
#include "controls/appearance.h"
#include "controls/messagebox.h"
#include "controls/tcalendar.h"
#include "controls/tmaskedit.h"
#include "controls/tpanel.h"
#include "controls/tspeedbutton.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

// Both years are inside the range. Outside it stepCalendar refuses to move the grid and
// Calendar1Change raises the warning strip. The strip's two texts spell the limits out again, so a
// new limit has to be changed there as well.
constexpr int FirstYear = 1600;
constexpr int LastYear = 3000;

// The block's area on its page: from the month buttons at the top left to
// the warning strip and the Goto Date button at the bottom right.
const QRect BlockOnPage(204, 5, 305, 229);

} // namespace

// The controls are children of this widget, so Qt deletes them with it and the members stay plain
// pointers. Where two overlap, the one created later lies on top: WarningPanel covers the place of
// Label2, and DateInput that of RightGoto1. Keep this order of creation, since hiding the upper
// control is what uncovers the lower one.
CalendarPage::CalendarPage(QWidget *page, TodayFunction todayFunction)
    : QWidget(page), today(todayFunction ? std::move(todayFunction) : [] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("CalendarPage"));
    setGeometry(BlockOnPage);

    PreviousMonth = makeSpeedButton("PreviousMonth", QStringLiteral("Previo&us Month"), {204, 5, 88, 22});
    connect(PreviousMonth, &TSpeedButton::clicked, this, [this] { PrevMonthSpeedButtonClick(); });

    MonthYearPanel = new TPanel(this);
    MonthYearPanel->setObjectName(QStringLiteral("MonthYearPanel"));
    place(MonthYearPanel, {292, 5, 129, 22});
    MonthYearPanel->setBevelInner(TPanel::Bevel::Lowered);
    MonthYearPanel->setToolTip(QStringLiteral("This month & year"));
    MonthYearPanel->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(MonthYearPanel, QColor(255, 0, 0));

    NextMonth = makeSpeedButton("NextMonth", QStringLiteral("&Next Month"), {421, 5, 88, 22});
    connect(NextMonth, &TSpeedButton::clicked, this, [this] { NextMonthSpeedButtonClick(); });

    Calendar1 = new TCalendar(today(), this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    place(Calendar1, {204, 24, 304, 150});
    Calendar1->setAccessibleName(QStringLiteral("Calendar"));
    // Focus comes by mouse only, so Tab and focusNextChild pass the grid by.
    Calendar1->setFocusPolicy(Qt::ClickFocus);
    Calendar1->setFont(controls::sansSerifFont(13));
    controls::setTextColor(Calendar1, QColor(0, 0, 128));
    connect(Calendar1, &TCalendar::pressed, this, &CalendarPage::dayPressed);
    connect(Calendar1, &TCalendar::changed, this, [this] { Calendar1Change(); });

    PreviousYear = makeSpeedButton("PreviousYear", QStringLiteral("P&revious Year"), {204, 174, 88, 22});
    connect(PreviousYear, &TSpeedButton::clicked, this, [this] { PrevYearSpeedButtonClick(); });
    TodaysDate = makeSpeedButton("TodaysDate", QStringLiteral("Today's &Date"), {292, 174, 128, 22});
    controls::setTextColor(TodaysDate, QColor(0, 0, 255));
    connect(TodaysDate, &TSpeedButton::clicked, this, [this] { TodaysDateClick(); });
    NextYear = makeSpeedButton("NextYear", QStringLiteral("Next &Year"), {420, 174, 88, 22});
    connect(NextYear, &TSpeedButton::clicked, this, [this] { NextYearSpeedButtonClick(); });

    Label2 = new QLabel(QStringLiteral("Click on the GOTO button to select  a Date"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Sized to its text, as the classic label does, where the font is wider.
    place(Label2, {210, 216, std::max(204, Label2->sizeHint().width()), 13});

    WarningPanel = new TPanel(this);
    WarningPanel->setObjectName(QStringLiteral("WarningPanel"));
    place(WarningPanel, {204, 212, 216, 22});

    RightGoto1 = makeSpeedButton("RightGoto1", QStringLiteral("&Goto Date"), {432, 212, 65, 22});
    controls::setTextColor(RightGoto1, QColor(0, 0, 0));
    connect(RightGoto1, &TSpeedButton::clicked, this, [this] { RightGoto1Click(); });

    DateInput = new TMaskEdit(this);
    DateInput->setObjectName(QStringLiteral("DateInput"));
    place(DateInput, {431, 212, 65, 21});
    // Unfilled optional places show as blanks before the digits.
    DateInput->setEditMask(calendar::DateBoxFormat::fromLocale(QLocale()).inputMask(), true);
    DateInput->setToolTip(QStringLiteral("Type in date & press Enter"));
    // It takes the place of the button that opens it, and its name.
    DateInput->setAccessibleName(QStringLiteral("Goto Date"));
    DateInput->installEventFilter(this);

    // The opening caption is set without sayShownMonth, so nothing is announced while the block is
    // being built.
    showMonthCaption(Calendar1->date(), true);
}

// Puts a control at its place on the page, given in the page's pixels.
void CalendarPage::place(QWidget *control, const QRect &onPage)
{
    // Page coordinates become the block's own by taking off its top left corner: (432, 212) on the
    // page is (228, 207) in here.
    control->setGeometry(onPage.translated(-BlockOnPage.topLeft()));
}

// The letters marked with & in the six captions are U, N, R, D, Y and G, each used once; a new
// button needs another. The caller connects the click.
TSpeedButton *CalendarPage::makeSpeedButton(const char *name, const QString &caption, const QRect &onPage)
{
    auto *button = new TSpeedButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    place(button, onPage);
    return button;
}

void CalendarPage::hideEntryAndWarning()
{
    DateInput->hide();
    WarningPanel->hide();
}

// Installed on DateInput alone. A key press that DateInputKeyPress does not handle goes on to the
// box as ordinary typing.
bool CalendarPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DateInput && event->type() == QEvent::KeyPress)
        return DateInputKeyPress(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void CalendarPage::showMonthCaption(QDate date, bool withComma)
{
    MonthYearPanel->setCaption(calendar::monthYearCaption(QLocale(), date, withComma));
}

void CalendarPage::sayShownMonth()
{
    // The caption is read back from the panel, so after a change of date showMonthCaption has to
    // run first.
    emit monthShown(MonthYearPanel->caption());
}

// All four month and year buttons come through here and differ only in the TCalendar method they
// pass.
void CalendarPage::stepCalendar(void (TCalendar::*step)())
{
    const int year = Calendar1->year();
    // The test is on the year before the step, so a step made in 3000 may still land in 3001;
    // after that the buttons refuse in both directions, and Today's Date or a typed date leads
    // back.
    if (year > LastYear || year < FirstYear) {
        // Nothing moves; a screen reader hears what stays shown, and why.
        sayShownMonth();
        if (!WarningPanel->isHidden())
            emit warningShown(WarningPanel->caption().trimmed());
        return;
    }
    // Hidden before the step, not after it, so that a warning raised by Calendar1Change during the
    // step stays up.
    WarningPanel->hide();
    (Calendar1->*step)();
    showMonthCaption(Calendar1->date(), true);
    sayShownMonth();
}

void CalendarPage::PrevMonthSpeedButtonClick()
{
    stepCalendar(&TCalendar::prevMonth);
}

void CalendarPage::NextMonthSpeedButtonClick()
{
    stepCalendar(&TCalendar::nextMonth);
}

void CalendarPage::PrevYearSpeedButtonClick()
{
    stepCalendar(&TCalendar::prevYear);
}

void CalendarPage::NextYearSpeedButtonClick()
{
    stepCalendar(&TCalendar::nextYear);
}

void CalendarPage::showWarning(const QString &text)
{
    // Compared before the strip is changed below: a strip already up with the same text is not
    // announced again. The blanks around the text are only padding for the eye and are trimmed for
    // speech.
    if (WarningPanel->isHidden() || WarningPanel->caption() != text)
        emit warningShown(text.trimmed());
    WarningPanel->show();
    controls::setFixedColors(WarningPanel, QPalette::WindowText, QColor(255, 255, 255), QPalette::Window,
                             QColor(255, 0, 0));
    WarningPanel->setCaption(text);
}

// Looks after the strip only; the month caption is set by the handlers that move the calendar.
void CalendarPage::Calendar1Change()
{
    const int year = Calendar1->year();
    if (year < FirstYear) {
        showWarning(QStringLiteral(" Minimum date is 1 January 1600 "));
        return;
    }
    WarningPanel->hide();
    if (year > LastYear)
        showWarning(QStringLiteral(" Maximum date is 31 December 3000 "));
}

void CalendarPage::TodaysDateClick()
{
    WarningPanel->hide();
    // The date is asked for at each click, so a program left running past midnight still goes to
    // the right day.
    Calendar1->setDate(today());
    showMonthCaption(Calendar1->date(), true);
    sayShownMonth();
}

void CalendarPage::RightGoto1Click()
{
    const QLocale locale;
    // Kept for gotoText() only. It can differ from what the box shows, as a short format may give
    // 1/5/26 where the box has 01/05/2026.
    GotoText = locale.toString(Calendar1->date(), QLocale::ShortFormat);
    // The box has full day, month and four-digit year places in the
    // locale's order; it takes the shown date in those places.
    DateInput->setText(calendar::DateBoxFormat::fromLocale(locale).toText(Calendar1->date()));
    DateInput->show();
    DateInput->setFocus();
    // With everything selected, the first key typed replaces the offered date.
    DateInput->selectAll();
}

bool CalendarPage::DateInputKeyPress(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    focusNextChild();
    // The displayed text is used because the numbers are found by their places, empty ones
    // included. The current year settles short years: in 2026 they fall in 1976 to 2075, so 75 is
    // 2075 and 76 is 1976.
    const auto date = calendar::DateBoxFormat::fromLocale(QLocale()).read(DateInput->displayText(), today().year());
    if (!date) {
        // Both buttons lead back to the box, whose text is left for correction; GotoDate keeps the
        // last accepted date.
        controls::messageBox(controls::MessageKind::Warning, QStringLiteral("Invalid date, try again!"),
                             QMessageBox::Ok | QMessageBox::Cancel);
        DateInput->setFocus();
        return true;
    }
    GotoDate = *date;
    DateInput->clear();
    showMonthCaption(GotoDate, false);
    Calendar1->setDate(GotoDate);
    DateInput->hide();
    sayShownMonth();
    return true;
}
