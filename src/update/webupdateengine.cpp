// SPDX-License-Identifier: MIT
#include "update/webupdateengine.h"

#include "update/blockhasher.h"
#include "update/contentdecoder.h"
#include "update/minisign.h"
#include "update/proxyenvironment.h"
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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// The body's length as its single Content-Length header states it (as
// sent: before any Content-Encoding is undone).
std::optional<qint64> announcedLength(const QNetworkReply &reply)
{
    // Qt joins repeated headers with ", ", which then is no number.
    const QByteArray text = reply.rawHeader("Content-Length").trimmed();
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const qint64 length = text.toLongLong();
    if (length < 1)
        return std::nullopt;
    return length;
}

// The bytes this user may still write on the file system of `fd`; 0 when
// it cannot be told.
qint64 freeSpace(int fd)
{
    struct statvfs filesystem {
    };
    if (::fstatvfs(fd, &filesystem) != 0)
        return 0;
    const unsigned long long free = static_cast<unsigned long long>(filesystem.f_bavail) * filesystem.f_frsize;
    return static_cast<qint64>(std::min<unsigned long long>(free, std::numeric_limits<qint64>::max()));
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

// Where a response redirects to, when it is an HTTP redirection.
std::optional<QUrl> redirectionOf(const QNetworkReply &reply)
{
    switch (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308: break;
    default: return std::nullopt;
    }
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

// True when no other user can change what a path in `folder` names: the
// folder and every folder above it belong to root or to this user, and
// only their owner may write to them, unless they have the sticky bit (as
// /tmp has), which keeps others from renaming or removing what is ours.
bool folderOnlyOursToChange(const QString &folder)
{
    QByteArray path = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    if (!path.startsWith('/'))
        return false;
    for (;;) {
        struct stat status {
        };
        if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return false;
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
            return false;
        if (path == "/")
            return true;
        const qsizetype slash = path.lastIndexOf('/');
        path.truncate(slash > 0 ? slash : 1);
    }
}

// A new folder of the check's own in `parent`, with a name no one can know
// beforehand, that only this user can write to; empty when `parent` is a
// folder that others could change.
QString makePrivateFolder(const QString &parent)
{
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    if (canonicalParent.isEmpty() || !folderOnlyOursToChange(canonicalParent))
        return {};
    QByteArray pattern = QFile::encodeName(QDir(canonicalParent).filePath(QStringLiteral("calvane-update-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

} // namespace

WebUpdateEngine::WebUpdateEngine(QObject *parent) : TmxWebUpdate(parent) {}

// The network is set up at the first check, not with the window: most runs
// never check, and the start stays lighter.
QNetworkAccessManager *WebUpdateEngine::network()
{
    if (!m_network) {
        // The system's proxy settings, with all_proxy, which Qt leaves out.
        // Set for the application, where Qt never sends the loopback
        // addresses and "localhost" through a proxy.
        QNetworkProxyFactory::setApplicationProxyFactory(new ProxyEnvironment);
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_network->setAutoDeleteReplies(false);
    }
    return m_network;
}

bool WebUpdateEngine::CheckForUpdates()
{
    if (m_running)
        return false;
    m_running = true;
    m_cancelled = false;
    m_httpsOnly = QUrl(ProductInfo.URL).scheme() == QLatin1String("https");
    const bool updated = runCheck();
    m_running = false;
    return updated;
}

bool WebUpdateEngine::CanVerifyUpdates() const
{
    return update::parsePublicKey(PublicKey).has_value();
}

void WebUpdateEngine::Cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

bool WebUpdateEngine::runCheck()
{
    emit OnBeforeGetInfo();

    const std::optional<Page> page = readInformationPage();
    if (m_cancelled)
        return false;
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
    // What cannot be verified is never downloaded; the owner, asked first,
    // normally says why and answers no.
    if (!CanVerifyUpdates()) {
        emit OnDownloadError();
        return false;
    }

    if (!ShowInformation || !ShowInformation(page->text, page->address, InfoCaption))
        return false;

    const QString name = bareFileName(page->values.clientFileName);
    const QUrl downloadAddress = page->address.resolved(QUrl(page->values.download));
    // The update goes into a folder of the check's own and is started from
    // there: nobody else can put another file in its place between the
    // check of its signature and its start.
    const QString folder = name.isEmpty() || page->values.download.isEmpty() || !allowedAddress(downloadAddress)
                               ? QString()
                               : makePrivateFolder(TargetFolder.isEmpty() ? QDir::tempPath() : TargetFolder);
    if (folder.isEmpty()) {
        emit OnDownloadError();
        return false;
    }
    QString path = QDir(folder).filePath(name);
    emit OnGetClientFileName(path);
    const bool downloaded = downloadAndVerify(path, downloadAddress, page->values);
    // Gone when nothing is left in it.
    ::rmdir(QFile::encodeName(folder).constData());
    if (!downloaded) {
        // Whoever cancelled knows why the check ended.
        if (!m_cancelled)
            emit OnDownloadError();
        return false;
    }

    emit OnAfterDownload(path);
    // Cancelled while its owner told of the download (the program is
    // ending): nothing is started, and nothing stays behind.
    if (m_cancelled) {
        ::unlink(QFile::encodeName(path).constData());
        ::rmdir(QFile::encodeName(folder).constData());
        return false;
    }
    if (Options & uoRunUpdate)
        startUpdate(path, page->values.runParameters);
    return true;
}

// Downloads the file to `path`, never replacing what lies there nor
// following a link, and verifies it; true when it passed. Nothing
// unverified stays behind.
bool WebUpdateEngine::downloadAndVerify(const QString &path, const QUrl &address, const update::PageValues &values)
{
    // A destination changed by the event's handler must be as safe.
    if (!folderOnlyOursToChange(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const std::optional<update::FileHash> hash = download(address, fd);
    const bool closed = ::close(fd) == 0;
    if (hash && closed && verifyDownload(path, *hash, address, values) && !m_cancelled)
        return true;
    ::unlink(nativePath.constData());
    return false;
}

// Reads the page at ProductInfo.URL, following its forwarding addresses.
std::optional<WebUpdateEngine::Page> WebUpdateEngine::readInformationPage()
{
    QSet<QUrl> read;
    Page page;
    page.address = QUrl(ProductInfo.URL);
    for (int forwardings = 0;; ++forwardings) {
        if (forwardings > Limits.forwardings || !allowedAddress(page.address) || read.contains(page.address))
            return std::nullopt;
        read.insert(page.address);
        const std::optional<QByteArray> text = fetchText(TransferKind::Page, page.address, Limits.pageBytes);
        if (!text)
            return std::nullopt;
        page.text = *text;
        page.values = update::readUpdatePage(page.text, TagInfo);
        // The values are unsigned and reach the prompts.
        if (!update::trustworthyPageValues(page.values))
            return std::nullopt;
        if (page.values.redirection.isEmpty())
            return page;
        page.address = page.address.resolved(QUrl(page.values.redirection));
    }
}

// A page or a signature: its content, whatever the status, when at least
// one byte and no more than `maxBytes` arrived.
std::optional<QByteArray> WebUpdateEngine::fetchText(TransferKind kind, const QUrl &address, qint64 maxBytes)
{
    QByteArray text;
    const Transfer result = transfer(
        kind, address, nullptr,
        [&](const QByteArray &block) {
            if (block.size() > maxBytes - text.size())
                return false;
            text += block;
            return true;
        },
        true);
    if (!result.answered || text.isEmpty())
        return std::nullopt;
    return text;
}

// Writes the file to `fd` as it arrives and hashes each block on another
// thread meanwhile, exactly as written: the hash, when the whole file came.
std::optional<update::FileHash> WebUpdateEngine::download(const QUrl &address, int fd)
{
    qint64 length = 0;
    // What the file may take of the disk once decoded.
    qint64 room = 0;
    qint64 written = 0;
    update::BlockHasher hasher(HashQueueBytes);
    const Transfer result = transfer(
        TransferKind::File, address,
        [&](const QNetworkReply &reply) {
            length = announcedLength(reply).value_or(0);
            const qint64 free = freeSpace(fd);
            // What cannot fit ends before the disk is filled. A compressed
            // body's size once decoded is not known beforehand: it may take
            // half of the free space, and the other half stays free.
            const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed();
            const bool encoded = !coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0;
            room = encoded ? free / 2 : free;
            return length > 0 && length <= room;
        },
        [&](const QByteArray &block) {
            written += block.size();
            if (written > room || !writeAll(fd, block))
                return false;
            hasher.add(block);
            return true;
        },
        false);
    if (!result.complete || result.bytes != length || length <= 0)
        return std::nullopt;
    return hasher.result();
}

// `hash`: of the file as it was written to `path`.
bool WebUpdateEngine::verifyDownload(const QString &path, const update::FileHash &hash, const QUrl &address,
                                     const update::PageValues &values)
{
    const auto key = update::parsePublicKey(PublicKey);
    if (!key)
        return false;
    QUrl signatureAddress = address;
    signatureAddress.setPath(address.path() + QStringLiteral(".minisig"));
    const std::optional<QByteArray> text = fetchText(TransferKind::Signature, signatureAddress, Limits.signatureBytes);
    if (!text)
        return false;
    const auto signature = update::parseSignature(*text);
    if (!signature)
        return false;
    // A legacy signature is over the file itself: it is read again.
    if (signature->prehashed ? !update::verifyHash(hash, *signature, *key)
                             : !update::verifyFile(path, *signature, *key))
        return false;
    // The page's values are unsigned: the signed comment must name the same
    // version, file and parameters, so an old release cannot be replayed
    // under a new number and the parameters cannot be chosen on the way.
    const auto binding = update::readReleaseBinding(signature->trustedComment);
    return binding && binding->version == values.version && binding->file == values.clientFileName
           && binding->params == values.runParameters;
}

// A check that began on https stays on it, for every request it makes.
bool WebUpdateEngine::allowedAddress(const QUrl &address) const
{
    return isWebAddress(address) && (!m_httpsOnly || address.scheme() == QLatin1String("https"));
}

WebUpdateEngine::Transfer WebUpdateEngine::transfer(TransferKind kind, const QUrl &address,
                                                    const HeaderCheck &acceptHeaders, const BlockSink &takeBlock,
                                                    bool overallLimit)
{
    if (m_cancelled)
        return {};
    qint64 total = -1;
    const HeaderCheck takeHeaders = [&](const QNetworkReply &reply) {
        if (acceptHeaders && !acceptHeaders(reply))
            return false;
        total = announcedLength(reply).value_or(-1);
        emit OnTransferProgress(0, total);
        return true;
    };
    const Progress progress = [&](qint64 received) { emit OnTransferProgress(received, total); };

    emit OnTransferStarted(kind);
    const QDeadlineTimer deadline = overallLimit ? QDeadlineTimer(Limits.transfer)
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
    // Redirections are followed here, one request each, and every address
    // they give passes the same checks as the first.
    Transfer result;
    QUrl target = address;
    for (int redirections = 0; !m_cancelled && allowedAddress(target); ++redirections) {
        const Hop hop = request(kind, target, {takeHeaders, takeBlock, progress}, deadline);
        if (!hop.redirection) {
            result = hop.transfer;
            break;
        }
        if (redirections >= Limits.redirects)
            break;
        target = target.resolved(*hop.redirection);
    }
    emit OnTransferEnded();
    return result;
}

WebUpdateEngine::Hop WebUpdateEngine::request(TransferKind kind, const QUrl &address, const Handlers &handlers,
                                              const QDeadlineTimer &deadline)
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt 6.4's HTTP/2 reads the whole response as fast as it comes, whatever
    // the read buffer's size: the file, of any size, comes over HTTP/1.1,
    // where the bounded buffer holds the socket back.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, kind != TransferKind::File);
    request.setTransferTimeout(static_cast<int>(Limits.silence.count()));

    QNetworkReply *reply = network()->get(request);
    reply->setReadBufferSize(Limits.readBuffer);
    Hop hop;
    // What the response's head says, decided once it has come.
    enum class Head { Waiting, Content, Redirection, Refused } head = Head::Waiting;
    std::optional<update::ContentDecoder> decoder;
    std::optional<qint64> expected; // the announced length
    auto readHead = [&] {
        if (head != Head::Waiting || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        hop.redirection = redirectionOf(*reply);
        if (hop.redirection) {
            head = Head::Redirection;
            return;
        }
        // A body encoded though "identity" was asked for is decoded; the
        // limits apply to what it decodes to.
        const auto coding = update::ContentDecoder::codingOf(reply->rawHeader("Content-Encoding"));
        if (!coding || !handlers.headers(*reply)) {
            head = Head::Refused;
            return;
        }
        decoder.emplace(*coding);
        expected = announcedLength(*reply);
        head = Head::Content;
    };
    qint64 bytes = 0;
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        readHead();
        if (head != Head::Content) {
            // A redirection's own content is not wanted.
            reply->abort();
            return;
        }
        const QByteArray block = reply->readAll();
        bytes += block.size();
        // Nothing past the announced length is taken.
        if ((expected && bytes > *expected) || !decoder->feed(block, handlers.content)) {
            head = Head::Refused;
            reply->abort();
            return;
        }
        handlers.progress(bytes);
    });

    // Wait in a local loop: the windows stay usable meanwhile.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    if (!deadline.isForever()) {
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
        limit.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    }
    m_reply = reply;
    if (!reply->isFinished())
        loop.exec();
    m_reply = nullptr;
    if (!reply->isFinished()) // the program is ending
        reply->abort();
    readHead();

    // Errors below 200 are transport failures (no connection, no answer, a
    // cut, a time-out or Cancel); the others stand for HTTP statuses, which
    // do not count.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && error < 200;
    if (head == Head::Content) {
        hop.transfer.answered = bytes > 0 && (!transportFailed || error == QNetworkReply::RemoteHostClosedError);
        // An encoded body is whole only with its coding's end.
        hop.transfer.complete = !transportFailed && decoder->finished();
        hop.transfer.bytes = bytes;
    }
    if (head != Head::Redirection)
        hop.redirection.reset();
    reply->disconnect();
    reply->deleteLater();
    return hop;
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
