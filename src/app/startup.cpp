#include "app/startup.h"

#include "mainwindow/pagesdlg.h"
#include "windows/aboutbox.h"
#include "windows/form_message.h"
#include "windows/helpform.h"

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
