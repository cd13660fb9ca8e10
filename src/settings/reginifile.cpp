// SPDX-License-Identifier: MIT
#include "settings/reginifile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// One line of the file, found in place: `text` is its text without the line
// break (raw data of the content, no copy), `begin` where it starts and
// `next` where the line after it starts. Lines are scanned one at a time
// rather than split into a list, so that a file of many short lines takes
// no more memory than its bytes.
struct Line {
    QByteArray text;
    qsizetype begin = 0;
    qsizetype next = 0;
    bool carriageReturn = false;
};

// The line starting at `at` of `content`, or nothing at its end. A last line
// without a line break counts as a line.
std::optional<Line> lineAt(const QByteArray &content, qsizetype at)
{
    if (at >= content.size())
        return std::nullopt;
    const qsizetype newline = content.indexOf('\n', at);
    const qsizetype stop = newline < 0 ? content.size() : newline;
    Line line;
    line.begin = at;
    line.next = newline < 0 ? content.size() : newline + 1;
    qsizetype textEnd = stop;
    if (textEnd > at && content[textEnd - 1] == '\r') {
        --textEnd;
        line.carriageReturn = true;
    }
    line.text = QByteArray::fromRawData(content.constData() + at, textEnd - at);
    return line;
}

QByteArray lineBreak(bool carriageReturn)
{
    return carriageReturn ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> sectionName(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

// The name of a "Name=text" line, or nothing for any other line.
std::optional<QByteArray> valueName(const QByteArray &text)
{
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return std::nullopt;
    return text.left(equals).trimmed();
}

// The header line of `section`, or nothing.
std::optional<Line> findSection(const QByteArray &content, const QString &section)
{
    for (std::optional<Line> line = lineAt(content, 0); line; line = lineAt(content, line->next)) {
        const auto name = sectionName(line->text);
        if (name && sameName(*name, section))
            return line;
    }
    return std::nullopt;
}

// Calls `visit` with each line of the section after its header, until it
// returns false or the next section's header comes.
template <typename Visit>
void forEachLineOfSection(const QByteArray &content, const Line &header, Visit visit)
{
    for (std::optional<Line> line = lineAt(content, header.next); line && !sectionName(line->text);
         line = lineAt(content, line->next)) {
        if (!visit(*line))
            return;
    }
}

std::optional<std::uint32_t> digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F')
        return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

QByteArray withoutBom(const QByteArray &content)
{
    return content.startsWith(Utf8Bom)
               ? QByteArray::fromRawData(content.constData() + Utf8Bom.size(), content.size() - Utf8Bom.size())
               : content;
}

bool hasSection(const QByteArray &content, const QString &section)
{
    return findSection(withoutBom(content), section).has_value();
}

// `content` with the value line set: replaced where the section has one,
// otherwise added to the section, which is added at the end when missing.
// Every other byte stays, except that a last line gets its line break.
QByteArray withValue(const QByteArray &original, const QString &section, const QString &name, std::int32_t value,
                     bool &sectionExisted)
{
    const bool bom = original.startsWith(Utf8Bom);
    QByteArray content = withoutBom(original);
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';

    const QByteArray valueLine = name.toUtf8() + '=' + QByteArray::number(value);
    const std::optional<Line> header = findSection(content, section);
    sectionExisted = header.has_value();
    QByteArray result = bom ? Utf8Bom : QByteArray();
    if (!header) {
        result += content + '[' + section.toUtf8() + "]\n" + valueLine + '\n';
        return result;
    }
    std::optional<Line> existing;
    // After the section's last non-empty line, so blank separators stay.
    qsizetype insertAt = header->next;
    forEachLineOfSection(content, *header, [&](const Line &line) {
        const auto lineName = valueName(line.text);
        if (lineName && sameName(*lineName, name)) {
            existing = line;
            return false;
        }
        if (!line.text.trimmed().isEmpty())
            insertAt = line.next;
        return true;
    });
    if (existing) {
        result.append(QByteArrayView(content).first(existing->begin));
        result += valueLine + lineBreak(existing->carriageReturn);
        result.append(QByteArrayView(content).sliced(existing->next));
    } else {
        result.append(QByteArrayView(content).first(insertAt));
        result += valueLine + lineBreak(header->carriageReturn);
        result.append(QByteArrayView(content).sliced(insertAt));
    }
    return result;
}

// Whether something other than a regular file is at `path` (links followed):
// a FIFO, a device or a folder. Opening a FIFO can wait for a writer and
// opening a device can mean something to it, so such a file is not opened.
bool isSomethingElse(const QByteArray &path)
{
    struct stat status {
    };
    return ::stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The content of the open file when it is a regular file of at most
// MaxKeyFileSize bytes; nothing otherwise. Reads one byte more than the
// bound at most, so a file that grows meanwhile cannot exhaust memory.
std::optional<QByteArray> readContent(int fd)
{
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MaxKeyFileSize)
        return std::nullopt;
    QByteArray content;
    content.resize(static_cast<qsizetype>(status.st_size) + 1);
    qsizetype size = 0;
    for (;;) {
        if (size == content.size()) {
            if (size > MaxKeyFileSize)
                return std::nullopt;
            content.resize(std::min(2 * size, MaxKeyFileSize + 1));
        }
        const ssize_t got = ::read(fd, content.data() + size, static_cast<std::size_t>(content.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        size += got;
    }
    content.truncate(size);
    return content;
}

// The whole file; empty when it is missing, nothing when it cannot be read
// or is no regular file of sensible size.
std::optional<QByteArray> readFile(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    if (isSomethingElse(path))
        return std::nullopt;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    std::optional<QByteArray> content = readContent(fd);
    ::close(fd);
    return content;
}

// A write holds the lock only to read and rewrite a small file, normally a
// few milliseconds; a disk busy with syncs or a loaded machine can stretch
// that to seconds. Giving up early would lose the user's settings at Exit,
// while waiting only delays it, so the wait for a holder on this machine is
// long. A holder that died on this machine is taken over at once: Qt finds
// its process gone, and an empty lock is handled below. Qt cannot check a
// holder on another machine sharing the home folder (nor one whose lock it
// cannot read) and would only count its lock stale after StaleLockAge, with
// the window frozen meanwhile; see UncheckedLockWait.
constexpr std::chrono::seconds StaleLockAge{30};
constexpr std::chrono::seconds LockWait{40};
// QLockFile's own wait first sleeps 100 ms and doubles that each time; a
// program saving in a loop could keep the lock through every retry. Short
// tries catch the gaps between its writes.
constexpr std::chrono::milliseconds LockRetry{5};
// Qt creates a lock file, flock()s it and writes its process id into it
// within microseconds. A lock file still empty after EmptyLockAge that no
// one holds a flock on was left by a program that died in between; Qt would
// wait out the whole StaleLockAge for it.
constexpr std::chrono::seconds EmptyLockAge{2};
// A lock that Qt cannot check, held this long by the same holder, is taken
// over when no one holds a flock on it: its holder, which would need only
// milliseconds, is gone. A file system that shares flocks between machines
// shows a live holder by its flock; the write then fails instead, so the
// user waits no longer than this either way.
constexpr std::chrono::seconds UncheckedLockWait{2};
// Another program of this machine may be taking the same lock over at that
// moment and hold its flock for microseconds; a flock refused for this long
// after the wait is the holder's.
constexpr std::chrono::milliseconds UncheckedLockRefusal{100};

// Which file a lock file is, to tell one holder's lock from the next one's.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// Whether the open lock file is empty and has been for EmptyLockAge.
bool emptyForLong(int fd)
{
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || status.st_size != 0)
        return false;
    const qint64 changed = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return QDateTime::currentMSecsSinceEpoch() - changed >= std::chrono::milliseconds(EmptyLockAge).count();
}

// The open lock file's identity when Qt cannot check its holder: its lines
// (process id, program name, host name, machine id, boot id) name another
// machine, judged as Qt judges it, or give no process id. Nothing for an
// empty lock, which is still being written or is handled as abandoned.
std::optional<FileId> uncheckedHolder(int fd)
{
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return std::nullopt;
    char buffer[4096];
    const ssize_t size = ::pread(fd, buffer, sizeof buffer, 0);
    if (size <= 0)
        return std::nullopt;
    const FileId id{status.st_dev, status.st_ino};
    const QList<QByteArray> lines = QByteArray(buffer, size).split('\n');
    bool ok = false;
    if (lines[0].trimmed().toLongLong(&ok) <= 0 || !ok)
        return id;
    const QByteArray host = lines.value(2).trimmed();
    bool sameMachine = host.isEmpty() || QString::fromUtf8(host) == QSysInfo::machineHostName();
    if (const QByteArray machineId = lines.value(3).trimmed(); !machineId.isEmpty()) {
        if (const QByteArray ours = QSysInfo::machineUniqueId(); !ours.isEmpty())
            sameMachine = machineId == ours;
    }
    return sameMachine ? std::nullopt : std::optional<FileId>(id);
}

std::optional<FileId> uncheckedLock(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::optional<FileId> id = uncheckedHolder(fd);
    ::close(fd);
    return id;
}

// Removes the lock file when `abandoned(fd)` holds for it before and after
// taking a flock on it. False when someone holds a flock on it, that is, a
// live holder; true otherwise, removed or not.
template <typename Abandoned>
bool removeLockIf(const QByteArray &path, Abandoned abandoned)
{
    // Opened for writing where it can be: on NFS an exclusive flock needs it.
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    bool free = true;
    // Looked at before the flock too, so that a lock being made right now is
    // left alone. While the flock is held no one else removes the file (Qt
    // flock()s a stale lock before removing it), so the name still means it.
    // Only a lock someone holds means a live holder; where flock cannot be
    // had at all, the holder is judged by the file alone.
    if (abandoned(fd)) {
        free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat opened {
        };
        struct stat named {
        };
        if (free && abandoned(fd) && ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.constData());
    }
    ::close(fd);
    return free;
}

// Whether something other than a regular file (a link included) is the lock
// file: Qt would wait for a FIFO's writer or read a device without end.
bool lockIsSomethingElse(const QByteArray &path)
{
    struct stat status {
    };
    return ::lstat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool takeLock(QLockFile &lock, const QString &lockPath)
{
    lock.setStaleLockTime(StaleLockAge);
    const QByteArray path = QFile::encodeName(lockPath);
    const QDeadlineTimer deadline(LockWait);
    // The unchecked lock waited for, and until when.
    std::optional<FileId> waitedFor;
    QDeadlineTimer uncheckedDeadline;
    QDeadlineTimer refusalDeadline;
    do {
        if (lockIsSomethingElse(path))
            return false;
        if (lock.tryLock(LockRetry))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        removeLockIf(path, emptyForLong);
        const std::optional<FileId> unchecked = uncheckedLock(path);
        if (unchecked != waitedFor) {
            waitedFor = unchecked;
            uncheckedDeadline.setRemainingTime(UncheckedLockWait);
            refusalDeadline.setRemainingTime(UncheckedLockWait + UncheckedLockRefusal);
        } else if (unchecked && uncheckedDeadline.hasExpired()
                   && !removeLockIf(path, [&](int fd) { return uncheckedHolder(fd) == unchecked; })
                   && refusalDeadline.hasExpired()) {
            return false;
        }
    } while (!deadline.hasExpired());
    return false;
}

} // namespace

std::optional<std::int32_t> readIntegerText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    // Decimal text must fit a signed 32-bit integer; hexadecimal text is
    // a 32-bit pattern ("$FFFFFFFF" is -1).
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu
                                : negative ? std::uint64_t(1) << 31
                                           : (std::uint64_t(1) << 31) - 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const auto digit = digitValue(text[i], base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + *digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    const std::uint32_t result = negative ? 0u - bits : bits;
    return static_cast<std::int32_t>(result);
}

namespace {

QString homeFolder()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return QDir::homePath();
    // Without HOME, Qt gives the root folder; the user's entry in the
    // password database names the real home.
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 16384));
    struct passwd entry {
    };
    struct passwd *found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (std::size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && found->pw_dir[0] != '\0')
        return QDir::cleanPath(QFile::decodeName(found->pw_dir));
    return QDir::homePath();
}

} // namespace

QString keyFilePath(const QString &keyPath)
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir(homeFolder()).filePath(QStringLiteral(".config"));
    QString relative = keyPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return configHome + QLatin1Char('/') + relative + QStringLiteral(".ini");
}

TRegIniFile::TRegIniFile(const QString &keyPath) : m_path(keyFilePath(keyPath))
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    const QByteArray path = QFile::encodeName(m_path);
    if (isSomethingElse(path))
        return;
    // Open-or-create in one call (O_CREAT without O_EXCL): when two programs
    // start at once on a missing file, one creates it and the other opens it.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    std::optional<QByteArray> content = readContent(fd);
    ::close(fd);
    m_open = content.has_value();
    if (m_open)
        m_content = std::move(*content);
}

std::int32_t TRegIniFile::ReadInteger(const QString &section, const QString &name, std::int32_t defaultValue) const
{
    const QByteArray content = withoutBom(m_content);
    const std::optional<Line> header = findSection(content, section);
    if (!header)
        return defaultValue;
    std::optional<std::int32_t> found;
    forEachLineOfSection(content, *header, [&](const Line &line) {
        const auto lineName = valueName(line.text);
        if (!lineName || !sameName(*lineName, name))
            return true;
        QByteArray text = line.text.mid(line.text.indexOf('=') + 1);
        // The stored text ends at its first zero byte.
        if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
            text.truncate(zero);
        found = readIntegerText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())))
                    .value_or(defaultValue);
        return false;
    });
    return found.value_or(defaultValue);
}

void TRegIniFile::WriteInteger(const QString &section, const QString &name, std::int32_t value)
{
    const auto failure = [&](bool sectionExisted) {
        return RegistryError(sectionExisted ? QStringLiteral("Failed to set data for '%1'").arg(name).toStdString()
                                            : QStringLiteral("Failed to create key %1").arg(section).toStdString());
    };
    if (!m_open)
        throw failure(hasSection(m_content, section));

    // Read, change and replace under the lock, so that a program saving at
    // the same time neither loses this line nor has its own lines lost.
    const QString lockPath = m_path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (!takeLock(lock, lockPath))
        throw failure(hasSection(m_content, section));
    const std::optional<QByteArray> current = readFile(m_path);
    if (!current)
        throw failure(hasSection(m_content, section));
    bool sectionExisted = false;
    const QByteArray newContent = withValue(*current, section, name, value, sectionExisted);
    // A file too large to be read back would lose every value at the next start.
    if (newContent.size() > MaxKeyFileSize)
        throw failure(sectionExisted);

    QSaveFile file(m_path);
    // Qt takes a short write (a full disk, a file size limit) for success;
    // the size check keeps a torn file from replacing the old one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(newContent) == newContent.size() && file.flush()
                         && file.size() == newContent.size() && file.commit();
    if (!written)
        throw failure(sectionExisted);
    m_content = newContent;
}

} // namespace settings
