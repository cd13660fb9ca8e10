// SPDX-License-Identifier: MIT
#pragma once

#include "calendar/calendarpage.h"

#include <functional>
#include <memory>

class TPagesDlg;

// The program's windows: the main window, created hidden; it owns the photo,
// help and message windows and makes each when it is first needed.
struct ProgramWindows {
    std::unique_ptr<TPagesDlg> PagesDlg;
};

// Before the application starts: on a desktop that offers an X display
// beside Wayland (XWayland), and where no platform was chosen, the X11
// platform is taken, so that the window can be placed and kept on top; with
// no X display it falls back to Wayland. Returns what undoes it once the
// application has started, so that programs started later choose freely.
std::function<void()> preferX11WhereReachable();

// `today` tells the calendar the current date (the clock when unset).
ProgramWindows createProgramWindows(CalendarPage::TodayFunction today = {});
