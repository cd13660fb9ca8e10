// SPDX-License-Identifier: MIT
#include "controls/calendaraccessible.h"

#include "controls/tcalendar.h"

#include <QAccessibleWidget>
#include <QLocale>
#include <QPointer>
#include <QWindow>

#include <array>
#include <vector>

namespace controls {

namespace {

// One column per weekday, Monday first: column + 1 is Qt's day number, 1 for Monday to 7 for
// Sunday. The child indexes are built on this width as well.
constexpr int Columns = 7;

// The first day of the month a date lies in: what the cells were made for.
QDate monthOf(QDate date)
{
    // Makes all dates of one month compare equal: 17 May 2024 and 3 May 2024 both become 1 May
    // 2024.
    return QDate(date.year(), date.month(), 1);
}

// A column header (row -1), or a cell of a week row for one shown month:
// when the calendar goes to another month the cells made for this one are
// no longer valid, and the table makes new ones. Headers stay valid.
class CalendarCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // The month is fixed as the cell is made, and isValid() compares it with the calendar's month
    // from then on. A header stores it too but is not tested against it.
    CalendarCellAccessible(TCalendar *calendar, int row, int column)
        : m_calendar(calendar), m_month(monthOf(calendar->date())), m_row(row), m_column(column)
    {}

    bool isValid() const override
    {
        // The pointer is tested first, as the rest reads the calendar. The row is checked against
        // the present number of weeks, so a cell never asks for a week that is not shown.
        return m_calendar
               && (isHeader() || (monthOf(m_calendar->date()) == m_month && m_row < m_calendar->weekCount()));
    }
    // No QObject stands behind a cell, so CalendarAccessible registers the cells and headers
    // itself and has to delete them itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_calendar ? m_calendar->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_calendar); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        // dayName() counts from 1 for Monday, so column 0 is Monday and column 6 Sunday.
        if (isHeader())
            return QLocale().dayName(m_column + 1, QLocale::LongFormat);
        // A cell of the grid that holds no day gives an invalid date and so has an empty name, yet
        // it keeps its place among the children.
        const QDate day = m_calendar->dayAt(m_row, m_column);
        return day.isValid() ? QLocale().toString(day, QLocale::LongFormat) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect where = isHeader() ? m_calendar->headerRect(m_column) : m_calendar->dayCellRect(m_row, m_column);
        // The calendar gives rectangles in its own coordinates; screen readers expect screen
        // coordinates, so the corner is mapped and the size kept.
        return QRect(m_calendar->mapToGlobal(where.topLeft()), where.size());
    }
    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || !m_calendar->isVisible()) {
            s.invisible = true;
            return s;
        }
        // Headers and cells without a day are visible but cannot be selected or focused, so their
        // state stays plain.
        if (isHeader() || !m_calendar->dayAt(m_row, m_column).isValid())
            return s;
        s.selectable = true;
        s.selected = isSelected();
        s.focusable = true;
        // The keyboard focus belongs to the calendar widget as a whole. The selected day stands
        // for it while the widget has it, in step with the table's focusChild().
        s.focused = s.selected && m_calendar->hasFocus();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // A header is no cell of a week row: its row is -1, which would be a meaningless
        // rowIndex(). The cast picks the right base, as a void pointer carries no type to correct
        // it by.
        return type == QAccessible::TableCellInterface && !isHeader()
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    bool isSelected() const override
    {
        // The header test keeps row -1 from reaching dayAt().
        return isValid() && !isHeader() && m_calendar->dayAt(m_row, m_column) == m_calendar->date();
    }
    // Defined below CalendarAccessible, since it needs that class complete to call columnHeader().
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    bool isHeader() const { return m_row < 0; }

    QPointer<TCalendar> m_calendar;
    QDate m_month;
    int m_row;
    int m_column;
};

// Its children are the cells row by row, child index row * 7 + column, as
// screen readers' table calls take them (Qt's bridge maps an index to a
// cell by that rule alone). The column headers are no children: they are
// reached through the cells and the table's header calls.
class CalendarAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CalendarAccessible(TCalendar *calendar) : QAccessibleWidget(calendar, QAccessible::Table) {}

    // Cells and headers have no QObject to bring them down with it, so the table deletes both; a
    // header id of 0 was never made.
    ~CalendarAccessible() override
    {
        dropCells();
        for (QAccessible::Id id : m_headers) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Counts the cells without a day as well: a month shown in five weeks has 35 children, which
    // keeps index and position in step.
    int childCount() const override { return Columns * rowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const QDate month = monthOf(calendar()->date());
        // Must come before the cache is read, or a cell of the old month would be handed out.
        // Dropping deletes the old cells, so a pointer got from child() must not be kept across a
        // change of month; an id is the thing to keep.
        if (month != m_month) {
            dropCells();
            m_month = month;
        }
        if (m_cells.size() <= std::size_t(index))
            m_cells.resize(std::size_t(index) + 1, 0);
        // The index splits into row and column: 17 gives row 17 / 7 = 2 and column 17 % 7 = 3, the
        // Thursday of the third week. The slot is 0 until the cell is first asked for.
        QAccessible::Id &id = m_cells[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new CalendarCellAccessible(calendar(), index / Columns, index % Columns));
        return QAccessible::accessibleInterface(id);
    }
    // Looks only among the cells made for the month shown, making and
    // dropping none: `child` may be a cell of a month no longer shown.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // After a change of month the cache still holds the old cells until child() is next
        // called, so none of them counts as a child.
        if (!child || monthOf(calendar()->date()) != m_month)
            return -1;
        // Slots may be fewer than the children, as cells are made on demand, and a slot of 0 is
        // skipped. The pointers can be compared because each id stands for one interface.
        for (std::size_t i = 0; i < m_cells.size() && int(i) < childCount(); ++i) {
            if (m_cells[i] && QAccessible::accessibleInterface(m_cells[i]) == child)
                return int(i);
        }
        return -1;
    }
    // The header of `column`, made once.
    QAccessibleInterface *columnHeader(int column) const
    {
        if (column < 0 || column >= Columns)
            return nullptr;
        // Headers are kept apart from the cells because weekday names do not depend on the month:
        // dropCells() leaves them alone, and they last as long as the table.
        QAccessible::Id &id = m_headers[std::size_t(column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new CalendarCellAccessible(calendar(), -1, column));
        return QAccessible::accessibleInterface(id);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Makes each cell up to the one hit. A point on a column header finds nothing, since
        // headers are not among the children.
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override { return calendar()->hasFocus() ? selectedCell() : nullptr; }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // The column needs its own check: row 0, column 7 would otherwise become index 7, which is
        // row 1, column 0.
        if (row < 0 || row >= rowCount() || column < 0 || column >= Columns)
            return nullptr;
        return child(Columns * row + column);
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QAccessibleInterface *cell = selectedCell();
        return cell ? QList<QAccessibleInterface *>{cell} : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < Columns ? QLocale().dayName(column + 1, QLocale::LongFormat) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Columns; }
    int rowCount() const override { return calendar()->weekCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    TCalendar *calendar() const { return static_cast<TCalendar *>(widget()); }

    QAccessibleInterface *selectedCell() const
    {
        const QDate first = monthOf(calendar()->date());
        // The 1st of the month lies in row 0 under its weekday, and the days count on from there.
        // For 17 May 2024 the 1st is a Wednesday, day 3, so the index is 3 - 1 + 17 - 1 = 18: row
        // 2, column 4, a Friday.
        const int index = first.dayOfWeek() - 1 + calendar()->date().day() - 1;
        return cellAt(index / Columns, index % Columns);
    }

    void dropCells() const
    {
        for (QAccessible::Id id : m_cells) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        // Clearing the ids along with the interfaces lets child() start again from empty slots
        // instead of looking up deleted ones.
        m_cells.clear();
    }

    // Ids by child index, 0 where no cell has been made; they belong to the month in m_month.
    // Mutable because the const child() makes cells on demand.
    mutable std::vector<QAccessible::Id> m_cells;
    mutable std::array<QAccessible::Id, Columns> m_headers{};
    // Invalid at first, so the first child() call for a valid date sets it, with no cells to drop
    // yet.
    mutable QDate m_month;
};

QList<QAccessibleInterface *> CalendarCellAccessible::columnHeaderCells() const
{
    // parent() asks Qt for the calendar's interface, which is the table that keeps the headers.
    // All cells of a column thus share one header, and if there is no such table the list is
    // empty.
    const auto *table = dynamic_cast<const CalendarAccessible *>(parent());
    QAccessibleInterface *header = table ? table->columnHeader(m_column) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

} // namespace

QAccessibleInterface *calendarAccessible(TCalendar *calendar)
{
    // Each call makes a new interface with an empty cache; the accessibility factory passes it on
    // to Qt, which keeps it for the widget.
    return new CalendarAccessible(calendar);
}

} // namespace controls
