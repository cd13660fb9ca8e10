// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class TCalendar;

namespace controls {

// The month grid as a screen reader's table: a row per week, a column per
// weekday headed by the day's name, each day a cell named with its full
// date, the shown day selected.
QAccessibleInterface *calendarAccessible(TCalendar *calendar);

} // namespace controls
