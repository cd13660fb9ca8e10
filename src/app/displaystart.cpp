// SPDX-License-Identifier: MIT
#include "app/displaystart.h"

#include <QMutex>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Qt's own words when it gives up starting any platform.
constexpr QLatin1String NoPlatform("no Qt platform plugin could be initialized");

// What the guard holds while it is active: the message handler it took
// over, what Qt said, and the real standard error.
struct HeldBack {
    QtMessageHandler previousHandler = nullptr;
    // Qt may report from any of its threads.
    QMutex messagesMutex;
    QStringList messages;
    int realStderr = -1;
    int heldStderr = -1;
};

HeldBack &heldBack()
{
    static HeldBack held;
    return held;
}

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= std::size_t(written);
    }
}

// Signals that end the program while it starts: what was held back is
// written out first, so that the report of a crash is not lost with it.
constexpr std::array FatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, FatalSignals.size()> previousActions{};

// Writes what was held back to the real standard error and makes that the
// standard error again; only calls that are safe in a signal handler.
void replayHeldBackNow()
{
    // Once: a sanitizer's handler that a signal goes on to ends with its own call.
    static volatile std::sig_atomic_t replayed = 0;
    const HeldBack &held = heldBack();
    if (replayed || held.realStderr < 0 || ::dup2(held.realStderr, STDERR_FILENO) < 0)
        return;
    replayed = 1;
    if (::lseek(held.heldStderr, 0, SEEK_SET) != 0)
        return;
    char buffer[4096];
    ssize_t size = 0;
    while ((size = ::read(held.heldStderr, buffer, sizeof buffer)) > 0)
        writeAll(STDERR_FILENO, buffer, std::size_t(size));
}

void onFatalSignal(int signal)
{
    replayHeldBackNow();
    // The handler that was there before (the default, or a sanitizer's)
    // deals with the signal as it would have.
    for (std::size_t i = 0; i < FatalSignals.size(); ++i) {
        if (FatalSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    }
    ::raise(signal);
}

void watchFatalSignals(bool watch)
{
    for (std::size_t i = 0; i < FatalSignals.size(); ++i) {
        if (watch) {
            struct sigaction action {
            };
            action.sa_handler = onFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(FatalSignals[i], &action, &previousActions[i]);
        } else {
            ::sigaction(FatalSignals[i], &previousActions[i], nullptr);
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report ends the program without a signal.
    __sanitizer_set_death_callback(watch ? replayHeldBackNow : nullptr);
#endif
}

// Puts the real standard error back, and with `replay` writes to it what
// was held back meanwhile.
void giveBackStderr(bool replay)
{
    HeldBack &held = heldBack();
    if (held.realStderr < 0)
        return;
    watchFatalSignals(false);
    ::dup2(held.realStderr, STDERR_FILENO);
    if (replay && ::lseek(held.heldStderr, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t size = 0;
        while ((size = ::read(held.heldStderr, buffer, sizeof buffer)) > 0)
            writeAll(STDERR_FILENO, buffer, std::size_t(size));
    }
    ::close(held.heldStderr);
    ::close(held.realStderr);
    held.heldStderr = held.realStderr = -1;
}

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (const QtMessageHandler previous = heldBack().previousHandler)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    HeldBack &held = heldBack();
    {
        const QMutexLocker locker(&held.messagesMutex);
        held.messages << text;
    }
    if (type != QtFatalMsg) {
        passOn(type, context, text);
        return;
    }
    if (!text.contains(NoPlatform)) {
        // Any other fatal error is Qt's to report as it always does.
        giveBackStderr(true);
        passOn(type, context, text);
        return;
    }
    giveBackStderr(false);
    QStringList messages;
    {
        const QMutexLocker locker(&held.messagesMutex);
        messages = held.messages;
    }
    const QByteArray line = displayFailureLine(messages, qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    writeAll(STDERR_FILENO, line.constData(), std::size_t(line.size()));
    std::_Exit(1);
}

} // namespace

DisplayStartGuard::DisplayStartGuard()
{
    HeldBack &held = heldBack();
    held.messages.clear();
    // The display libraries (libwayland, libxcb) write to standard error
    // themselves; their lines are held in a file of memory.
    const int memory = ::memfd_create("calvane-start-messages", MFD_CLOEXEC);
    const int real = memory < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (real >= 0 && ::dup2(memory, STDERR_FILENO) >= 0) {
        held.realStderr = real;
        held.heldStderr = memory;
        watchFatalSignals(true);
    } else {
        if (real >= 0)
            ::close(real);
        if (memory >= 0)
            ::close(memory);
    }
    held.previousHandler = qInstallMessageHandler(onMessage);
    m_active = true;
}

DisplayStartGuard::~DisplayStartGuard()
{
    started();
}

void DisplayStartGuard::started()
{
    if (!m_active)
        return;
    m_active = false;
    HeldBack &held = heldBack();
    qInstallMessageHandler(held.previousHandler);
    held.previousHandler = nullptr;
    giveBackStderr(true);
    held.messages.clear();
}

QByteArray displayFailureLine(const QStringList &messages, const QByteArray &display, const QByteArray &waylandDisplay)
{
    // A plugin that is missing, where none was found but failed.
    static const QRegularExpression missingPlugin(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    const QString said = messages.join(QLatin1Char('\n'));
    const QRegularExpressionMatch missing = missingPlugin.match(said);
    if (missing.hasMatch() && !said.contains(QLatin1String("Could not load the Qt platform plugin"))) {
        const QString plugin = missing.captured(1);
        const QString package = plugin.startsWith(QLatin1String("wayland"))
                                    ? QStringLiteral(" (it comes with the package qt6-wayland)")
                                    : QString();
        return QStringLiteral("calvane: cannot start: Qt's platform plugin \"%1\" is not installed%2.\n")
            .arg(plugin, package)
            .toLocal8Bit();
    }
    const QByteArray howToStart
        = "Start Calvane in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland).\n";
    if (display.isEmpty() && waylandDisplay.isEmpty())
        return "calvane: cannot open a display: none is set. " + howToStart;
    const auto shown = [](const char *name, const QByteArray &value) {
        return QByteArray(name) + (value.isEmpty() ? QByteArray(" unset") : '=' + value);
    };
    return "calvane: cannot open a display (" + shown("DISPLAY", display) + ", "
           + shown("WAYLAND_DISPLAY", waylandDisplay) + "). " + howToStart;
}
