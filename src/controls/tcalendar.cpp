// SPDX-License-Identifier: MIT
#include "controls/tcalendar.h"

#include "controls/designcolours.h"

#include <QAccessible>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Also the divisor that turns a running cell index into a week row and a weekday column.
constexpr int Columns = 7;
constexpr int Rows = 7; // the day names, then up to six weeks
} // namespace

TCalendar::TCalendar(QDate date, QWidget *parent) : QWidget(parent), m_date(date)
{
    // Qt then does not clear the widget before painting, so paintEvent() has to cover all of it
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCalendar::setDate(QDate date)
{
    // Kept for tellScreenReaders(), which compares it with the new date and so must run after
    // m_date is set.
    const QDate before = m_date;
    m_date = date;
    setAccessibleDescription(QLocale().toString(date, QLocale::LongFormat));
    update();
    tellScreenReaders(before);
    emit changed();
}

// A new month gives the table new cells; a new day in the same month moves
// the selection from one cell to the other.
void TCalendar::tellScreenReaders(QDate before)
{
    if (!QAccessible::isActive())
        return;
    // Null when no accessible interface exists for the calendar, or when that interface offers no
    // table. There is then nothing to report on.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    if (!cells)
        return;
    const auto cellOf = [this, cells](QDate day) {
        // The table's row 0 is the first week, without the day names. With two blanks, the 15th
        // has index 16, thus row 2, column 2. The blanks are those of m_date's month, so a day of
        // another month would land in the wrong cell.
        const int index = leadingBlanks() + day.day() - 1;
        return cells->cellAt(index / Columns, index % Columns);
    };
    if (before.year() != m_date.year() || before.month() != m_date.month()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    } else if (before.day() != m_date.day()) {
        // In a state change event the set bits name what changed, not the new value, so the same
        // state serves for the cell that loses the selection and the one that gains it.
        QAccessible::State selected;
        selected.selected = true;
        if (QAccessibleInterface *old = cellOf(before)) {
            QAccessibleStateChangeEvent unselected(old, selected);
            QAccessible::updateAccessibility(&unselected);
        }
    } else {
        // The same date was set again: no cell changed, so readers hear nothing, though setDate()
        // still raises changed().
        return;
    }
    if (QAccessibleInterface *now = cellOf(m_date)) {
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent change(now, selected);
        QAccessible::updateAccessibility(&change);
        QAccessibleEvent selection(now, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
    }
}

void TCalendar::prevMonth()
{
    // addMonths() shortens the day where needed: 31 March goes back to 28 or 29 February. The lost
    // days do not return on the way forward.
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
    // Stepping on from 29 February 2024 sets 28 February 2024 first and then 28 February 2025, so
    // changed() is raised twice for this one step.
    if (m_date.month() == 2 && m_date.day() == 29)
        setDate(QDate(m_date.year(), 2, 28));
    setDate(m_date.addYears(years));
}

// Blank cells before the 1st in its week row (Monday first).
int TCalendar::leadingBlanks() const
{
    // Qt numbers the weekdays from 1 for Monday to 7 for Sunday, so the result runs from 0 to 6.
    return QDate(m_date.year(), m_date.month(), 1).dayOfWeek() - 1;
}

QRect TCalendar::cell(int row, int column) const
{
    // Multiplying before dividing spreads the leftover pixels and leaves no gaps. At a width of
    // 100 the columns start at 0, 14, 28, 42 and 57, and the last one ends exactly at 100.
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    return QRect(left, top, (column + 1) * width() / Columns - left, (row + 1) * height() / Rows - top);
}

int TCalendar::weekCount() const
{
    // Division rounded up: 28 days from a Monday give 34 / 7 = 4 weeks, and 31 days from a Sunday
    // give 43 / 7 = 6.
    return (leadingBlanks() + m_date.daysInMonth() + Columns - 1) / Columns;
}

QDate TCalendar::dayAt(int week, int column) const
{
    const int day = week * Columns + column - leadingBlanks() + 1;
    // The column is checked by itself, since column 7 of one week would otherwise yield the Monday
    // of the next.
    if (week < 0 || column < 0 || column >= Columns || day < 1 || day > m_date.daysInMonth())
        return {};
    return QDate(m_date.year(), m_date.month(), day);
}

QRect TCalendar::cellRect(int day) const
{
    const int index = leadingBlanks() + day - 1;
    // Row 0 holds the day names, so the weeks start one row down.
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
            // The desktop's selection colour, made deep or pale enough for
            // its text to read on it.
            const QColor text = palette().color(QPalette::HighlightedText);
            painter.fillRect(where, controls::readableOn(palette().color(QPalette::Highlight), {text},
                                                         controls::isDarkColour(text)));
            painter.setPen(text);
        } else {
            painter.setPen(palette().color(QPalette::Text));
        }
        painter.drawText(where, Qt::AlignCenter, QString::number(day));
    }
}

void TCalendar::mousePressEvent(QMouseEvent *event)
{
    emit pressed();
    const QPoint at = event->position().toPoint();
    // Searches the same rectangles that paintEvent() fills, so what is picked is what is drawn
    // there. A press on a day name or a blank cell matches no day and leaves the date alone.
    for (int day = 1; day <= m_date.daysInMonth(); ++day) {
        if (cellRect(day).contains(at)) {
            if (day != m_date.day())
                setDate(QDate(m_date.year(), m_date.month(), day));
            return;
        }
    }
}
