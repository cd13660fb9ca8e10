// The update check: the component's settings and the handlers of its events.
#include "mainwindow/pagesdlg.h"

#include "buildsettings.h"
#include "controls/messagebox.h"
#include "update/tmxwebupdate.h"
#include "windows/form_message.h"

// Creates the update component as a child of the dialog, configures it and connects its signals to
// the handlers below. A check starts from Checkforupdates1Click and shows a message window while
// the information is fetched; the handlers for an error, no update or a found update first close
// that window and then show their own box. Two of the handlers take reference parameters:
// CanUpdate carries the user's answer back to the component, and FileName is only read. That needs
// direct calls, which the default connection gives within one thread.
void TPagesDlg::buildUpdate()
{
    mxWebUpdate1 = new TmxWebUpdate(this);
    mxWebUpdate1->setObjectName(QStringLiteral("mxWebUpdate1"));
    mxWebUpdate1->ProductInfo.URL = QStringLiteral(CALVANE_UPDATE_URL);
    mxWebUpdate1->ProductInfo.Version = QStringLiteral("4.2");
    mxWebUpdate1->ProductInfo.VersionFormat = TmxWebUpdate::VersionFormat::vfStandard;
    mxWebUpdate1->InfoCaption = {QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                 QStringLiteral("C&heck for updates in the future")};
    mxWebUpdate1->Options = TmxWebUpdate::uoRunUpdate;
    mxWebUpdate1->HTTPPort = 80;
    mxWebUpdate1->PublicKey = QByteArrayLiteral(CALVANE_UPDATE_PUBLIC_KEY);

    connect(mxWebUpdate1, &TmxWebUpdate::OnBeforeGetInfo, this, &TPagesDlg::mxWebUpdate1BeforeGetInfo);
    connect(mxWebUpdate1, &TmxWebUpdate::OnDownloadError, this, &TPagesDlg::mxWebUpdate1DownloadError);
    connect(mxWebUpdate1, &TmxWebUpdate::OnNoUpdateFound, this, &TPagesDlg::mxWebUpdate1NoUpdateFound);
    connect(mxWebUpdate1, &TmxWebUpdate::OnUpdateAvailable, this, &TPagesDlg::mxWebUpdate1UpdateAvailable);
    connect(mxWebUpdate1, &TmxWebUpdate::OnGetClientFileName, this, &TPagesDlg::mxWebUpdate1GetClientFileName);
    connect(mxWebUpdate1, &TmxWebUpdate::OnAfterDownload, this, &TPagesDlg::mxWebUpdate1AfterDownload);
}

void TPagesDlg::Checkforupdates1Click()
{
    mxWebUpdate1->CheckForUpdates();
}

void TPagesDlg::mxWebUpdate1BeforeGetInfo()
{
    // The message window is optional: without it the check goes on with nothing shown.
    if (form_Message)
        form_Message->showMessage(QStringLiteral("Checking for an update"));
}

// Hides the message window. Its focus goes back to this window at once,
// which runs the activation steps, as when any non-modal window of the
// program hands the focus back.
void TPagesDlg::closeMessageWindow()
{
    // With no visible message window there is nothing to hand back, so the focus is left alone and
    // the activation steps do not run a second time.
    if (!form_Message || !form_Message->isVisible())
        return;
    form_Message->close();
    activateWindow();
    FormActivate();
}

void TPagesDlg::mxWebUpdate1DownloadError()
{
    // The message window goes first, so that it does not stay on screen behind the box while that
    // waits for an answer.
    closeMessageWindow();
    controls::messageBox(controls::MessageKind::Error, QStringLiteral("Cannot download data from the web!"));
}

void TPagesDlg::mxWebUpdate1NoUpdateFound()
{
    closeMessageWindow();
    controls::messageBox(controls::MessageKind::Error,
                         QStringLiteral("You have the latest version, there is no update available at this time!"));
}

void TPagesDlg::mxWebUpdate1UpdateAvailable(const QString &ActualVersion, const QString &NewVersion,
                                            bool &CanUpdate)
{
    closeMessageWindow();
    // Both versions are filled in by one arg() call, so a "%2" inside the first version text would
    // not be replaced by the second.
    const QString question = QStringLiteral("You are using version %1, but version %2 is available to \r\n"
                                            "download at the author's website.\r\n"
                                            "Do you want to update your application now?")
                                 .arg(ActualVersion, NewVersion);
    // Only Yes allows the update; every other result of the box sets CanUpdate to false.
    CanUpdate = controls::messageBox(controls::MessageKind::Warning, question,
                                     QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
}

void TPagesDlg::mxWebUpdate1GetClientFileName(QString &FileName)
{
    // The name is shown but not changed, so the one the component proposed stays in force.
    controls::messageBox(controls::MessageKind::Information,
                         QStringLiteral("Update will be downloaded to %1").arg(FileName));
}

void TPagesDlg::mxWebUpdate1AfterDownload(const QString &)
{
    controls::messageBox(controls::MessageKind::Information, QStringLiteral("Update has been downloaded."));
}
