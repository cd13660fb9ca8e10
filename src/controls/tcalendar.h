// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QWidget>

// A month grid like the classic toolkit's calendar: the shown month's days
// in week rows, Monday first, under the locale's short day names, with the
// shown date's day selected. Only the month's own days can be picked; the
// program steps it by months and years. `pressed` is raised by a press in
// the grid before the day changes; `changed` after every change of the
// date, and also when the program sets the same date again.
class TCalendar : public QWidget
{
    Q_OBJECT
public:
    // Shows `date`, the day the calendar is created on.
    explicit TCalendar(QDate date, QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(QDate date);
    int year() const { return m_date.year(); }
    Qt::DayOfWeek firstDayOfWeek() const { return Qt::Monday; }

    // The day stays, or shrinks to the length of the new month.
    void prevMonth();
    void nextMonth();
    // Month and day stay; 29 February first becomes the 28th.
    void prevYear();
    void nextYear();

    // Where a day of the shown month is drawn.
    QRect cellRect(int day) const;

    // The grid as a table: the week rows that hold the shown month's days,
    // seven columns from Monday. `dayAt` is the date in a cell, or no date
    // for a blank one.
    int weekCount() const;
    QDate dayAt(int week, int column) const;
    QRect dayCellRect(int week, int column) const { return cell(1 + week, column); }
    QRect headerRect(int column) const { return cell(0, column); }

signals:
    void pressed();
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void stepYears(int years);
    void tellScreenReaders(QDate before);
    QRect cell(int row, int column) const;
    int leadingBlanks() const;

    QDate m_date;
};
