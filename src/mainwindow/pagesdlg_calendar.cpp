// The calendar block of the "Temperatures & Dates" page.
#include "mainwindow/pagesdlg.h"

#include "controls/appearance.h"
#include "controls/messagebox.h"
#include "controls/tcalendar.h"
#include "controls/tpanel.h"
#include "mainwindow/dateboxformat.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The inclusive range of years the calendar block accepts. stepCalendar tests it before moving,
// and Calendar1Change tests it after the date has changed.
constexpr int FirstYear = 1600;
constexpr int LastYear = 3000;

// A button drawn like the classic speed button: never takes the focus; its
// "&" letter works as an Alt shortcut.
QToolButton *makeSpeedButton(QWidget *page, const char *name, const QString &caption, const QRect &rect)
{
    auto *button = new QToolButton(page);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setGeometry(rect);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// Makes the block's controls as children of the page, which therefore deletes them. Siblings made
// later lie on top where they overlap, so the order of creation matters: the calendar covers the
// lowest 3 pixels of the row above it (that row ends at y 27, the calendar starts at 24).
void TPagesDlg::buildCalendar(QWidget *page)
{
    PreviousMonth = makeSpeedButton(page, "PreviousMonth", QStringLiteral("Previo&us Month"), {204, 5, 88, 22});
    connect(PreviousMonth, &QToolButton::clicked, this, [this] { PrevMonthSpeedButtonClick(); });

    MonthYearPanel = new TPanel(page);
    MonthYearPanel->setObjectName(QStringLiteral("MonthYearPanel"));
    MonthYearPanel->setGeometry(292, 5, 129, 22);
    MonthYearPanel->setBevelInner(TPanel::Bevel::Lowered);
    MonthYearPanel->setToolTip(QStringLiteral("This month & year"));
    MonthYearPanel->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(MonthYearPanel, QColor(255, 0, 0));

    NextMonth = makeSpeedButton(page, "NextMonth", QStringLiteral("&Next Month"), {421, 5, 88, 22});
    connect(NextMonth, &QToolButton::clicked, this, [this] { NextMonthSpeedButtonClick(); });

    Calendar1 = new TCalendar(page);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(204, 24, 304, 150);
    Calendar1->setAccessibleName(QStringLiteral("Calendar"));
    Calendar1->setFocusPolicy(Qt::ClickFocus);
    Calendar1->setFont(controls::sansSerifFont(13));
    const QColor navy(0, 0, 128);
    controls::setTextColor(Calendar1, navy);
    // Memo1Change ends by bouncing the focus, so a press on the calendar hands the focus back to
    // the input box and the result is computed again.
    connect(Calendar1, &TCalendar::pressed, this, [this] { Memo1Change(); });
    connect(Calendar1, &TCalendar::changed, this, [this] { Calendar1Change(); });

    PreviousYear = makeSpeedButton(page, "PreviousYear", QStringLiteral("P&revious Year"), {204, 174, 88, 22});
    connect(PreviousYear, &QToolButton::clicked, this, [this] { PrevYearSpeedButtonClick(); });
    TodaysDate = makeSpeedButton(page, "TodaysDate", QStringLiteral("Today's &Date"), {292, 174, 128, 22});
    controls::setTextColor(TodaysDate, QColor(0, 0, 255));
    connect(TodaysDate, &QToolButton::clicked, this, [this] { TodaysDateClick(); });
    NextYear = makeSpeedButton(page, "NextYear", QStringLiteral("Next &Year"), {420, 174, 88, 22});
    connect(NextYear, &QToolButton::clicked, this, [this] { NextYearSpeedButtonClick(); });

    Label2 = new QLabel(QStringLiteral("Click on the GOTO button to select  a Date"), page);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(210, 216, 204, 13);
    // Sized to its text, as the classic label does, where the font is wider.
    Label2->resize(std::max(204, Label2->sizeHint().width()), 13);

    // Lies over Label2 (x 204 to 420, y 212 to 234), so a warning hides the prompt while it shows
    // and hiding it brings the prompt back.
    WarningPanel = new TPanel(page);
    WarningPanel->setObjectName(QStringLiteral("WarningPanel"));
    WarningPanel->setGeometry(204, 212, 216, 22);

    RightGoto1 = makeSpeedButton(page, "RightGoto1", QStringLiteral("&Goto Date"), {432, 212, 65, 22});
    controls::setTextColor(RightGoto1, QColor(0, 0, 0));
    connect(RightGoto1, &QToolButton::clicked, this, [this] { RightGoto1Click(); });

    // Takes nearly the same place as RightGoto1 and is made after it, so the button is covered
    // while the box shows and can be clicked again once the box is hidden.
    DateInput = new QLineEdit(page);
    DateInput->setObjectName(QStringLiteral("DateInput"));
    DateInput->setGeometry(431, 212, 65, 21);
    // The mask, the text put in by RightGoto1Click and the reading in DateInputKeyPress all come
    // from DateBoxFormat for the default locale. They must stay on the same format, or the places
    // in the box would not match.
    DateInput->setInputMask(calendar::DateBoxFormat::fromLocale(QLocale()).inputMask());
    DateInput->setToolTip(QStringLiteral("Type in date & press Enter"));
    DateInput->setAccessibleName(QStringLiteral("Date"));
    DateInput->installEventFilter(this);
}

// Shared body of the four step buttons; the caller passes the TCalendar method to run. The year is
// tested before the step, so one starting in 1600 or 3000 still runs, while from 1599 or 3001 the
// buttons do nothing until the date is set another way.
void TPagesDlg::stepCalendar(void (TCalendar::*step)())
{
    const int year = Calendar1->year();
    if (year > LastYear || year < FirstYear)
        return;
    // Hidden before the step, because a change signal raised by the step runs Calendar1Change,
    // whose new warning would otherwise be wiped out.
    WarningPanel->hide();
    (Calendar1->*step)();
    // Read after the step, so the caption names the month arrived at.
    MonthYearPanel->setCaption(calendar::monthYearCaption(QLocale(), Calendar1->date(), true));
}

void TPagesDlg::PrevMonthSpeedButtonClick()
{
    stepCalendar(&TCalendar::prevMonth);
}

void TPagesDlg::NextMonthSpeedButtonClick()
{
    stepCalendar(&TCalendar::nextMonth);
}

void TPagesDlg::PrevYearSpeedButtonClick()
{
    stepCalendar(&TCalendar::prevYear);
}

void TPagesDlg::NextYearSpeedButtonClick()
{
    stepCalendar(&TCalendar::nextYear);
}

void TPagesDlg::showWarning(const QString &text)
{
    WarningPanel->show();
    // palette() gives a copy to edit, so the colours take effect only when it is set back on the
    // panel.
    QPalette palette = WarningPanel->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    WarningPanel->setPalette(palette);
    WarningPanel->setCaption(text);
}

// Keeps the warning in line with the shown year: 1599 gives the minimum text, 3001 the maximum
// text, and 1600 to 3000 inclusive leave the panel hidden.
void TPagesDlg::Calendar1Change()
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

void TPagesDlg::TodaysDateClick()
{
    WarningPanel->hide();
    // Set before the caption is made, since the caption reads the date back from the calendar.
    Calendar1->setDate(QDate::currentDate());
    MonthYearPanel->setCaption(calendar::monthYearCaption(QLocale(), Calendar1->date(), true));
}

void TPagesDlg::RightGoto1Click()
{
    const QLocale locale;
    calendar::GotoText = locale.toString(Calendar1->date(), QLocale::ShortFormat);
    // The box has full day, month and four-digit year places in the
    // locale's order; it takes the shown date in those places.
    DateInput->setText(calendar::DateBoxFormat::fromLocale(locale).toText(Calendar1->date()));
    DateInput->show();
    DateInput->setFocus();
    // With everything selected, the first key typed replaces the shown date.
    DateInput->selectAll();
}

// Returns true when the key was dealt with here, which holds for Return and the keypad's Enter,
// whether or not the date was valid. Any other key gives false.
bool TPagesDlg::DateInputKeyPress(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Moves the focus off the box first, so on success the box is not hidden while holding it; an
    // invalid date brings it back below.
    focusNextChild();
    // displayText keeps the mask's blanks and separators in their places, where text() would drop
    // the blanks.
    const auto date = calendar::DateBoxFormat::fromLocale(QLocale())
                          .read(DateInput->displayText(), QDate::currentDate().year());
    // Either answer to the message leads back to the box with its text kept for correction;
    // GotoDate, the caption and the calendar stay as they were.
    if (!date) {
        controls::messageBox(controls::MessageKind::Warning, QStringLiteral("Invalid date, try again!"),
                             QMessageBox::Ok | QMessageBox::Cancel);
        DateInput->setFocus();
        return true;
    }
    calendar::GotoDate = *date;
    DateInput->clear();
    MonthYearPanel->setCaption(calendar::monthYearCaption(QLocale(), calendar::GotoDate, false));
    Calendar1->setDate(calendar::GotoDate);
    DateInput->hide();
    return true;
}
