// SPDX-License-Identifier: MIT
// Fuzz target for the update-information page reader and the release
// binding of a signature's trusted comment.
//
// Checked properties:
//  - every value read is at most 254 characters;
//  - the page twice in a row (page, LF, page) reads the same values, as the
//    last line of a name counts;
//  - a well-formed line appended to the page sets its value, which reads
//    back exactly (or empty, and marked overlong, when longer than 254
//    bytes), and leaves the other values as they were;
//  - values with an overlong one are never trusted;
//  - readReleaseBinding on the first line: when it gives a binding,
//    "version=V file=F" (plus " params=P" when P is not empty) reads back
//    to the same binding, and the parts put together give the line itself
//    (with " params=" and an empty P when the line has them); a line that
//    starts with "version=" and has " file=" gives a binding.

#include "fuzz_check.h"
#include "update/updatepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t MaxPageSize = 1024 * 1024;
constexpr qsizetype MaxValueLength = 254;

std::string show(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return "\"" + fuzzcheck::printable(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
           + "\"";
}

std::string showBytes(QByteArrayView bytes)
{
    return "\"" + fuzzcheck::printable(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))) + "\"";
}

std::string show(const update::PageValues &v)
{
    return "product " + show(v.product) + ", version " + show(v.version) + ", download " + show(v.download)
           + ", client file " + show(v.clientFileName) + ", parameters " + show(v.runParameters) + ", redirection "
           + show(v.redirection);
}

bool operator==(const update::PageValues &a, const update::PageValues &b)
{
    return a.product == b.product && a.version == b.version && a.download == b.download
           && a.clientFileName == b.clientFileName && a.runParameters == b.runParameters
           && a.redirection == b.redirection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > MaxPageSize)
        return 0;
    const QByteArrayView page(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto context = [&] { return "page: " + showBytes(page); };

    const update::PageValues values = update::readUpdatePage(page);
    for (const QString *value : {&values.product, &values.version, &values.download, &values.clientFileName,
                                 &values.runParameters, &values.redirection}) {
        FUZZ_CHECK(value->size() <= MaxValueLength,
                   context() + "\na value of " + std::to_string(value->size()) + " characters: " + show(*value));
    }

    QByteArray twice;
    twice.reserve(page.size() * 2 + 1);
    twice.append(page).append('\n').append(page);
    const update::PageValues again = update::readUpdatePage(twice);
    FUZZ_CHECK(again == values, context() + "\nonce: " + show(values) + "\ntwice: " + show(again));

    // A line of our own after the page: its value wins, nothing else changes.
    // The value is the page's first bytes without quotes and line feeds,
    // 254 bytes at most, or 255 to 300 bytes to be too long.
    QByteArray value;
    for (qsizetype i = 0; i < page.size() && value.size() < 300; ++i) {
        if (page[i] != '"' && page[i] != '\n')
            value.append(page[i]);
    }
    const bool tooLong = size > 0 && data[0] % 4 == 0 && value.size() > MaxValueLength;
    if (!tooLong)
        value.truncate(MaxValueLength);
    QByteArray appended(page.data(), page.size());
    appended.append("\n<META NAME=\"mxDownload\" CONTENT=\"").append(value).append("\">");
    const update::PageValues withLine = update::readUpdatePage(appended);
    update::PageValues expected = values;
    expected.download = tooLong ? QString() : QString::fromUtf8(value);
    FUZZ_CHECK(withLine == expected, context() + "\nappended value " + showBytes(value) + "\nread: " + show(withLine)
                                         + "\nexpected: " + show(expected));
    FUZZ_CHECK(!tooLong || withLine.overlong,
               context() + "\nan appended value of " + std::to_string(value.size()) + " bytes is not marked overlong");
    FUZZ_CHECK(!withLine.overlong || !update::trustworthyPageValues(withLine),
               context() + "\nvalues with an overlong one are trusted");

    // The release binding of the first line, read back from its parts.
    const qsizetype lineEnd = page.indexOf('\n');
    const QByteArrayView firstLine = lineEnd < 0 ? page : page.first(lineEnd);
    const auto binding = update::readReleaseBinding(firstLine);
    if (binding) {
        QString rebuilt = QStringLiteral("version=") + binding->version + QStringLiteral(" file=") + binding->file;
        if (!binding->params.isEmpty())
            rebuilt += QStringLiteral(" params=") + binding->params;
        const QByteArray rebuiltUtf8 = rebuilt.toUtf8();
        const auto reread = update::readReleaseBinding(rebuiltUtf8);
        FUZZ_CHECK(reread && reread->version == binding->version && reread->file == binding->file
                       && reread->params == binding->params,
                   "first line: " + showBytes(firstLine) + "\nbinding: version " + show(binding->version) + ", file "
                       + show(binding->file) + ", params " + show(binding->params) + "\nrebuilt: " + show(rebuilt)
                       + "\nreads back "
                       + (reread ? "version " + show(reread->version) + ", file " + show(reread->file) + ", params "
                                       + show(reread->params)
                                 : std::string("nothing")));
        const QString line = QString::fromUtf8(firstLine);
        FUZZ_CHECK(line == rebuilt || line == rebuilt + QStringLiteral(" params="),
                   "first line: " + showBytes(firstLine) + "\nis not its parts put together: " + show(rebuilt));
    } else {
        FUZZ_CHECK(!firstLine.startsWith("version=")
                       || !QString::fromUtf8(firstLine).contains(QStringLiteral(" file=")),
                   "first line: " + showBytes(firstLine) + "\nno binding read from a line that has one");
    }
    return 0;
}
