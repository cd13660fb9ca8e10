#include "app/application.h"
#include "app/startup.h"
#include "mainwindow/pagesdlg.h"
#include "version.h"

int main(int argc, char *argv[])
{
    const auto undoPlatformChoice = preferX11WhereReachable();
    TApplication application(argc, argv);
    undoPlatformChoice();
    application.setTitle(QLatin1String(version::ApplicationTitle));

    const ProgramWindows windows = createProgramWindows();
    windows.PagesDlg->show();
    return application.exec();
}
