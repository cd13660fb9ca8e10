// SPDX-License-Identifier: MIT
#pragma once

#include "calendar/calendarpage.h"

#include <functional>
#include <memory>

class TAboutBox;
class THelpForm;
class TPagesDlg;
class Tform_Message;

// The program's four windows, created hidden in this order: the main window
// first, then the photo, help and message windows, which it owns.
struct ProgramWindows {
    std::unique_ptr<TPagesDlg> PagesDlg;
    TAboutBox *AboutBox = nullptr;
    THelpForm *HelpForm = nullptr;
    Tform_Message *form_Message = nullptr;
};

// Before the application starts: on a desktop that offers an X display
// beside Wayland (XWayland), and where no platform was chosen, the X11
// platform is taken, so that the window can be placed and kept on top; with
// no X display it falls back to Wayland. Returns what undoes it once the
// application has started, so that programs started later choose freely.
std::function<void()> preferX11WhereReachable();

// `today` tells the calendar the current date (the clock when unset).
ProgramWindows createProgramWindows(CalendarPage::TodayFunction today = {});
