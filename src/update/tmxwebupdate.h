// SPDX-License-Identifier: MIT
#pragma once

#include "update/updatepage.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

// The web-update component: asks the maker's update-information page
// whether a newer version exists, and when the user agrees shows the page,
// downloads the update into a folder of its own in the temporary folder,
// checks its minisign signature against the key the program holds, and
// starts it from there. It reports through six events, raised in the order
// of the check, and asks its owner to show the page through ShowInformation.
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
        // Of a page or a signature as decoded. The update file may be as
        // large as the temporary folder's file system has room for.
        qint64 pageBytes = 1 << 20;
        qint64 signatureBytes = 64 << 10;
        int forwardings = 8;
        int redirects = 5; // HTTP redirections of one transfer
        // What Qt holds of a transfer before the check has taken it: the
        // file's memory stays small whatever its size.
        qint64 readBuffer = 1 << 20;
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

    // Whether PublicKey is a key that a signature can be checked against.
    // Without one the check never downloads an update: it could never be
    // started.
    virtual bool CanVerifyUpdates() const = 0;

    // Stops the running check at once, whatever it is transferring (the
    // page, the update file or its signature): it ends quietly, without
    // the download error, leaving nothing behind and starting nothing.
    virtual void Cancel() = 0;

    // What a transfer fetches.
    enum class TransferKind { Page, File, Signature };
    Q_ENUM(TransferKind)

signals:
    void OnBeforeGetInfo();
    void OnDownloadError();
    void OnNoUpdateFound();
    void OnUpdateAvailable(const QString &ActualVersion, const QString &NewVersion, bool &CanUpdate);
    void OnGetClientFileName(QString &FileName);
    void OnAfterDownload(const QString &FileName);
    // A transfer has begun (its redirections belong to it), its bytes come
    // in (`total` is -1 while the length is not known), and it has ended,
    // whichever way. Not raised for a transfer that never starts.
    void OnTransferStarted(TmxWebUpdate::TransferKind kind);
    void OnTransferProgress(qint64 received, qint64 total);
    void OnTransferEnded();
};

// The name of the function the module exports to make its component.
#define CALVANE_WEB_UPDATE_FACTORY "calvane_create_web_update"
