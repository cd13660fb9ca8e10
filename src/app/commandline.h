// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program. It takes no arguments of its
// own beyond --help and --version; Qt's own options (-platform, -style,
// ...) are let through for the application to take.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    Action action = Action::Run;
    // For Refuse: the one-line complaint.
    QString error;
    // The usage text, for --help and after a complaint; for --help-all it
    // also explains Qt's own options.
    QString usage;

    static CommandLine parse(const QStringList &arguments);
};

// Carries out --help, --version or a refusal on the standard streams.
// Returns the exit code (1 when the answer could not be written), or -1
// when the program is to run.
int answerCommandLine(const CommandLine &commandLine);
