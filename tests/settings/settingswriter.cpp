// SPDX-License-Identifier: MIT
// Writes the five settings round after round, each round with one number
// greater than the last, as Exit would write them, and prints "saved" after
// every completed write. Runs until killed when ROUNDS is not given.
//   settingswriter FIRST [ROUNDS] [--section NAME] [--barrier] [--step]
//     --section NAME  write into [NAME] instead of [Calvane]
//     --barrier       print "ready", then wait for a byte on standard input
//                     before opening the key, so that two writers can be
//                     released at the same moment
//     --step          wait for a byte on standard input before each write
//   settingswriter --abandon-lock
//     take the lock beside the settings file and die holding it, as a writer
//     killed in the middle of a write does
#include "settings/reginifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Key = QStringLiteral("Software\\Brantwick");

bool waitForByte()
{
    return std::getchar() != EOF;
}

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

int abandonLock()
{
    const QString path = settings::keyFilePath(Key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock())
        return 1;
    say("locked");
    std::raise(SIGKILL);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--abandon-lock")})
        return abandonLock();

    QString section = QStringLiteral("Calvane");
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--section")); at >= 0 && at + 1 < arguments.size()) {
        section = arguments[at + 1];
        arguments.remove(at, 2);
    }
    const bool barrier = arguments.removeAll(QStringLiteral("--barrier")) > 0;
    const bool step = arguments.removeAll(QStringLiteral("--step")) > 0;
    const long first = !arguments.isEmpty() ? arguments[0].toLong() : 1;
    const long rounds = arguments.size() > 1 ? arguments[1].toLong() : -1;

    if (barrier) {
        say("ready");
        if (!waitForByte())
            return 3;
    }
    const char *names[] = {"Decimal Number", "Left", "Top", "Center", "StayOnTop"};
    try {
        for (long n = first; rounds < 0 || n < first + rounds; ++n) {
            settings::TRegIniFile registry(Key);
            for (const char *name : names) {
                if (step && !waitForByte())
                    return 0;
                registry.WriteInteger(section, QLatin1String(name), static_cast<std::int32_t>(n));
                say("saved");
            }
        }
    } catch (const settings::RegistryError &error) {
        std::fprintf(stderr, "settingswriter: %s\n", error.what());
        return 2;
    }
    return 0;
}
