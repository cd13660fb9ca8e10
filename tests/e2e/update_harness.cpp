// SPDX-License-Identifier: MIT
// The program's windows and update module as the installed program has
// them, with the update check pointed at a test's own server and key:
//
//   calvane-update-harness ADDRESS PUBLIC_KEY [AUTHORITY.pem]
//
// ADDRESS is the update-information page, PUBLIC_KEY the base64 line of a
// minisign public key, and AUTHORITY a certificate that this run alone
// trusts for https. The program itself takes all three from its build.
#include "app/application.h"
#include "app/startup.h"
#include "mainwindow/pagesdlg.h"
#include "mainwindow/updatecheck.h"
#include "update/tmxwebupdate.h"
#include "version.h"

#include <QSslConfiguration>

#include <cstdio>

int main(int argc, char *argv[])
{
    const auto undoPlatformChoice = preferX11WhereReachable();
    TApplication application(argc, argv);
    undoPlatformChoice();
    application.setTitle(QLatin1String(version::ApplicationTitle));
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: calvane-update-harness ADDRESS PUBLIC_KEY [AUTHORITY.pem]\n", stderr);
        return 2;
    }
    if (arguments.size() > 3) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!tls.addCaCertificates(arguments[3])) {
            std::fputs("calvane-update-harness: no certificate in the authority's file\n", stderr);
            return 2;
        }
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    const ProgramWindows windows = createProgramWindows();
    auto *updateCheck = windows.PagesDlg->findChild<UpdateCheck *>(QStringLiteral("UpdateCheck"));
    updateCheck->setModulePath(QStringLiteral(CALVANE_TEST_WEBUPDATE_MODULE));
    TmxWebUpdate *component = updateCheck->component();
    if (!component)
        return 1;
    component->ProductInfo.URL = arguments[1];
    component->PublicKey = arguments[2].toLatin1();
    windows.PagesDlg->show();
    return application.exec();
}
