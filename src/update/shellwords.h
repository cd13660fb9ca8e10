// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace update {

// Splits a parameter line into words as a POSIX shell would, without any
// expansion: blanks separate words; '...' keeps its text as it stands;
// "..." keeps it too, but for \" \\ \$ \` escapes; an unquoted backslash
// takes the next character literally. An unterminated quote runs to the end.
QStringList splitShellWords(const QString &line);

} // namespace update
