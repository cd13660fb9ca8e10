#include "controls/tcalendar.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QTextCharFormat>

TCalendar::TCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    if (auto *view = findChild<QAbstractItemView *>()) {
        m_grid = view->viewport();
        m_grid->installEventFilter(this);
    }
    showMonthOf(QDate::currentDate());
    connect(this, &QCalendarWidget::selectionChanged, this, &TCalendar::changed);
}

// Every day of the shown month can be picked, none of the others.
void TCalendar::showMonthOf(QDate date)
{
    const QSignalBlocker blocker(this);
    const QDate first(date.year(), date.month(), 1);
    setDateRange(first, first.addDays(first.daysInMonth() - 1));
    setSelectedDate(date);
    setCurrentPage(date.year(), date.month());
}

void TCalendar::setDate(QDate date)
{
    showMonthOf(date);
    emit changed();
}

void TCalendar::prevMonth()
{
    setDate(selectedDate().addMonths(-1));
}

void TCalendar::nextMonth()
{
    setDate(selectedDate().addMonths(1));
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
    const QDate shown = selectedDate();
    if (shown.month() == 2 && shown.day() == 29)
        setDate(QDate(shown.year(), 2, 28));
    setDate(selectedDate().addYears(years));
}

void TCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    if (date < minimumDate() || date > maximumDate()) {
        painter->fillRect(rect, palette().brush(QPalette::Base));
        return;
    }
    QCalendarWidget::paintCell(painter, rect, date);
}

bool TCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::MouseButtonPress)
            emit pressed();
        // The wheel would page to other months; the grid keeps its month.
        if (event->type() == QEvent::Wheel)
            return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}
