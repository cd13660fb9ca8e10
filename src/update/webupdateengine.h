// SPDX-License-Identifier: MIT
#pragma once

#include "update/minisign.h"
#include "update/tmxwebupdate.h"

#include <QDeadlineTimer>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The web-update component's work: the page, the download, the signature
// check and the start, over Qt Network.
class WebUpdateEngine final : public TmxWebUpdate
{
    Q_OBJECT
public:
    explicit WebUpdateEngine(QObject *parent = nullptr);

    bool CheckForUpdates() override;
    bool CanVerifyUpdates() const override;
    void Cancel() override;

private:
    struct Page {
        QUrl address;
        QByteArray text;
        update::PageValues values;
    };
    // How one transfer ended.
    struct Transfer {
        bool answered = false; // the server's content arrived (any status)
        bool complete = false; // and the transfer ended without a transport failure
        qint64 bytes = 0; // of the content, as sent (before any encoding is undone)
    };
    // One request of a transfer: its outcome, or where it redirects to.
    struct Hop {
        Transfer transfer;
        std::optional<QUrl> redirection;
    };
    using HeaderCheck = std::function<bool(const QNetworkReply &)>;
    using BlockSink = std::function<bool(const QByteArray &)>;
    using Progress = std::function<void(qint64 received)>;
    struct Handlers {
        HeaderCheck headers; // takes the response's head; false refuses it
        BlockSink content; // takes the content, decoded, a block at a time
        Progress progress; // the bytes received so far, as sent
    };
    // What the update file's hashing may hold back while it catches up.
    static constexpr qsizetype HashQueueBytes = 8 << 20;

    bool runCheck();
    bool downloadAndVerify(const QString &path, const QUrl &address, const update::PageValues &values);
    std::optional<Page> readInformationPage();
    std::optional<QByteArray> fetchText(TransferKind kind, const QUrl &address, qint64 maxBytes);
    std::optional<update::FileHash> download(const QUrl &address, int fd);
    bool verifyDownload(const QString &path, const update::FileHash &hash, const QUrl &address,
                        const update::PageValues &values);
    // Fetches `address`, following up to Limits.redirects redirections.
    // `overallLimit`: the whole transfer is cut after Limits.transfer.
    Transfer transfer(TransferKind kind, const QUrl &address, const HeaderCheck &acceptHeaders,
                      const BlockSink &takeBlock, bool overallLimit);
    Hop request(TransferKind kind, const QUrl &address, const Handlers &handlers, const QDeadlineTimer &deadline);
    bool allowedAddress(const QUrl &address) const;
    void startUpdate(const QString &path, const QString &parameters);
    QNetworkAccessManager *network();

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr; // the request under way
    bool m_running = false;
    bool m_cancelled = false;
    bool m_httpsOnly = false; // the check began on https: it never leaves it
};
