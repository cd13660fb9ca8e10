// SPDX-License-Identifier: MIT
#include "update/updatepage.h"

#include <QList>

namespace update {
namespace {

constexpr qsizetype MaxValueLength = 254;

// The text between the double quotes that follow `from` (after an "=" and
// blanks); nothing when there is no such quoted text.
std::optional<QByteArrayView> quotedAfter(QByteArrayView line, qsizetype &from)
{
    qsizetype i = from;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i >= line.size() || line[i] != '=')
        return std::nullopt;
    ++i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    const qsizetype start = i + 1;
    const qsizetype end = line.indexOf('"', start);
    if (end < 0)
        return std::nullopt;
    from = end + 1;
    return line.sliced(start, end - start);
}

qsizetype indexOfCaseInsensitive(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    for (qsizetype i = from; i + needle.size() <= haystack.size(); ++i) {
        if (haystack.sliced(i, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString valueText(QByteArrayView value)
{
    if (value.size() > MaxValueLength)
        return {};
    return QString::fromUtf8(value);
}

// Reads a component as a whole decimal integer, else 0.
long long componentValue(const QString &component)
{
    bool ok = false;
    const long long value = component.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

PageValues readUpdatePage(QByteArrayView page, const TagNames &tags)
{
    PageValues values;
    const std::pair<const QString *, QString *> fields[] = {
        {&tags.ProductName, &values.product},         {&tags.Version, &values.version},
        {&tags.Download, &values.download},           {&tags.ClientFileName, &values.clientFileName},
        {&tags.RunParameters, &values.runParameters}, {&tags.Redirection, &values.redirection},
    };
    qsizetype lineStart = 0;
    while (lineStart < page.size()) {
        qsizetype lineEnd = page.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = page.size();
        const QByteArrayView line = page.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        qsizetype at = line.indexOf(QByteArrayView("META NAME"));
        if (at < 0)
            continue;
        at += 9;
        const auto name = quotedAfter(line, at);
        if (!name || name->size() > MaxValueLength)
            continue;
        qsizetype contentAt = indexOfCaseInsensitive(line, "CONTENT", at);
        if (contentAt < 0)
            continue;
        contentAt += 7;
        const auto value = quotedAfter(line, contentAt);
        if (!value)
            continue;
        const QString nameText = QString::fromUtf8(*name);
        for (const auto &[tag, field] : fields) {
            if (nameText == *tag)
                *field = valueText(*value);
        }
    }
    return values;
}

bool isNewerVersion(const QString &current, const QString &offered)
{
    const QList<QString> mine = current.split(QLatin1Char('.'));
    const QList<QString> theirs = offered.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (i >= theirs.size())
            return false;
        const long long a = componentValue(mine[i]);
        const long long b = componentValue(theirs[i]);
        if (b != a)
            return b > a;
    }
    return false;
}

std::optional<ReleaseBinding> readReleaseBinding(QByteArrayView trustedComment)
{
    const QString text = QString::fromUtf8(trustedComment);
    const QString versionKey = QStringLiteral("version=");
    const QString fileKey = QStringLiteral(" file=");
    const QString paramsKey = QStringLiteral(" params=");
    if (!text.startsWith(versionKey))
        return std::nullopt;
    const qsizetype fileAt = text.indexOf(fileKey, versionKey.size());
    if (fileAt < 0)
        return std::nullopt;
    ReleaseBinding binding;
    binding.version = text.mid(versionKey.size(), fileAt - versionKey.size());
    const qsizetype fileStart = fileAt + fileKey.size();
    const qsizetype paramsAt = text.indexOf(paramsKey, fileStart);
    if (paramsAt < 0) {
        binding.file = text.mid(fileStart);
    } else {
        binding.file = text.mid(fileStart, paramsAt - fileStart);
        binding.params = text.mid(paramsAt + paramsKey.size());
    }
    return binding;
}

} // namespace update
