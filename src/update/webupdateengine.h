// SPDX-License-Identifier: MIT
#pragma once

#include "update/tmxwebupdate.h"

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
    void CancelDownload() override;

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
        qint64 bytes = 0;
    };
    using HeaderCheck = std::function<bool(const QNetworkReply &)>;
    using BlockSink = std::function<bool(const QByteArray &)>;

    bool runCheck();
    bool usableRelease(const QString &path, const QUrl &address, const update::PageValues &values);
    std::optional<Page> readInformationPage();
    std::optional<QByteArray> fetchText(const QUrl &address, qint64 maxBytes);
    bool download(const QUrl &address, int fd, qint64 &length);
    bool verifyDownload(const QString &path, const QUrl &address, const update::PageValues &values);
    // `overallLimit`: cut after Limits.transfer; `running` names the reply
    // while it runs.
    Transfer transfer(const QUrl &address, const HeaderCheck &acceptHeaders, const BlockSink &takeBlock,
                      bool overallLimit, QNetworkReply **running = nullptr);
    void startUpdate(const QString &path, const QString &parameters);
    QNetworkAccessManager *network();

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_fileReply = nullptr; // the update file's transfer, while it runs
    bool m_running = false;
};
