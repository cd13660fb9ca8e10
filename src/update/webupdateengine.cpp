// SPDX-License-Identifier: MIT
#include "update/webupdateengine.h"

#include "update/minisign.h"
#include "update/shellwords.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isWebAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty()
           && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

// The client-side name as a bare file name: folder and drive parts go.
// Empty for a name that is no file name at all.
QString bareFileName(const QString &clientName)
{
    QString name = clientName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        name = name.mid(2);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    return name;
}

// The file's length as its single Content-Length header states it.
std::optional<qint64> announcedLength(const QNetworkReply &reply, qint64 maxBytes)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Qt joins repeated headers with ", ", which then is no number.
    const QByteArray text = reply.rawHeader("Content-Length").trimmed();
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const qint64 length = text.toLongLong();
    if (length < 1 || length > maxBytes)
        return std::nullopt;
    return length;
}

bool writeAll(int fd, const QByteArray &block)
{
    const char *data = block.constData();
    qsizetype left = block.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// A file that runs as a program here: an ELF binary or a "#!" script.
bool isNativeProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    return start
               == QByteArray("\x7f"
                             "ELF",
                             4)
           || start.startsWith("#!");
}

} // namespace

WebUpdateEngine::WebUpdateEngine(QObject *parent) : TmxWebUpdate(parent) {}

// The network is set up at the first check, not with the window: most runs
// never check, and the start stays lighter.
QNetworkAccessManager *WebUpdateEngine::network()
{
    if (!m_network) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        m_network->setAutoDeleteReplies(false);
    }
    return m_network;
}

bool WebUpdateEngine::CheckForUpdates()
{
    if (m_running)
        return false;
    m_running = true;
    const bool updated = runCheck();
    m_running = false;
    return updated;
}

bool WebUpdateEngine::runCheck()
{
    emit OnBeforeGetInfo();

    const std::optional<Page> page = readInformationPage();
    if (!page || page->values.product.isEmpty() || page->values.version.isEmpty()) {
        emit OnDownloadError();
        return false;
    }
    if (!update::isNewerVersion(ProductInfo.Version, page->values.version)) {
        emit OnNoUpdateFound();
        return false;
    }
    bool canUpdate = true;
    emit OnUpdateAvailable(ProductInfo.Version, page->values.version, canUpdate);
    if (!canUpdate)
        return false;

    if (!ShowInformation || !ShowInformation(page->text, page->address, InfoCaption))
        return false;

    const QString name = bareFileName(page->values.clientFileName);
    const QUrl downloadAddress = page->address.resolved(QUrl(page->values.download));
    if (name.isEmpty() || page->values.download.isEmpty() || !isWebAddress(downloadAddress)) {
        emit OnDownloadError();
        return false;
    }
    const QString folder = TargetFolder.isEmpty() ? QDir::tempPath() : TargetFolder;
    QString path = QDir(folder).filePath(name);
    emit OnGetClientFileName(path);

    // Never replace what lies there, never follow a link; owner-only.
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // A release already there (an earlier check's) is used as it is if
        // it passes the same check as a download; it is never touched.
        if (errno == EEXIST && usableRelease(path, downloadAddress, page->values)) {
            emit OnAfterDownload(path);
            if (Options & uoRunUpdate)
                startUpdate(path, page->values.runParameters);
            return true;
        }
        emit OnDownloadError();
        return false;
    }
    qint64 length = 0;
    const bool downloaded = download(downloadAddress, fd, length);
    const bool closed = ::close(fd) == 0;
    if (!downloaded || !closed || !verifyDownload(path, downloadAddress, page->values)) {
        // Nothing unverified stays where it could be started.
        ::unlink(nativePath.constData());
        emit OnDownloadError();
        return false;
    }

    emit OnAfterDownload(path);
    if (Options & uoRunUpdate)
        startUpdate(path, page->values.runParameters);
    return true;
}

// A file at the destination counts as the release only when it is a
// regular file of this user's (not a link) and verifies against the
// release's signature, binding included.
bool WebUpdateEngine::usableRelease(const QString &path, const QUrl &address, const update::PageValues &values)
{
    struct stat status {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid())
        return false;
    return verifyDownload(path, address, values);
}

void WebUpdateEngine::CancelDownload()
{
    if (m_fileReply)
        m_fileReply->abort();
}

// Reads the page at ProductInfo.URL, following its forwarding addresses.
std::optional<WebUpdateEngine::Page> WebUpdateEngine::readInformationPage()
{
    QSet<QUrl> read;
    Page page;
    page.address = QUrl(ProductInfo.URL);
    for (int forwardings = 0;; ++forwardings) {
        if (forwardings > Limits.forwardings || !isWebAddress(page.address) || read.contains(page.address))
            return std::nullopt;
        read.insert(page.address);
        const std::optional<QByteArray> text = fetchText(page.address, Limits.pageBytes);
        if (!text)
            return std::nullopt;
        page.text = *text;
        page.values = update::readUpdatePage(page.text, TagInfo);
        if (page.values.redirection.isEmpty())
            return page;
        page.address = page.address.resolved(QUrl(page.values.redirection));
    }
}

// A page or a signature: its content, whatever the status, when at least
// one byte and no more than `maxBytes` arrived.
std::optional<QByteArray> WebUpdateEngine::fetchText(const QUrl &address, qint64 maxBytes)
{
    QByteArray text;
    const Transfer result = transfer(
        address, nullptr,
        [&](const QByteArray &block) {
            text += block;
            return text.size() <= maxBytes;
        },
        true);
    if (!result.answered || text.isEmpty())
        return std::nullopt;
    return text;
}

bool WebUpdateEngine::download(const QUrl &address, int fd, qint64 &length)
{
    length = 0;
    qint64 written = 0;
    const Transfer result = transfer(
        address,
        [&](const QNetworkReply &reply) {
            const auto announced = announcedLength(reply, Limits.fileBytes);
            length = announced.value_or(0);
            if (announced)
                emit OnDownloadProgress(0, length);
            return announced.has_value();
        },
        [&](const QByteArray &block) {
            written += block.size();
            if (written > length || !writeAll(fd, block))
                return false;
            emit OnDownloadProgress(written, length);
            return true;
        },
        false, &m_fileReply);
    return result.complete && written == length && length > 0;
}

bool WebUpdateEngine::verifyDownload(const QString &path, const QUrl &address, const update::PageValues &values)
{
    const auto key = update::parsePublicKey(PublicKey);
    if (!key)
        return false;
    QUrl signatureAddress = address;
    signatureAddress.setPath(address.path() + QStringLiteral(".minisig"));
    const std::optional<QByteArray> text = fetchText(signatureAddress, Limits.signatureBytes);
    if (!text)
        return false;
    const auto signature = update::parseSignature(*text);
    if (!signature || !update::verifyFile(path, *signature, *key))
        return false;
    // The page's values are unsigned: the signed comment must name the same
    // version, file and parameters, so an old release cannot be replayed
    // under a new number and the parameters cannot be chosen on the way.
    const auto binding = update::readReleaseBinding(signature->trustedComment);
    return binding && binding->version == values.version && binding->file == values.clientFileName
           && binding->params == values.runParameters;
}

WebUpdateEngine::Transfer WebUpdateEngine::transfer(const QUrl &address, const HeaderCheck &acceptHeaders,
                                                    const BlockSink &takeBlock, bool overallLimit,
                                                    QNetworkReply **running)
{
    QUrl target = address;
    if (target.scheme() == QLatin1String("http") && target.port() == -1)
        target.setPort(HTTPPort);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Setting it here also stops Qt from asking for gzip and unpacking it.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(Limits.redirects);
    request.setTransferTimeout(static_cast<int>(Limits.silence.count()));

    QNetworkReply *reply = network()->get(request);
    bool refused = false;
    bool headersSeen = false;
    qint64 bytes = 0;
    auto checkHeaders = [&] {
        if (headersSeen)
            return true;
        headersSeen = true;
        return !acceptHeaders || acceptHeaders(*reply);
    };
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (isWebAddress(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (refused)
            return;
        const QByteArray block = reply->readAll();
        bytes += block.size();
        if (!checkHeaders() || !takeBlock(block)) {
            refused = true;
            reply->abort();
        }
    });

    // Wait in a local loop: the windows stay usable meanwhile.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    if (overallLimit) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline.start(Limits.transfer);
    }
    if (running)
        *running = reply;
    if (!reply->isFinished())
        loop.exec();
    if (running)
        *running = nullptr;
    if (!reply->isFinished()) // the program is ending
        reply->abort();
    if (!refused && !checkHeaders())
        refused = true;

    // Errors below 200 are transport failures (no connection, no answer, a
    // cut or time-out); the others stand for HTTP statuses, which do not count.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && error < 200;
    Transfer result;
    result.bytes = bytes;
    result.answered = !refused && bytes > 0 && (!transportFailed || error == QNetworkReply::RemoteHostClosedError);
    result.complete = !refused && !transportFailed;
    reply->disconnect();
    reply->deleteLater();
    return result;
}

void WebUpdateEngine::startUpdate(const QString &path, const QString &parameters)
{
    if (isNativeProgram(path)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess::startDetached(path, update::splitShellWords(parameters));
    } else {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}
