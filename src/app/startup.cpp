// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "mainwindow/pagesdlg.h"

std::function<void()> preferX11WhereReachable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return [] {};
    // Qt tries the platforms of the list in turn.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    return [] { qunsetenv("QT_QPA_PLATFORM"); };
}

ProgramWindows createProgramWindows(CalendarPage::TodayFunction today)
{
    ProgramWindows windows;
    windows.PagesDlg = std::make_unique<TPagesDlg>(nullptr, std::move(today));
    return windows;
}
