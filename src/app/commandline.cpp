// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include "buildsettings.h"

#include <QCommandLineParser>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Qt's own options, which the application takes out of the command line
// when it starts: those that take a value (with its name), then the flags.
struct QtOption {
    const char *name;
    // Null in the flags table, whose loop never reads it. A non-empty value name is what makes
    // QCommandLineParser expect a value after the option.
    const char *valueName;
    const char *description;
};
// An option that takes a value has to stand in this table: for "-platform xcb" the parser then
// consumes "xcb" as the value. Listed as a flag, it would leave "xcb" behind as a positional
// argument, which parse() refuses.
const QtOption QtOptions[] = {
    {"platform", "platformName[:options]", "The window system plugin to use (xcb, wayland, offscreen, ...)."},
    {"platformpluginpath", "path", "Where to look for window system plugins."},
    {"platformtheme", "platformTheme", "The platform theme to use."},
    {"plugin", "plugin", "An additional plugin to load; may be given more than once."},
    {"qmljsdebugger", "value", "Activates the QML/JS debugger (not used by this program)."},
    {"style", "style", "The widget style (Fusion, ...)."},
    {"stylesheet", "stylesheet", "A style sheet file to apply."},
    {"session", "session", "Restores the application from an earlier session."},
    {"name", "name", "The application name the window system sees."},
    {"title", "title", "The caption of the first window."},
    {"qwindowtitle", "title", "The caption of the first window."},
    {"icon", "icon", "The default window icon."},
    {"qwindowicon", "icon", "The default window icon."},
    {"geometry", "geometry", "The first window's geometry, in X11's syntax."},
    {"qwindowgeometry", "geometry", "The first window's geometry, in X11's syntax."},
    {"display", "display", "The X display to use (hostname:screen_number)."},
    {"dialogs", "value", "Native dialogs (Windows only)."},
};
const QtOption QtFlags[] = {
    {"reverse", nullptr, "Lays out the windows from right to left."},
    {"widgetcount", nullptr, "Prints at the end how many widgets were left undestroyed."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grabs them even where a debugger implies -nograb (X11)."},
    {"sync", nullptr, "Talks to the X server synchronously, for debugging (X11)."},
    {"visual", nullptr, "Forces a TrueColor visual on an 8-bit display (X11)."},
};

// The parser of the program's options; Qt's own are taken too, and
// explained only where `explainQtOptions` (for --help-all).
void addOptions(QCommandLineParser &parser, bool explainQtOptions)
{
    parser.setApplicationDescription(QStringLiteral("Converts measurements between imperial, US and metric units."));
    // Qt's options are single-dash words ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Defines --help-all along with -h and --help, so parse() can ask for it although it is not
    // added by name here.
    parser.addHelpOption();
    parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information.")});
    for (const QtOption &qt : QtOptions) {
        QCommandLineOption option(QLatin1String(qt.name), QLatin1String(qt.description), QLatin1String(qt.valueName));
        // Hidden options are still parsed; they are only left out of the help text. The flag must
        // be set before addOption(), which stores a copy.
        if (!explainQtOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QtOption &qt : QtFlags) {
        QCommandLineOption option(QLatin1String(qt.name), QLatin1String(qt.description));
        if (!explainQtOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Builds a parser of its own because whether Qt's options are hidden is settled when they are
// added, so the short and the full text need separate parsers.
QString helpText(bool explainQtOptions)
{
    QCommandLineParser parser;
    addOptions(parser, explainQtOptions);
    // Without an application object Qt does not know the program's name.
    return parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("calvane"));
}

// Writes `text` to `stream` and makes sure it got there.
bool writeAll(const QByteArray &text, std::FILE *stream)
{
    // The flush matters: a short text fits in the stream's buffer, so fputs can succeed on a full
    // disk and the error shows only when the buffer is written out. The text must hold no zero
    // byte, as fputs stops there.
    return std::fputs(text.constData(), stream) >= 0 && std::fflush(stream) == 0 && !std::ferror(stream);
}

} // namespace

// The first match wins, and mistakes come before requests: "--help foo" is refused, while "--help
// --version" shows the help. With none of them the action stays Run. The first element of
// `arguments` must be the program's name, which the parser skips.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser, false);

    CommandLine result;
    // Set before the outcome is known, as both a refusal and --help print it; only --help-all
    // replaces it.
    result.usage = helpText(false);
    // Unlike process(), parse() neither prints nor exits; it returns false for an unknown option
    // or a missing value, leaving the answer to answerCommandLine().
    if (!parser.parse(arguments)) {
        result.action = Action::Refuse;
        result.error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Refuse;
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        result.action = Action::ShowHelp;
        result.usage = helpText(true);
    } else if (parser.isSet(QStringLiteral("help"))) {
        result.action = Action::ShowHelp;
    } else if (parser.isSet(QStringLiteral("version"))) {
        result.action = Action::ShowVersion;
    }
    return result;
}

// Any result from 0 up ends main() before the application is created, so -1 must stay the only
// value that means "go on".
int answerCommandLine(const CommandLine &commandLine)
{
    QByteArray answer;
    switch (commandLine.action) {
    case CommandLine::Action::Run: return -1;
    case CommandLine::Action::ShowHelp: answer = commandLine.usage.toLocal8Bit(); break;
    // The literals are joined at compile time, so CALVANE_VERSION has to be a string literal.
    case CommandLine::Action::ShowVersion: answer = QByteArrayLiteral("calvane " CALVANE_VERSION "\n"); break;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "calvane: %s\n%s", qPrintable(commandLine.error), qPrintable(commandLine.usage));
        // Differs from the 1 of a failed write, so a script can tell wrong usage from lost output.
        return 2;
    }
    // An answer that could not be written (a full disk, say) is
    // a failure, as for any command-line tool.
    if (!writeAll(answer, stdout)) {
        std::fprintf(stderr, "calvane: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
