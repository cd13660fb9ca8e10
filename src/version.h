// SPDX-License-Identifier: MIT
#pragma once

// The program's version texts.
//
// The release is 4.3, and the main window says so. The application title
// (the task bar and the standard error box) and the version the update
// check reports as the running one still say 4.2: the maker changed only
// the window's caption for 4.3, so an update page offering 4.3 is offered
// to a 4.3 program too. These three texts are part of the program's
// design and are kept apart on purpose.
namespace version {

// The main window's caption, also the help window's heading.
inline constexpr char MainWindowCaption[] = "Calvane v4.3";
// The application title: task bar and standard error box caption.
inline constexpr char ApplicationTitle[] = "Calvane v4.2";
// The version the update check compares the page's version with.
inline constexpr char UpdateCheckVersion[] = "4.2";

} // namespace version
