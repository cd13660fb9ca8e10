// SPDX-License-Identifier: MIT
// Fuzz target for the version comparison update::isNewerVersion. The input
// is the current version, a line feed, then the offered version.
//
// Checked properties:
//  - irreflexive: no version is newer than itself;
//  - asymmetric: a and b are never each newer than the other;
//  - appending ".0" components to the offered version never makes it
//    newer when it was not, provided no component of the current version
//    that the zeros are compared with is negative (a component "-1" is a
//    decimal integer below 0, so "4.0" is newer than "4.-1" while "4" is
//    not);
//  - for versions of digits and dots only, the result equals an
//    independent model: components from the left as integers (empty is 0),
//    over the current version's components, an offered version that runs
//    out first being not newer.

#include "fuzz_check.h"
#include "update/updatepage.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string show(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return "\"" + fuzzcheck::printable(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
           + "\"";
}

// Components of a version made of ASCII digits and dots with at most 18
// digits a component; nothing for any other text.
std::optional<std::vector<std::uint64_t>> plainComponents(std::string_view text)
{
    std::vector<std::uint64_t> components(1, 0);
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            components.push_back(0);
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 18)
                return std::nullopt;
            components.back() = components.back() * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
            return std::nullopt;
        }
    }
    return components;
}

bool modelNewer(const std::vector<std::uint64_t> &current, const std::vector<std::uint64_t> &offered)
{
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (i >= offered.size())
            return false;
        if (offered[i] != current[i])
            return offered[i] > current[i];
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t lineFeed = input.find('\n');
    const std::string_view currentBytes = input.substr(0, lineFeed);
    const std::string_view offeredBytes = lineFeed == std::string_view::npos ? std::string_view()
                                                                             : input.substr(lineFeed + 1);
    const QString current = QString::fromUtf8(currentBytes.data(), static_cast<qsizetype>(currentBytes.size()));
    const QString offered = QString::fromUtf8(offeredBytes.data(), static_cast<qsizetype>(offeredBytes.size()));
    const auto context = [&] { return "current " + show(current) + ", offered " + show(offered); };

    FUZZ_CHECK(!update::isNewerVersion(current, current), context() + "\nthe current version is newer than itself");
    FUZZ_CHECK(!update::isNewerVersion(offered, offered), context() + "\nthe offered version is newer than itself");
    const bool newer = update::isNewerVersion(current, offered);
    const bool older = update::isNewerVersion(offered, current);
    FUZZ_CHECK(!(newer && older), context() + "\neach is newer than the other");

    if (!newer) {
        const QStringList mine = current.split(QLatin1Char('.'));
        const qsizetype offeredCount = offered.split(QLatin1Char('.')).size();
        QString padded = offered;
        for (qsizetype k = 1; k <= 4; ++k) {
            // The added zero at position offeredCount + k - 1 meets this component.
            const qsizetype at = offeredCount + k - 1;
            if (at < mine.size() && mine[at].contains(QLatin1Char('-')))
                break;
            padded += QStringLiteral(".0");
            FUZZ_CHECK(!update::isNewerVersion(current, padded),
                       context() + "\nnot newer, but " + show(padded) + " is newer");
        }
    }

    const auto plainCurrent = plainComponents(currentBytes);
    const auto plainOffered = plainComponents(offeredBytes);
    if (plainCurrent && plainOffered) {
        FUZZ_CHECK(newer == modelNewer(*plainCurrent, *plainOffered),
                   context() + "\nisNewerVersion says " + (newer ? "newer" : "not newer"));
        FUZZ_CHECK(older == modelNewer(*plainOffered, *plainCurrent),
                   context() + "\nswapped, isNewerVersion says " + (older ? "newer" : "not newer"));
    }
    return 0;
}
