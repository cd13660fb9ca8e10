#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Calvane on a Wayland desktop (weston, headless), driven through the
accessibility bus.

- Native Wayland (no X display): the window cannot be placed nor its
  position read, so Exit keeps the stored Left and Top and writes the other
  three values.
- An X display beside Wayland (as XWayland offers) and no platform chosen:
  the program takes the X11 platform, where its window is placed where it
  was stored and Exit stores where it really is.

usage: wayland_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT
(with WAYLAND_DISPLAY and DISPLAY set)
"""
import sys
import tempfile

from calvane_e2e import (choose_exit, choose_from_settings_menu, fail, log, wait_for_main_window, read_settings, start_program,
                         wait_for, wait_for_exit, write_settings, x_frame)


def native_wayland(program):
    config_home = tempfile.mkdtemp()
    write_settings(config_home, ["[Calvane]", "Left=300", "Top=200", "Decimal Number=0"])
    process = start_program(program, config_home, {"XDG_SESSION_TYPE": "wayland"},
                            unset=("DISPLAY", "QT_QPA_PLATFORM"))
    window = wait_for_main_window(process)
    choose_from_settings_menu(window, "  2 decimal places")
    choose_from_settings_menu(window, "Stay on Top")
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly on Wayland")
    values = read_settings(config_home)
    wanted = {"Left": "300", "Top": "200", "Decimal Number": "2", "Center": "0", "StayOnTop": "1"}
    if values != wanted:
        fail(f"on Wayland the settings hold {values}, expected {wanted}")
    log("ok: native Wayland keeps the stored position and writes the rest")


def x11_preferred(program):
    config_home = tempfile.mkdtemp()
    write_settings(config_home, ["[Calvane]", "Left=300", "Top=200"])
    process = start_program(program, config_home, {"XDG_SESSION_TYPE": "wayland"}, unset=("QT_QPA_PLATFORM",))
    window = wait_for_main_window(process)
    frame = wait_for("the window on the X display", lambda: x_frame(process.pid))
    if frame[:2] != (300, 200):
        fail(f"the window stands at {frame[:2]} on the X display, stored 300,200")
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    values = read_settings(config_home)
    if (values["Left"], values["Top"]) != ("300", "200"):
        fail(f"stored {values['Left']},{values['Top']}")
    log("ok: with an X display beside Wayland the program takes X11 and keeps its place")


def main():
    program = sys.argv[1]
    native_wayland(program)
    x11_preferred(program)


if __name__ == "__main__":
    main()
