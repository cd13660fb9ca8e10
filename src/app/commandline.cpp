// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include "buildsettings.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

// Qt's own options that take a value, and those that do not: the
// application takes them out of the command line when it starts.
const char *const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qmljsdebugger",
                                          "style",
                                          "stylesheet",
                                          "session",
                                          "name",
                                          "title",
                                          "qwindowtitle",
                                          "icon",
                                          "qwindowicon",
                                          "geometry",
                                          "qwindowgeometry",
                                          "display",
                                          "dialogs"};
// Kept apart from the list above because a flag declared with a value would swallow the next
// argument: in "-sync --help" the request for help would become the value of sync.
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "visual"};

} // namespace

// The first case that applies decides: a parse error, a stray argument, help, then version; with
// none of them the action keeps its default, Run. So "--help extra" is refused, and "--version
// --help" shows the help.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Converts measurements between imperial, US and metric units."));
    // Qt's options are single-dash words ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // This declares --help-all as well, but the returned option stands for --help alone, so the
    // other is asked for by name below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    for (const char *name : QtOptionsWithValue) {
        // The value name makes the parser take the next argument along. Without it, the "xcb" of
        // "-platform xcb" would count as a positional argument and be refused.
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : QtFlags) {
        QCommandLineOption option{QLatin1String(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLine result;
    // Without an application object Qt does not know the program's name.
    result.usage = parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("calvane"));
    // parse() only reports, where process() would print and exit by itself. It fails on an unknown
    // option or a missing value, as when -platform comes last.
    if (!parser.parse(arguments)) {
        result.action = Action::Refuse;
        result.error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Refuse;
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = Action::ShowHelp;
    } else if (parser.isSet(version)) {
        result.action = Action::ShowVersion;
    }
    return result;
}

int answerCommandLine(const CommandLine &commandLine)
{
    switch (commandLine.action) {
    // Negative, so that it cannot be mistaken for the exit codes 0 and 2; main() then goes on to
    // start the application.
    case CommandLine::Action::Run: return -1;
    case CommandLine::Action::ShowHelp: std::fputs(qPrintable(commandLine.usage), stdout); return 0;
    case CommandLine::Action::ShowVersion: std::fputs("calvane " CALVANE_VERSION "\n", stdout); return 0;
    case CommandLine::Action::Refuse:
        // Standard error keeps the complaint out of piped output.
        std::fprintf(stderr, "calvane: %s\n%s", qPrintable(commandLine.error), qPrintable(commandLine.usage));
        return 2;
    }
    // Reached only by a value outside the enumeration, which counts as Run.
    return -1;
}
