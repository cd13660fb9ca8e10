// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace settings {

// A failure to store a value, with the text the error box shows.
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the text of a stored integer: leading blanks, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "x" or "0x"; nothing
// may follow. Nothing for any other text or a value outside 32 bits.
std::optional<std::int32_t> readIntegerText(std::string_view text);

// The per-user file that stands in for a registry key: the key path
// "Software\Brantwick" becomes $XDG_CONFIG_HOME/Software/Brantwick.ini
// (~/.config when the variable is unset or relative; the home folder is
// $HOME, or the user's entry in the password database when HOME is unset or
// empty), a section subkey becomes an [INI section] and each value a
// "Name=text" line.
QString keyFilePath(const QString &keyPath);

// The largest key file read: 16 MiB. The program's own lines take less than
// a kilobyte; a larger file is no settings file, and reading it whole could
// exhaust memory.
inline constexpr qsizetype MaxKeyFileSize = qsizetype(16) << 20;

// The registry key opened for reading and writing integers stored as
// decimal text. Opening creates the folder and an empty file when missing
// (a file that cannot be written opens for reading); when that fails, or
// the file is no regular file (a FIFO, a device, a folder, also behind a
// link) or is larger than MaxKeyFileSize, the key stays closed: reads give
// their defaults and writes fail. Reads use the content as read at opening
// or at this object's last write. Each write re-reads the file under a lock
// file beside it (the file's name plus ".lock"), changes its one line and
// replaces the whole file atomically, so every other line survives, also
// those other programs wrote meanwhile. A write fails rather than replace
// what is no regular file of at most MaxKeyFileSize bytes, or make a file
// larger than that.
class TRegIniFile
{
public:
    explicit TRegIniFile(const QString &keyPath);

    bool isOpen() const { return m_open; }
    QString fileName() const { return m_path; }

    std::int32_t ReadInteger(const QString &section, const QString &name, std::int32_t defaultValue) const;
    // Throws RegistryError: "Failed to create key <section>" when the section
    // is missing and cannot be created, "Failed to set data for '<name>'"
    // when the value cannot be stored.
    void WriteInteger(const QString &section, const QString &name, std::int32_t value);

private:
    QString m_path;
    QByteArray m_content;
    bool m_open = false;
};

} // namespace settings
