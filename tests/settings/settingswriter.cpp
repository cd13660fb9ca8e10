// Writes the five settings over and over, each round with one number
// greater than the last, as Exit would write them; stops when killed.
//   settingswriter FIRST [ROUNDS]
#include "settings/reginifile.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const long first = argc > 1 ? std::atol(argv[1]) : 1;
    const long rounds = argc > 2 ? std::atol(argv[2]) : -1;
    const char *names[] = {"Decimal Number", "Left", "Top", "Center", "StayOnTop"};
    std::puts("writing");
    std::fflush(stdout);
    for (long n = first; rounds < 0 || n < first + rounds; ++n) {
        settings::TRegIniFile registry(QStringLiteral("Software\\Brantwick"));
        for (const char *name : names)
            registry.WriteInteger(QStringLiteral("Calvane"), QLatin1String(name), static_cast<std::int32_t>(n));
    }
    return 0;
}
