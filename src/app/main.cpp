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
    return application.exec();
}
