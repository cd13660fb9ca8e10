#pragma once

#include "mainwindow/calendarpage.h"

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

// `today` tells the calendar the current date (the clock when unset).
ProgramWindows createProgramWindows(CalendarPage::TodayFunction today = {});
