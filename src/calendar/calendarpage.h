// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class TSpeedButton;
class TCalendar;
class TMaskEdit;
class TPanel;

// The calendar block of the "Temperatures & Dates" page: the month grid,
// month and year navigation within 1600 … 3000 with its warning strip,
// Today's Date, and the date-entry box of Goto Date. It keeps to itself;
// the main window hears only of presses on the grid.
class CalendarPage : public QWidget
{
    Q_OBJECT
public:
    using TodayFunction = std::function<QDate()>;

    // Builds the block on `page`, its controls at their places on the page;
    // the grid opens on `today()`, which is also what Today's Date shows.
    CalendarPage(QWidget *page, TodayFunction today);

    // The step of the main window's activation: hides the date-entry box
    // and the warning strip.
    void hideEntryAndWarning();

    // The date last accepted from the date-entry box, and the text last
    // put into it by Goto Date.
    QDate gotoDate() const { return GotoDate; }
    QString gotoText() const { return GotoText; }

signals:
    // A press on the grid, before the day changes.
    void dayPressed();
    // For a screen reader to say: the month and year shown, as the caption
    // writes them, after each navigation button, Today's Date and an
    // accepted typed date; and the warning strip's text as it appears.
    void monthShown(const QString &caption);
    void warningShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSpeedButton *makeSpeedButton(const char *name, const QString &caption, const QRect &onPage);
    void place(QWidget *control, const QRect &onPage);

    void PrevMonthSpeedButtonClick();
    void NextMonthSpeedButtonClick();
    void PrevYearSpeedButtonClick();
    void NextYearSpeedButtonClick();
    void TodaysDateClick();
    void Calendar1Change();
    void RightGoto1Click();
    bool DateInputKeyPress(const QKeyEvent *event);

    void stepCalendar(void (TCalendar::*step)());
    void showWarning(const QString &text);
    void showMonthCaption(QDate date, bool withComma);
    void sayShownMonth();

    TSpeedButton *PreviousMonth = nullptr;
    TPanel *MonthYearPanel = nullptr;
    TSpeedButton *NextMonth = nullptr;
    TCalendar *Calendar1 = nullptr;
    TSpeedButton *PreviousYear = nullptr;
    TSpeedButton *TodaysDate = nullptr;
    TSpeedButton *NextYear = nullptr;
    QLabel *Label2 = nullptr;
    TPanel *WarningPanel = nullptr;
    TSpeedButton *RightGoto1 = nullptr;
    TMaskEdit *DateInput = nullptr;

    QDate GotoDate;
    QString GotoText;
    TodayFunction today;
};
