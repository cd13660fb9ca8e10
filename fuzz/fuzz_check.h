// SPDX-License-Identifier: MIT
#pragma once

// Property checks shared by the fuzz targets. A failed check prints what
// failed and aborts, so libFuzzer records the input as a crash and a corpus
// replay run by CTest fails.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

// Shows bytes with non-printable characters escaped, for failure reports.
inline std::string printable(std::string_view bytes, std::size_t limit = 400)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (bytes.size() > limit)
        out += "...";
    return out;
}

// Called before a failed check aborts, e.g. to remove temporary files.
inline void (*&cleanupBeforeAbort())()
{
    static void (*cleanup)() = nullptr;
    return cleanup;
}

[[noreturn]] inline void fail(const char *file, int line, const char *condition, const std::string &detail)
{
    std::fprintf(stderr, "\n*** property failed at %s:%d: %s\n%s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    if (cleanupBeforeAbort())
        cleanupBeforeAbort()();
    std::abort();
}

} // namespace fuzzcheck

// FUZZ_CHECK(condition, detail): `detail` is a std::string built only when
// the condition fails.
#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzzcheck::fail(__FILE__, __LINE__, #condition, (detail));                                               \
    } while (false)
