#include "app/application.h"
#include "app/startup.h"
#include "mainwindow/pagesdlg.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Calvane v4.2"));

    const ProgramWindows windows = createProgramWindows();
    windows.PagesDlg->show();
    return application.exec();
}
