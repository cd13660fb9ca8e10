#pragma once

#include <QCalendarWidget>

// A month grid that shows one month with its selected day, like the classic
// toolkit's calendar: only the shown month's days are drawn and can be
// picked; the program steps it by months and years. `pressed` is raised by
// a click in the grid before the day changes; `changed` after every change
// of the date, and also when the program sets the same date again.
class TCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TCalendar(QWidget *parent = nullptr);

    QDate date() const { return selectedDate(); }
    void setDate(QDate date);
    int year() const { return selectedDate().year(); }

    // The day stays, or shrinks to the length of the new month.
    void prevMonth();
    void nextMonth();
    // Month and day stay; 29 February first becomes the 28th.
    void prevYear();
    void nextYear();

signals:
    void pressed();
    void changed();

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMonthOf(QDate date);
    void stepYears(int years);

    QWidget *m_grid = nullptr;
};
