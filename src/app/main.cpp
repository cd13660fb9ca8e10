#include "app/application.h"
#include "mainwindow/pagesdlg.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Calvane v4.2"));

    TPagesDlg PagesDlg;
    PagesDlg.show();
    return application.exec();
}
