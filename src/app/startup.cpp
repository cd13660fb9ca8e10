// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "mainwindow/pagesdlg.h"
#include "windows/aboutbox.h"
#include "windows/form_message.h"
#include "windows/helpform.h"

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
    windows.AboutBox = new TAboutBox(windows.PagesDlg.get());
    windows.HelpForm = new THelpForm(windows.PagesDlg.get());
    windows.form_Message = new Tform_Message(windows.PagesDlg.get());
    windows.PagesDlg->setSecondaryWindows(windows.AboutBox, windows.HelpForm, windows.form_Message);
    return windows;
}
