// SPDX-License-Identifier: MIT
// Starts a program and times it until the X server maps its first top-level
// window, then samples the program's peak resident memory and ends it.
//
//   startup_mapwait [-s SETTLE_MS] [-t TIMEOUT_S] [-H] [--] PROGRAM [ARGS...]
//
// Prints one line on standard output:
//   startup_us=N vmhwm_kib=N vmrss_kib=N pid=N window=0xN
// startup_us runs from just before the exec to the MapNotify event of the
// first window mapped as a child of the root window (no sleeping in between:
// the wait is on the X connection). A window whose _NET_WM_PID names some
// process other than the program or one of its descendants is passed over. vmhwm_kib is VmHWM from /proc/PID/status,
// read SETTLE_MS (default 300) after the map. With -H the program is kept
// running after that line until this process gets SIGTERM or SIGINT (or the
// program exits), so that its idle behaviour can be observed.
// The program is then sent SIGTERM (SIGKILL if it is still there after 5 s);
// so it is too when this process gets SIGTERM or SIGINT at any point.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
    stopRequested = 1;
}

long long microseconds(const timespec &t)
{
    return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

timespec monotonicNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

void usage()
{
    std::fprintf(stderr, "usage: startup_mapwait [-s SETTLE_MS] [-t TIMEOUT_S] [-H] [--] PROGRAM [ARGS...]\n");
}

// Reads exactly size bytes unless the writer closes first; returns the count read.
size_t readFully(int fd, void *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, static_cast<char *>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// A pollable descriptor that becomes readable when the process exits, or -1.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool childGone(pid_t pid, bool &reaped)
{
    if (reaped)
        return true;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
        reaped = true;
        return true;
    }
    return false;
}

// Waits up to timeoutMs for the child to exit; true once it has been reaped.
bool waitChild(pid_t pid, int pidfd, int timeoutMs, bool &reaped)
{
    const long long deadline = microseconds(monotonicNow()) + timeoutMs * 1000LL;
    while (!childGone(pid, reaped)) {
        const long long left = deadline - microseconds(monotonicNow());
        if (left <= 0)
            return false;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left / 1000) + 1);
        } else {
            const timespec step{0, 10 * 1000 * 1000};
            nanosleep(&step, nullptr);
        }
    }
    return true;
}

void endChild(pid_t pid, int pidfd, bool &reaped)
{
    if (childGone(pid, reaped))
        return;
    kill(pid, SIGTERM);
    if (!waitChild(pid, pidfd, 5000, reaped)) {
        std::fprintf(stderr, "startup_mapwait: pid %d ignored SIGTERM, sending SIGKILL\n", static_cast<int>(pid));
        kill(pid, SIGKILL);
        waitChild(pid, pidfd, 5000, reaped);
    }
}

// The value in KiB of one "Name:   N kB" line of /proc/PID/status, or -1.
long statusKiB(const char *text, const char *name)
{
    const size_t nameLength = std::strlen(name);
    for (const char *line = text; line && *line;) {
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':')
            return std::strtol(line + nameLength + 1, nullptr, 10);
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return -1;
}

// The window's _NET_WM_PID, or 0 when it has none or is already gone.
unsigned windowPid(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    if (pidAtom == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    unsigned pid = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&pid, xcb_get_property_value(reply), sizeof pid);
    std::free(reply);
    return pid;
}

// Whether process `process` is `ancestor` or one of its descendants, so that
// a program started through a wrapper (strace, valgrind) is still recognised.
bool isOrDescendsFrom(pid_t process, pid_t ancestor)
{
    for (int depth = 0; depth < 64 && process > 1; ++depth) {
        if (process == ancestor)
            return true;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(process));
        char text[1024] = {};
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        readFully(fd, text, sizeof text - 1);
        close(fd);
        // "pid (comm) state ppid ...": comm may hold spaces, so look after the last ')'.
        const char *afterName = std::strrchr(text, ')');
        int parent = 0;
        if (!afterName || std::sscanf(afterName + 1, " %*c %d", &parent) != 1)
            return false;
        process = parent;
    }
    return false;
}

// The X server resets when its last client leaves (the run before this
// one) and drops a connection made at that moment; nothing has been
// started yet, so a few more tries measure nothing differently.
xcb_connection_t *connectToServer(int *screenNumber)
{
    xcb_connection_t *connection = xcb_connect(nullptr, screenNumber);
    for (int attempt = 1; attempt < 5 && xcb_connection_has_error(connection); ++attempt) {
        xcb_disconnect(connection);
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
        connection = xcb_connect(nullptr, screenNumber);
    }
    return connection;
}

} // namespace

int main(int argc, char *argv[])
{
    long settleMs = 300;
    long timeoutS = 30;
    bool hold = false;
    int opt;
    while ((opt = getopt(argc, argv, "+s:t:H")) != -1) {
        switch (opt) {
        case 's': settleMs = std::strtol(optarg, nullptr, 10); break;
        case 't': timeoutS = std::strtol(optarg, nullptr, 10); break;
        case 'H': hold = true; break;
        default: usage(); return 2;
        }
    }
    if (optind >= argc) {
        usage();
        return 2;
    }
    char **command = argv + optind;

    int screenNumber = 0;
    xcb_connection_t *connection = connectToServer(&screenNumber);
    // Closes the connection on every way out of main.
    const struct Disconnect {
        xcb_connection_t *connection;
        ~Disconnect() { xcb_disconnect(connection); }
    } disconnect{connection};
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_mapwait: cannot connect to the X server (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // Hear about every window mapped as a child of the root, i.e. top-level.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "startup_mapwait: cannot select SubstructureNotify on the root (error %d)\n",
                     error->error_code);
        std::free(error);
        return 1;
    }
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection,
                                                              xcb_intern_atom(connection, 0, 11, "_NET_WM_PID"),
                                                              nullptr)) {
        pidAtom = atom->atom;
        std::free(atom);
    }
    const int xFd = xcb_get_file_descriptor(connection);

    // From here on SIGTERM and SIGINT end the child too, never orphan it.
    // They stay blocked except inside ppoll, so none slips in unseen.
    struct sigaction action {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t stopSignals, originalMask, openMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &originalMask);
    openMask = originalMask;
    sigdelset(&openMask, SIGTERM);
    sigdelset(&openMask, SIGINT);

    // The child writes its start time into this pipe, then execs; the pipe
    // closes on exec, or carries errno if the exec failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::perror("startup_mapwait: pipe2");
        return 1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("startup_mapwait: fork");
        return 1;
    }
    if (pid == 0) {
        close(report[0]);
        fcntl(xFd, F_SETFD, FD_CLOEXEC);
        sigprocmask(SIG_SETMASK, &originalMask, nullptr);
        const timespec start = monotonicNow();
        (void)!write(report[1], &start, sizeof start);
        execvp(command[0], command);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    timespec start{};
    int execError = 0;
    bool reaped = false;
    if (readFully(report[0], &start, sizeof start) != sizeof start) {
        std::fprintf(stderr, "startup_mapwait: the child did not report its start\n");
        waitChild(pid, -1, 5000, reaped);
        return 1;
    }
    if (readFully(report[0], &execError, sizeof execError) == sizeof execError) {
        std::fprintf(stderr, "startup_mapwait: cannot run %s: %s\n", command[0], std::strerror(execError));
        waitChild(pid, -1, 5000, reaped);
        return 1;
    }
    close(report[0]);
    const int pidfd = openPidFd(pid);

    // Wait for the first top-level MapNotify of the child.
    const long long deadline = microseconds(start) + timeoutS * 1000000LL;
    timespec mapped{};
    xcb_window_t window = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const timespec now = monotonicNow();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // A window whose _NET_WM_PID names a process other than
                // the child or its descendants belongs to another client.
                if (map->event == root) {
                    const unsigned owner = windowPid(connection, map->window, pidAtom);
                    if (owner == 0 || isOrDescendsFrom(static_cast<pid_t>(owner), pid)) {
                        window = map->window;
                        mapped = now;
                    }
                }
            }
            std::free(event);
            if (window != XCB_WINDOW_NONE)
                break;
        }
        if (window != XCB_WINDOW_NONE)
            break;
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "startup_mapwait: the X connection broke\n");
            endChild(pid, pidfd, reaped);
            return 1;
        }
        if (childGone(pid, reaped)) {
            std::fprintf(stderr, "startup_mapwait: %s exited before mapping a window\n", command[0]);
            return 1;
        }
        if (stopRequested) {
            endChild(pid, pidfd, reaped);
            return 1;
        }
        const long long left = deadline - microseconds(monotonicNow());
        if (left <= 0) {
            std::fprintf(stderr, "startup_mapwait: no window mapped within %ld s\n", timeoutS);
            endChild(pid, pidfd, reaped);
            return 1;
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {pidfd, POLLIN, 0}};
        // Without a pidfd, look at the child every 100 ms between X events.
        const long long waitUs = pidfd >= 0 ? left : 100000;
        const timespec wait{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        ppoll(fds, pidfd >= 0 ? 2 : 1, &wait, &openMask);
    }

    // Stop listening: the X server need not queue further events for us.
    const uint32_t noEvents = 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &noEvents);
    xcb_flush(connection);

    // Outside the timed section: let the window settle, then read the peak.
    const timespec settle{settleMs / 1000, (settleMs % 1000) * 1000000L};
    nanosleep(&settle, nullptr);
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    char text[8192] = {};
    const int statusFd = open(path, O_RDONLY | O_CLOEXEC);
    if (statusFd < 0 || childGone(pid, reaped)) {
        std::fprintf(stderr, "startup_mapwait: %s exited before its memory could be read\n", command[0]);
        if (statusFd >= 0)
            close(statusFd);
        endChild(pid, pidfd, reaped);
        return 1;
    }
    readFully(statusFd, text, sizeof text - 1);
    close(statusFd);
    const long hwm = statusKiB(text, "VmHWM");
    const long rss = statusKiB(text, "VmRSS");

    std::printf("startup_us=%lld vmhwm_kib=%ld vmrss_kib=%ld pid=%d window=0x%x\n",
                microseconds(mapped) - microseconds(start), hwm, rss, static_cast<int>(pid),
                static_cast<unsigned>(window));
    std::fflush(stdout);

    if (hold) {
        while (!stopRequested && !childGone(pid, reaped)) {
            pollfd p{pidfd, POLLIN, 0};
            const timespec step{0, 100 * 1000 * 1000};
            ppoll(&p, pidfd >= 0 ? 1 : 0, pidfd >= 0 ? nullptr : &step, &openMask);
        }
    }
    endChild(pid, pidfd, reaped);
    return hwm < 0 ? 1 : 0;
}
