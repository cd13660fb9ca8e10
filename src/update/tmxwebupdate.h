// SPDX-License-Identifier: MIT
#pragma once

#include "update/updatepage.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

// The web-update component: asks the maker's update-information page
// whether a newer version exists, and when the user agrees shows the page,
// downloads the update into the temporary folder, checks its minisign
// signature against the key the program holds, and starts it. It reports
// through six events, raised in the order of the check, and asks its owner
// to show the page through ShowInformation.
class TmxWebUpdate : public QObject
{
    Q_OBJECT
public:
    enum class VersionFormat { vfStandard };
    enum Option { uoRunUpdate = 0x1, uoTerminate = 0x2, uoOverwrite = 0x4 };

    struct {
        QString URL;
        QString Version;
        TmxWebUpdate::VersionFormat VersionFormat = TmxWebUpdate::VersionFormat::vfStandard;
    } ProductInfo;
    update::TagNames TagInfo;
    // The information window's texts.
    struct InfoCaptions {
        QString OkButton;
        QString CancelButton;
        QString CheckForUpdate;
    } InfoCaption;
    // Shows the page the check read (its text and the address it came
    // from) with the captions above, and tells whether the person chose OK.
    // While it is unset the check ends there, as on Cancel.
    std::function<bool(const QByteArray &page, const QUrl &address, const InfoCaptions &captions)> ShowInformation;
    int Options = uoRunUpdate;
    int HTTPPort = 80;
    QString TargetFolder; // empty: the user's temporary folder
    // The maker's minisign public key (its base64 line).
    QByteArray PublicKey;

    // How long the check waits and how much it reads.
    struct {
        std::chrono::milliseconds silence{30'000}; // nothing received: no answer
        // A page or a signature at most; the update file has no such limit
        // while its bytes keep coming.
        std::chrono::milliseconds transfer{600'000};
        qint64 pageBytes = 1 << 20;
        qint64 signatureBytes = 64 << 10;
        qint64 fileBytes = qint64(512) << 20;
        int forwardings = 8;
        int redirects = 5;
    } Limits;

    explicit TmxWebUpdate(QObject *parent = nullptr);

    // The check's network side lives in a module of its own, loaded at the
    // first check: most runs never check, and the program starts without
    // the network libraries. Null when the module cannot be loaded.
    static TmxWebUpdate *load(const QString &modulePath, QObject *parent);

    // Runs one check; true when an update was downloaded, verified and
    // handed on to be started. False at once, raising nothing, while
    // another check runs.
    virtual bool CheckForUpdates() = 0;

    // Stops the update file's transfer; the check then ends as a failed
    // download, the partial file removed.
    virtual void CancelDownload() = 0;

signals:
    void OnBeforeGetInfo();
    void OnDownloadError();
    void OnNoUpdateFound();
    void OnUpdateAvailable(const QString &ActualVersion, const QString &NewVersion, bool &CanUpdate);
    void OnGetClientFileName(QString &FileName);
    void OnAfterDownload(const QString &FileName);
    // While the update file comes in: bytes written of the announced
    // length, first with none written; not raised for a release already
    // there.
    void OnDownloadProgress(qint64 received, qint64 total);
};

// The name of the function the module exports to make its component.
#define CALVANE_WEB_UPDATE_FACTORY "calvane_create_web_update"
