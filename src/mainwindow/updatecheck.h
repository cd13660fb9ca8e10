// SPDX-License-Identifier: MIT
#pragma once

#include "update/tmxwebupdate.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class DownloadProgress;
class QWidget;
class QWindow;
class Tfrm_ShowInfoUpdate;
class Tform_Message;

// The main window's side of the update check: the web-update component
// with the program's settings, the message window while the page is
// fetched, the information window, and the outcome in message boxes.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    // `window` owns the information window and takes the focus back from
    // the message window.
    explicit UpdateCheck(QWidget *window);

    // The message window ("Checking for an update"), made at first use.
    Tform_Message *messageWindow();

    // Runs one check; does nothing while one is running.
    void run();

    // The program ends (its main window closes): a running check stops at
    // once, its windows and the box it asks in close, and the application's
    // event loop ends as soon as the check has returned. Nothing when no
    // check runs.
    void endWithProgram();

    // Whether `window` is the progress window's, which shows and hides by
    // itself while the main window stays usable.
    bool isProgressWindow(const QWindow *window) const;

    // The web-update component, its module loaded at the first call; null
    // when the module cannot be loaded.
    TmxWebUpdate *component();
    // The module's file; by default where the program's installation puts it.
    void setModulePath(const QString &path) { m_modulePath = path; }

    // How long a transfer may take before its progress is shown.
    void setProgressDelay(std::chrono::milliseconds delay) { m_progressDelay.setInterval(delay); }

signals:
    // The message window closed and the focus went back to the main
    // window, as when any non-modal window of the program hands it back.
    void messageWindowClosed();
    // The check's windows have closed and the main window is usable again:
    // at the end of a check, and while the update file comes in after the
    // notice of where it goes.
    void returnedToMainWindow();

private:
    void mxWebUpdate1BeforeGetInfo();
    void mxWebUpdate1DownloadError();
    void mxWebUpdate1NoUpdateFound();
    void mxWebUpdate1UpdateAvailable(const QString &ActualVersion, const QString &NewVersion, bool &CanUpdate);
    void mxWebUpdate1GetClientFileName(QString &FileName);
    void mxWebUpdate1AfterDownload(const QString &FileName);
    void closeMessageWindow();
    void transferStarted(TmxWebUpdate::TransferKind kind);
    void transferProgress(qint64 received, qint64 total);
    void transferEnded();

    QWidget *m_window;
    TmxWebUpdate *mxWebUpdate1 = nullptr;
    Tfrm_ShowInfoUpdate *m_infoWindow = nullptr;
    Tform_Message *form_Message = nullptr;
    DownloadProgress *m_progress = nullptr;
    QTimer m_progressDelay;
    QString m_modulePath;
    bool m_checking = false;
    bool m_ending = false; // the program ends once the check has returned
};
