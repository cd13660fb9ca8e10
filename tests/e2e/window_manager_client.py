#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Starts a window manager on the X display (or none), then starts and
exits Calvane again and again, and checks that the stored position is
where the window's outer frame really stood, start after start:

- five round trips from a stored position; in two of them the manager is
  held back (stopped) until the program has asked for its window, so that
  the frame comes late, the race that once made KWin store the inner
  window's corner;
- "Display on Screen Center", with and without the manager held back;
- "Stay on Top": the manager keeps the window above the others;
- stored places whose title bar lies on no screen (partly or wholly off it,
  or out of all range) open at the design position, and Exit stores that;
  a place partly off the screen with its title bar reachable is kept;
- the title bars' buttons as the Motif hints state them (both what the
  windows may do and what their title bars show): none on the main window
  and the photo window, a maximise box only on the help window;
- after the help window and the photo window close, typing reaches the
  input box and the result follows it, also where no manager hands the
  focus back.

usage: window_manager_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT none|openbox|metacity|xfwm4|mutter|kwin
"""
import signal
import subprocess
import sys
import tempfile

import pyatspi

from calvane_e2e import (TITLE, check_border_icons, choose_exit, choose_from_settings_menu, descendants, do_action, fail, find, log,
                         program_window, read_settings, start_program, text_of, wait_for, wait_for_exit,
                         wait_for_main_window, write_settings, x_frame)

STORED = (300, 200)
DESIGN = (482, 151)


# How each manager is started on the test's X display.
MANAGERS = {
    "openbox": ["openbox"],
    "metacity": ["metacity"],
    "xfwm4": ["xfwm4"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "kwin": ["kwin_x11"],
}


def start_window_manager(name):
    if name == "none":
        return None
    errors = tempfile.TemporaryFile(mode="w+")
    manager = subprocess.Popen(MANAGERS[name], stdout=subprocess.DEVNULL, stderr=errors)

    def managing():
        if manager.poll() is not None:
            errors.seek(0)
            fail(f"{name} ended with {manager.returncode}: {errors.read()[-2000:]}")
        # A window manager announces itself on the root window.
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        return True if "window id" in root else None
    wait_for(f"{name} to manage the screen", managing)
    return manager


def x_window_exists(pid):
    """Whether the program has made its main window on the X server, shown
    or not."""
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", f"^{TITLE}$"],
                           capture_output=True, text=True).stdout.split()
    return True if found else None


def round_trip(program, config_home, wanted_frame, held_manager=None):
    """Starts the program, waits until its frame stands where `wanted_frame`
    (a function of the frame's size) says, exits it and returns what the
    settings then hold and where the frame stood. With `held_manager`, the
    manager is stopped until the program has shown its window."""
    if held_manager:
        held_manager.send_signal(signal.SIGSTOP)
    try:
        process = start_program(program, config_home)
        if held_manager:
            wait_for("the program's window on the X server", lambda: x_window_exists(process.pid))
        window = wait_for_main_window(process)
    finally:
        if held_manager:
            held_manager.send_signal(signal.SIGCONT)
    frame = wait_for("the window on the X display", lambda: x_frame(process.pid))
    wanted = wanted_frame(frame)  # a place, or a list of places any of which will do
    seen = []

    def at_wanted_place():
        frame = x_frame(process.pid)
        seen.append(frame)
        return frame if frame and (frame[:2] == wanted or frame[:2] in wanted) else None

    frame = wait_for(lambda: f"the frame at {wanted} (last seen: {seen[-1]})", at_wanted_place, seconds=30)
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    values = read_settings(config_home)
    return (int(values["Left"]), int(values["Top"])), frame


def stays_on_top(pid):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{TITLE}$"],
                         capture_output=True, text=True).stdout.split()
    for window_id in ids:
        state = subprocess.run(["xprop", "-id", window_id, "_NET_WM_STATE"], capture_output=True, text=True).stdout
        if "_NET_WM_STATE_ABOVE" in state:
            return True
    return None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def close_and_type(pid, title, close, keys, input_box, result_box, wanted_result):
    """Closes the modal window called `title` with `close`, types `keys` as
    the keyboard does (to wherever X has its focus) and waits for the
    result to follow them."""
    close()
    wait_for(f"\"{title}\" to close", lambda: True if program_window(title, pid) is None else None)
    before = text_of(input_box)
    xdotool("type", "--delay", "50", keys)
    wait_for(lambda: f"\"{keys}\" in the input box after \"{title}\" (it holds {text_of(input_box)!r})",
             lambda: True if text_of(input_box) == before + keys else None)
    wait_for(lambda: f"the result {wanted_result!r} after \"{title}\" (it shows {text_of(result_box)!r})",
             lambda: True if text_of(result_box).strip() == wanted_result else None)
    log(f"ok: after \"{title}\" closed, {before + keys} gives {wanted_result}")


def title_bars_and_focus(program, config_home, manager_name):
    write_settings(config_home, ["[Calvane]", f"Left={STORED[0]}", f"Top={STORED[1]}"])
    # No xdg-open on the path: a link cannot open, and says so in an error box.
    process = start_program(program, config_home, {"PATH": "/nonexistent"})
    window = wait_for_main_window(process)
    input_box = wait_for("the input box", lambda: find(window, pyatspi.ROLE_TEXT, "Input"))
    result_box = wait_for("the result box", lambda: find(window, pyatspi.ROLE_TEXT, "Result"))
    wait_for("the focus in the input box",
             lambda: True if input_box.getState().contains(pyatspi.STATE_FOCUSED) else None)
    check_border_icons(process.pid, TITLE, [])
    if manager_name != "none":
        # Qt writes the hints anew when the shown window's flags change.
        for above in (True, False):
            choose_from_settings_menu(window, "Stay on Top")
            wait_for(f"the window {'kept above' if above else 'no longer above'} the others",
                     lambda: True if bool(stays_on_top(process.pid)) == above else None)
            check_border_icons(process.pid, TITLE, [])

    # The help window, opened from the menu bar by its key (its action would
    # wait for the modal window to end) and closed by its OK; 12 inches are
    # 304.8 millimetres.
    xdotool("key", "alt+h")
    help_window = wait_for("the help window", lambda: program_window("Calvane Help", process.pid))
    check_border_icons(process.pid, "Calvane Help", ["maximise"])
    ok = wait_for("the help window's OK", lambda: find(help_window, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    close_and_type(process.pid, "Calvane Help", lambda: do_action(ok), "12", input_box, result_box, "305")

    # The photo window, opened by a click on the Weight page's word and
    # closed by Esc; 123 inches are 3124.2 millimetres.
    xdotool("key", "alt+w")
    word = wait_for("the word that opens the photo window", lambda: find(window, pyatspi.ROLE_LABEL, "Know\""))
    x, y, w, h = word.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    wait_for("the photo window", lambda: program_window("Gone fishing", process.pid))
    check_border_icons(process.pid, "Gone fishing", [])
    close_and_type(process.pid, "Gone fishing", lambda: xdotool("key", "Escape"), "3", input_box, result_box, "3124")

    # The error box of a link that cannot open, closed by Enter on its OK;
    # 1234 inches are 31343.6 millimetres.
    xdotool("key", "alt+l")
    link = wait_for("the web site's link", lambda: next(
        (node for node in descendants(window) if node.getRole() == pyatspi.ROLE_LINK), None))
    x, y, w, h = link.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    wait_for("the error box", lambda: program_window("Error", process.pid))
    close_and_type(process.pid, "Error", lambda: xdotool("key", "Return"), "4", input_box, result_box, "31344")

    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    log(f"{manager_name}: title bars and the focus after modal windows")


def main():
    program, manager_name = sys.argv[1], sys.argv[4]
    screen = (int(sys.argv[2]), int(sys.argv[3]))
    manager = start_window_manager(manager_name)
    config_home = tempfile.mkdtemp()
    try:
        title_bars_and_focus(program, config_home, manager_name)

        write_settings(config_home, ["[Calvane]", f"Left={STORED[0]}", f"Top={STORED[1]}"])
        for round_number in (1, 2, 3, 4, 5):
            held = manager if round_number in (2, 4) else None
            stored, frame = round_trip(program, config_home, lambda frame: STORED, held)
            log(f"{manager_name}, round {round_number}{' (manager held back)' if held else ''}: "
                f"frame at {frame[0]},{frame[1]}, stored {stored[0]},{stored[1]}")
            if stored != STORED:
                fail(f"{manager_name}: the stored position moved to {stored}")

        def centre(frame):
            return (max(0, (screen[0] - frame[2]) // 2), max(0, (screen[1] - frame[3]) // 2))

        for held in (None, manager):
            write_settings(config_home, ["[Calvane]", "Left=10", "Top=20", "Center=1"])
            stored, frame = round_trip(program, config_home, centre, held)
            log(f"{manager_name}, centred{' (manager held back)' if held else ''}: frame {frame[2]}x{frame[3]} "
                f"at {frame[0]},{frame[1]}, stored {stored[0]},{stored[1]}")
            if stored != frame[:2]:
                fail(f"{manager_name}: stored {stored}, the centred frame stood at {frame[:2]}")

        # Kept above the other windows.
        write_settings(config_home, ["[Calvane]", f"Left={STORED[0]}", f"Top={STORED[1]}", "StayOnTop=1"])
        process = start_program(program, config_home)
        window = wait_for_main_window(process)
        wait_for("the window kept above the others (_NET_WM_STATE_ABOVE)", lambda: stays_on_top(process.pid))
        choose_exit(window)
        if wait_for_exit(process) != 0:
            fail("the program did not end cleanly")
        log(f"{manager_name}, stay on top: _NET_WM_STATE_ABOVE")

        # Stored places whose title bar lies on no screen, and one whose
        # title bar does although the window is partly off the screen.
        for left, top, kept in ((-500, -390, False), (-600, 100, False), (300, 2147483647, False),
                                (-2147483648, 100, False), (-400, 100, True)):
            write_settings(config_home, ["[Calvane]", f"Left={left}", f"Top={top}"])
            wanted = (left, top) if kept else DESIGN
            # Some managers bring a window partly off the screen back onto it.
            accepted = [wanted, (0, top)] if kept else [wanted]
            stored, frame = round_trip(program, config_home, lambda frame: accepted)
            log(f"{manager_name}, stored {left},{top}: frame at {frame[0]},{frame[1]}, stored {stored[0]},{stored[1]}")
            if stored not in accepted:
                fail(f"{manager_name}: stored {stored} after a start from {left},{top}")
    finally:
        if manager:
            manager.terminate()
            manager.wait()
    log(f"ok: {manager_name}")


if __name__ == "__main__":
    main()
