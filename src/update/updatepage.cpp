// SPDX-License-Identifier: MIT
#include "update/updatepage.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace update {
namespace {

// Reads named values out of an update page, judges whether they may reach the prompts, compares
// dotted versions and takes a signature's trusted comment apart. The page is scanned line by line,
// with a position that quotedAfter moves past the quoted name before the content is looked for.
// Reading does not judge: the caller passes the result to trustworthyPageValues before using it.
// The functions keep no state between calls.
constexpr qsizetype MaxValueLength = 254;
constexpr qsizetype MaxTrustedLength = 200;

// The text between the double quotes that follow `from` (after an "=" and
// blanks); nothing when there is no such quoted text.
std::optional<QByteArrayView> quotedAfter(QByteArrayView line, qsizetype &from)
{
    // `from` moves only on success, to just after the closing quote: for ` = "4.3"` read from 0 it
    // ends at 8. Spaces are skipped, tabs are not.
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
    // The bound keeps the slice inside the haystack; one shorter than the needle gives -1 at once.
    for (qsizetype i = from; i + needle.size() <= haystack.size(); ++i) {
        if (haystack.sliced(i, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Characters that change how the text around them reads without being
// seen: controls, bidirectional overrides and invisible formatting.
bool misleadingCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2060 && c <= 0x2069) || c == 0x061c || c == 0xfeff;
}

bool trustworthyText(const QString &value)
{
    if (value.size() > MaxTrustedLength)
        return false;
    // Decoding to UCS-4 joins surrogate pairs, so a character beyond 0xffff is tested whole, not
    // as two halves.
    for (char32_t c : value.toUcs4()) {
        if (misleadingCharacter(c))
            return false;
    }
    return true;
}

bool isVersionText(const QString &version)
{
    // True just after a digit, so a dot needs a digit before it and the text must end in one:
    // "4.10.2" passes, while ".4", "4..3", "4." and an empty text fail.
    bool digitBefore = false;
    for (QChar c : version) {
        if (c == QLatin1Char('.') && digitBefore)
            digitBefore = false;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitBefore = true;
        else
            return false;
    }
    return digitBefore;
}

// Reads a component as a whole decimal integer, else 0.
long long componentValue(const QString &component)
{
    // An empty, non-numeric or overflowing component leaves `ok` false and so counts as 0.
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
    // Shares its index with `fields`. A later line of the same name rewrites the flag along with
    // the value, so the flag describes the line that counts.
    bool overlong[std::size(fields)] = {};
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
        // The search starts after the name's closing quote, so "CONTENT" inside the name itself is
        // not taken.
        qsizetype contentAt = indexOfCaseInsensitive(line, "CONTENT", at);
        if (contentAt < 0)
            continue;
        contentAt += 7;
        const auto value = quotedAfter(line, contentAt);
        if (!value)
            continue;
        const QString nameText = QString::fromUtf8(*name);
        // Goes on after a match, so two tags configured with the same name both get the value.
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (nameText != *fields[i].first)
                continue;
            overlong[i] = value->size() > MaxValueLength;
            *fields[i].second = overlong[i] ? QString() : QString::fromUtf8(*value);
        }
    }
    values.overlong = std::find(std::begin(overlong), std::end(overlong), true) != std::end(overlong);
    return values;
}

bool trustworthyPageValues(const PageValues &values)
{
    // An overlong value reads as empty and would pass for an absent one: an overlong redirection,
    // for instance, would make a forwarding page look like the final one.
    if (values.overlong || (!values.version.isEmpty() && !isVersionText(values.version)))
        return false;
    for (const QString *value : {&values.product, &values.version, &values.download, &values.clientFileName,
                                 &values.runParameters, &values.redirection}) {
        if (!trustworthyText(*value))
            return false;
    }
    return true;
}

bool isNewerVersion(const QString &current, const QString &offered)
{
    const QList<QString> mine = current.split(QLatin1Char('.'));
    const QList<QString> theirs = offered.split(QLatin1Char('.'));
    // The first differing component decides: "4.10" is newer than "4.2" because 10 > 2. "4.2.1" is
    // not newer than "4.2", since the loop ends after two equal components.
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
    // The first " params=" after the file key ends the file name, and a later one stays part of
    // the parameters. Without it `params` stays empty, which matches a page that gives no run
    // parameters.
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
