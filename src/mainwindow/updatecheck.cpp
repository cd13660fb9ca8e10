// SPDX-License-Identifier: MIT
#include "mainwindow/updatecheck.h"

#include "buildsettings.h"
#include "controls/messagebox.h"
#include "update/tmxwebupdate.h"
#include "version.h"
#include "windows/downloadprogress.h"
#include "windows/form_message.h"
#include "windows/frm_showinfoupdate.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// Runs the check for a newer program version on behalf of the main window. run() gets the update
// component from component(), which loads and wires it once, and then stays inside CheckForUpdates
// until the check is over. Meanwhile the component's signals come back to the handlers here, which
// show and close windows or put questions to the user. The windows are made when first needed and
// kept in members for later checks. m_checking tells a nested run() that an outer one is still
// waiting.
UpdateCheck::UpdateCheck(QWidget *window)
    : QObject(window), m_window(window),
      m_modulePath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(CALVANE_WEBUPDATE_MODULE))
{
    setObjectName(QStringLiteral("UpdateCheck"));
    // Fires once for each start. With the 500 ms set here, a transfer that ends after 300 ms stops
    // the timer first, and this handler does not show the progress window for it.
    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(std::chrono::milliseconds(500));
    connect(&m_progressDelay, &QTimer::timeout, this, [this] {
        if (m_progress)
            m_progress->show();
    });
}

TmxWebUpdate *UpdateCheck::component()
{
    // Reusing the component also keeps the connections below single; connecting again would run
    // each handler twice per signal.
    if (mxWebUpdate1)
        return mxWebUpdate1;
    mxWebUpdate1 = TmxWebUpdate::load(m_modulePath, this);
    // A failed load is not remembered, so the next call tries again with the module path set by
    // then. After a successful load, a new path has no effect.
    if (!mxWebUpdate1)
        return nullptr;
    mxWebUpdate1->setObjectName(QStringLiteral("mxWebUpdate1"));
    mxWebUpdate1->ProductInfo.URL = QStringLiteral(CALVANE_UPDATE_URL);
    mxWebUpdate1->ProductInfo.Version = QLatin1String(version::UpdateCheckVersion);
    mxWebUpdate1->ProductInfo.VersionFormat = TmxWebUpdate::VersionFormat::vfStandard;
    mxWebUpdate1->InfoCaption = {QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                 QStringLiteral("C&heck for updates in the future")};
    mxWebUpdate1->Options = TmxWebUpdate::uoRunUpdate;
    mxWebUpdate1->HTTPPort = 80;
    mxWebUpdate1->PublicKey = QByteArrayLiteral(CALVANE_UPDATE_PUBLIC_KEY);
    // The information window is made at the first check that reaches it.
    mxWebUpdate1->ShowInformation = [this](const QByteArray &page, const QUrl &address,
                                           const TmxWebUpdate::InfoCaptions &captions) {
        if (!m_infoWindow)
            m_infoWindow = new Tfrm_ShowInfoUpdate(m_window);
        return m_infoWindow->showPage(page, address, captions);
    };

    connect(mxWebUpdate1, &TmxWebUpdate::OnBeforeGetInfo, this, &UpdateCheck::mxWebUpdate1BeforeGetInfo);
    connect(mxWebUpdate1, &TmxWebUpdate::OnDownloadError, this, &UpdateCheck::mxWebUpdate1DownloadError);
    connect(mxWebUpdate1, &TmxWebUpdate::OnNoUpdateFound, this, &UpdateCheck::mxWebUpdate1NoUpdateFound);
    // The handler answers through a bool reference, so it must run as a direct call in the
    // component's thread; a queued connection could not carry the answer back.
    connect(mxWebUpdate1, &TmxWebUpdate::OnUpdateAvailable, this, &UpdateCheck::mxWebUpdate1UpdateAvailable);
    connect(mxWebUpdate1, &TmxWebUpdate::OnGetClientFileName, this, &UpdateCheck::mxWebUpdate1GetClientFileName);
    connect(mxWebUpdate1, &TmxWebUpdate::OnAfterDownload, this, &UpdateCheck::mxWebUpdate1AfterDownload);

    // A transfer that takes a while shows its progress, with a way out.
    connect(mxWebUpdate1, &TmxWebUpdate::OnTransferStarted, this, &UpdateCheck::transferStarted);
    connect(mxWebUpdate1, &TmxWebUpdate::OnTransferProgress, this, &UpdateCheck::transferProgress);
    connect(mxWebUpdate1, &TmxWebUpdate::OnTransferEnded, this, &UpdateCheck::transferEnded);
    return mxWebUpdate1;
}

void UpdateCheck::transferStarted(TmxWebUpdate::TransferKind kind)
{
    // One window serves all transfers. Connecting its cancel signal only at creation keeps one
    // press from calling Cancel several times.
    if (!m_progress) {
        m_progress = new DownloadProgress(m_window);
        connect(m_progress, &DownloadProgress::cancelled, mxWebUpdate1, &TmxWebUpdate::Cancel);
    }
    switch (kind) {
    case TmxWebUpdate::TransferKind::Page: m_progress->start(QStringLiteral("Reading the update information")); break;
    case TmxWebUpdate::TransferKind::File: m_progress->start(QStringLiteral("Downloading the update")); break;
    case TmxWebUpdate::TransferKind::Signature:
        m_progress->start(QStringLiteral("Downloading the update's signature"));
        break;
    }
    // Starting a timer that still runs begins its countdown anew, so each transfer gets the full
    // delay.
    m_progressDelay.start();
}

void UpdateCheck::transferProgress(qint64 received, qint64 total)
{
    if (m_progress)
        m_progress->setProgress(received, total);
}

void UpdateCheck::transferEnded()
{
    // Stopped before hiding, as a timeout still pending would bring the window up after the
    // transfer's end. run() also calls this when no transfer took place, hence the null check.
    m_progressDelay.stop();
    if (m_progress)
        m_progress->hide();
}

void UpdateCheck::run()
{
    // Without its module the check cannot reach the web.
    TmxWebUpdate *check = component();
    if (!check) {
        mxWebUpdate1DownloadError();
        emit returnedToMainWindow();
        return;
    }
    // A second check chosen while one runs is ignored by the component, and
    // leaves the running one's windows alone.
    if (m_checking) {
        check->CheckForUpdates();
        return;
    }
    m_checking = true;
    check->CheckForUpdates();
    m_checking = false;
    // A cancelled check ends without an event: its windows close here.
    transferEnded();
    closeMessageWindow();
    if (m_ending) {
        m_ending = false;
        // The main window closed during the check. The event loops the
        // check ran in are gone now, and with them any chance that the
        // quit of the last window closing was dropped by one of them.
        QCoreApplication::quit();
        return;
    }
    emit returnedToMainWindow();
}

void UpdateCheck::endWithProgram()
{
    if (!m_checking || m_ending)
        return;
    m_ending = true;
    mxWebUpdate1->Cancel();
    transferEnded();
    if (form_Message)
        form_Message->hide();
    // The question, notice or information window on screen, and any other
    // modal window opened above the check, closes as with Esc: the check
    // goes no further, and its event loops return.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        QPointer<QWidget> modal(widget);
        modal->close();
        if (modal && modal->isVisible())
            modal->hide();
    }
}

bool UpdateCheck::isProgressWindow(const QWindow *window) const
{
    return m_progress && window && m_progress->windowHandle() == window;
}

Tform_Message *UpdateCheck::messageWindow()
{
    if (!form_Message)
        form_Message = new Tform_Message(m_window);
    return form_Message;
}

void UpdateCheck::mxWebUpdate1BeforeGetInfo()
{
    messageWindow()->showMessage(QStringLiteral("Checking for an update"));
}

// Hides the message window; its focus goes back to the main window at once.
void UpdateCheck::closeMessageWindow()
{
    // Several handlers and the end of run() call this; only a call that finds the window visible
    // moves the focus and emits the signal.
    if (!form_Message || !form_Message->isVisible())
        return;
    form_Message->close();
    m_window->activateWindow();
    emit messageWindowClosed();
}

void UpdateCheck::mxWebUpdate1DownloadError()
{
    // Closed before the box opens, so that "Checking for an update" does not stay on screen while
    // the box waits for an answer.
    closeMessageWindow();
    controls::messageBox(controls::MessageKind::Error, QStringLiteral("Cannot download data from the web!"));
}

void UpdateCheck::mxWebUpdate1NoUpdateFound()
{
    closeMessageWindow();
    controls::messageBox(controls::MessageKind::Error,
                         QStringLiteral("You have the latest version, there is no update available at this time!"));
}

void UpdateCheck::mxWebUpdate1UpdateAvailable(const QString &ActualVersion, const QString &NewVersion, bool &CanUpdate)
{
    closeMessageWindow();
    const QString question = QStringLiteral("You are using version %1, but version %2 is available to \r\n"
                                            "download at the author's website.\r\n"
                                            "Do you want to update your application now?")
                                 .arg(ActualVersion, NewVersion);
    CanUpdate = controls::messageBox(controls::MessageKind::Warning, question, QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
    // A copy built without the maker's key (a distribution's package, a
    // build of one's own) could never verify the update: nothing is
    // downloaded, and the person learns where updates come from instead.
    if (CanUpdate && !mxWebUpdate1->CanVerifyUpdates()) {
        controls::messageBox(controls::MessageKind::Information,
                             QStringLiteral("This copy of Calvane has no update key, so it cannot check that an "
                                            "update comes from its maker. Update it with your package manager or "
                                            "from %1.")
                                 .arg(QLatin1String(CALVANE_WEB_SITE)));
        CanUpdate = false;
    }
}

void UpdateCheck::mxWebUpdate1GetClientFileName(QString &FileName)
{
    controls::messageBox(controls::MessageKind::Information,
                         QStringLiteral("Update will be downloaded to %1").arg(FileName));
    emit returnedToMainWindow();
}

void UpdateCheck::mxWebUpdate1AfterDownload(const QString &)
{
    controls::messageBox(controls::MessageKind::Information, QStringLiteral("Update has been downloaded."));
}
