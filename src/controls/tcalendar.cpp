// SPDX-License-Identifier: MIT
#include "controls/tcalendar.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Columns = 7;
// A 31-day month starting on a Sunday has 6 blanks and so takes 37 cells, which needs the sixth
// week.
constexpr int Rows = 7; // the day names, then up to six weeks
} // namespace

TCalendar::TCalendar(QDate date, QWidget *parent) : QWidget(parent), m_date(date)
{
    // Qt then does not clear the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCalendar::setDate(QDate date)
{
    // Stored before the signal, so that slots already read the new date.
    m_date = date;
    setAccessibleDescription(QLocale().toString(date, QLocale::LongFormat));
    update();
    emit changed();
}

void TCalendar::prevMonth()
{
    // A shortened day is not remembered: from 31 March back to 28 February, then forward, gives 28
    // March.
    setDate(m_date.addMonths(-1));
}

void TCalendar::nextMonth()
{
    setDate(m_date.addMonths(1));
}

void TCalendar::prevYear()
{
    stepYears(-1);
}

void TCalendar::nextYear()
{
    stepYears(1);
}

void TCalendar::stepYears(int years)
{
    // From 29 February `changed` is raised twice, first for the 28th of the same year.
    if (m_date.month() == 2 && m_date.day() == 29)
        setDate(QDate(m_date.year(), 2, 28));
    setDate(m_date.addYears(years));
}

// Blank cells before the 1st in its week row (Monday first).
int TCalendar::leadingBlanks() const
{
    return QDate(m_date.year(), m_date.month(), 1).dayOfWeek() - 1;
}

QRect TCalendar::cell(int row, int column) const
{
    // Both edges come from the same formula, so neighbours meet without gaps: a width of 100 has
    // edges at 0, 14, 28, 42, 57, 71, 85 and 100.
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    return QRect(left, top, (column + 1) * width() / Columns - left, (row + 1) * height() / Rows - top);
}

QRect TCalendar::cellRect(int day) const
{
    // With the 1st on a Wednesday there are 2 blanks, so day 15 has index 16: row 3, column 2.
    const int index = leadingBlanks() + day - 1;
    return cell(1 + index / Columns, index % Columns);
}

void TCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    const QLocale locale;
    QFont headerFont = font();
    headerFont.setBold(true);
    painter.setFont(headerFont);
    painter.setPen(palette().color(QPalette::Text));
    for (int column = 0; column < Columns; ++column)
        painter.drawText(cell(0, column), Qt::AlignCenter, locale.dayName(column + 1, QLocale::ShortFormat));

    painter.setFont(font());
    for (int day = 1; day <= m_date.daysInMonth(); ++day) {
        const QRect where = cellRect(day);
        if (day == m_date.day()) {
            painter.fillRect(where, palette().brush(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::Text));
        }
        painter.drawText(where, Qt::AlignCenter, QString::number(day));
    }
}

void TCalendar::mousePressEvent(QMouseEvent *event)
{
    // Raised for a press anywhere, day names and blank cells included.
    emit pressed();
    const QPoint at = event->position().toPoint();
    for (int day = 1; day <= m_date.daysInMonth(); ++day) {
        if (cellRect(day).contains(at)) {
            // Pressing the selected day again raises no `changed`.
            if (day != m_date.day())
                setDate(QDate(m_date.year(), m_date.month(), day));
            return;
        }
    }
}
