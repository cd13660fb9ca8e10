// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "app/commandline.h"
#include "app/displaystart.h"
#include "app/fontpreload.h"
#include "app/heapprefault.h"
#include "app/startup.h"
#include "mainwindow/pagesdlg.h"
#include "version.h"

#include <malloc.h>

#ifdef CALVANE_SANITIZE
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {
// The leak check runs at exit, after the platform has closed the libraries it
// opened at run time (the graphics driver that EGL loads on Wayland, for one).
// What such a library still held from its static data would then read as
// leaked, from an unnamed module that no suppression can name. Marked never
// to be unloaded, every library stays mapped through the check and is judged
// as any other: its blocks reachable, its real leaks shown with its name.
void keepLibrariesLoadedForLeakCheck()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *found) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string> *>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string &name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace
#endif

int main(int argc, char *argv[])
{
    // --help, --version and mistakes are answered before any window exists.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const int exitCode = answerCommandLine(CommandLine::parse(arguments)); exitCode >= 0)
        return exitCode;

    // One allocation arena for the whole program: a thread's own arena would
    // keep what fontconfig frees while reading, where nothing else reuses it.
    mallopt(M_ARENA_MAX, 1);
    // About what the program allocates from here to its first painting.
    constexpr std::size_t StartupHeapBytes = 1536 * 1024;
    prefaultHeap(StartupHeapBytes);
    // Fontconfig reads its configuration while Qt connects to the display.
    std::future<void> fontsReady = preloadFontConfiguration();
    const auto undoPlatformChoice = preferX11WhereReachable();
    // Without a display the program says so in one line and ends.
    DisplayStartGuard displayStart;
    TApplication application(argc, argv, std::move(fontsReady));
    displayStart.started();
    undoPlatformChoice();
    application.setTitle(QLatin1String(version::ApplicationTitle));

    const ProgramWindows windows = createProgramWindows();
    windows.PagesDlg->show();
    const int exitCode = application.exec();
#ifdef CALVANE_SANITIZE
    keepLibrariesLoadedForLeakCheck();
#endif
    return exitCode;
}
