#include "settings/reginifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace settings {
namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// One line of the file, without its line break; `carriageReturn` tells
// whether it ended in CR LF.
struct Line {
    QByteArray text;
    bool carriageReturn = false;
};

QList<Line> splitLines(QByteArray content)
{
    QList<Line> lines;
    if (content.isEmpty())
        return lines;
    for (QByteArray &part : content.split('\n')) {
        Line line;
        if (part.endsWith('\r')) {
            part.chop(1);
            line.carriageReturn = true;
        }
        line.text = std::move(part);
        lines.append(std::move(line));
    }
    // A file that ends with a line break leaves one empty piece behind.
    if (lines.last().text.isEmpty() && !lines.last().carriageReturn)
        lines.removeLast();
    return lines;
}

QByteArray joinLines(const QList<Line> &lines)
{
    QByteArray content;
    for (const Line &line : lines) {
        content += line.text;
        content += line.carriageReturn ? "\r\n" : "\n";
    }
    return content;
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

// Index of the header line of `section`, or -1.
qsizetype findSection(const QList<Line> &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i].text);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// Index of the first line after the section's header that is not in it.
qsizetype sectionEnd(const QList<Line> &lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && !sectionName(lines[i].text))
        ++i;
    return i;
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

QString keyFilePath(const QString &keyPath)
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    QString relative = keyPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return configHome + QLatin1Char('/') + relative + QStringLiteral(".ini");
}

TRegIniFile::TRegIniFile(const QString &keyPath) : m_path(keyFilePath(keyPath))
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return;
    QFile file(m_path);
    if (info.exists()) {
        m_open = file.open(QIODevice::ReadOnly);
        if (m_open)
            m_content = file.readAll();
    } else {
        m_open = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
}

std::int32_t TRegIniFile::ReadInteger(const QString &section, const QString &name,
                                      std::int32_t defaultValue) const
{
    QByteArray content = m_content;
    if (content.startsWith(Utf8Bom))
        content.remove(0, Utf8Bom.size());
    const QList<Line> lines = splitLines(content);
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return defaultValue;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto lineName = valueName(lines[i].text);
        if (!lineName || !sameName(*lineName, name))
            continue;
        QByteArray text = lines[i].text.mid(lines[i].text.indexOf('=') + 1);
        // The stored text ends at its first zero byte.
        if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
            text.truncate(zero);
        return readIntegerText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())))
            .value_or(defaultValue);
    }
    return defaultValue;
}

void TRegIniFile::WriteInteger(const QString &section, const QString &name, std::int32_t value)
{
    QByteArray content = m_content;
    const bool bom = content.startsWith(Utf8Bom);
    if (bom)
        content.remove(0, Utf8Bom.size());
    QList<Line> lines = splitLines(content);

    const Line valueLine{name.toUtf8() + '=' + QByteArray::number(value), false};
    qsizetype header = findSection(lines, section);
    const bool sectionExisted = header >= 0;
    if (!sectionExisted) {
        lines.append({'[' + section.toUtf8() + ']', false});
        header = lines.size() - 1;
    }
    const qsizetype end = sectionEnd(lines, header);
    bool replaced = false;
    for (qsizetype i = header + 1; i < end && !replaced; ++i) {
        const auto lineName = valueName(lines[i].text);
        if (lineName && sameName(*lineName, name)) {
            lines[i].text = valueLine.text;
            replaced = true;
        }
    }
    if (!replaced) {
        // After the section's last non-empty line, so blank separators stay.
        qsizetype at = end;
        while (at > header + 1 && lines[at - 1].text.trimmed().isEmpty())
            --at;
        lines.insert(at, {valueLine.text, lines[header].carriageReturn});
    }

    const QByteArray newContent = (bom ? Utf8Bom : QByteArray()) + joinLines(lines);
    QSaveFile file(m_path);
    // Qt takes a short write (a full disk, a file size limit) for success;
    // the size check keeps a torn file from replacing the old one.
    const bool written = m_open && file.open(QIODevice::WriteOnly)
                         && file.write(newContent) == newContent.size() && file.flush()
                         && file.size() == newContent.size() && file.commit();
    if (!written) {
        throw RegistryError(sectionExisted
                                ? QStringLiteral("Failed to set data for '%1'").arg(name).toStdString()
                                : QStringLiteral("Failed to create key %1").arg(section).toStdString());
    }
    m_content = newContent;
}

} // namespace settings
