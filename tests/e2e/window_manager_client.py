#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Starts a window manager on the X display (or none), then starts and
exits Calvane three times with a stored position, and once centred, and
checks that the stored position is where the window's outer frame really
stood, start after start.

usage: window_manager_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT none|openbox|metacity
"""
import subprocess
import sys
import tempfile

from calvane_e2e import (choose_exit, fail, log, wait_for_main_window, read_settings, start_program, wait_for, wait_for_exit,
                         write_settings, x_frame)

STORED = (300, 200)


def start_window_manager(name):
    if name == "none":
        return None
    manager = subprocess.Popen([name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A window manager announces itself on the root window.
    wait_for(f"{name} to manage the screen",
             lambda: True if "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                           capture_output=True, text=True).stdout else None)
    return manager


def round_trip(program, config_home, wanted_frame):
    """Starts the program, waits until its frame stands where `wanted_frame`
    (a function of the frame's size) says, exits it and returns what the
    settings then hold and where the frame stood."""
    process = start_program(program, config_home)
    window = wait_for_main_window(process)
    frame = wait_for("the window on the X display", lambda: x_frame(process.pid))
    wanted = wanted_frame(frame)
    seen = []

    def at_wanted_place():
        frame = x_frame(process.pid)
        seen.append(frame)
        return frame if frame and frame[:2] == wanted else None

    frame = wait_for(lambda: f"the frame at {wanted} (last seen: {seen[-1]})", at_wanted_place, seconds=30)
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    values = read_settings(config_home)
    return (int(values["Left"]), int(values["Top"])), frame


def main():
    program, manager_name = sys.argv[1], sys.argv[4]
    screen = (int(sys.argv[2]), int(sys.argv[3]))
    manager = start_window_manager(manager_name)
    config_home = tempfile.mkdtemp()
    try:
        write_settings(config_home, ["[Calvane]", f"Left={STORED[0]}", f"Top={STORED[1]}"])
        for round_number in (1, 2, 3):
            stored, frame = round_trip(program, config_home, lambda frame: STORED)
            log(f"{manager_name}, round {round_number}: frame at {frame[0]},{frame[1]}, "
                f"stored {stored[0]},{stored[1]}")
            if stored != STORED:
                fail(f"{manager_name}: the stored position moved to {stored}")

        write_settings(config_home, ["[Calvane]", "Left=10", "Top=20", "Center=1"])

        def centre(frame):
            return (max(0, (screen[0] - frame[2]) // 2), max(0, (screen[1] - frame[3]) // 2))

        stored, frame = round_trip(program, config_home, centre)
        log(f"{manager_name}, centred: frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]}, "
            f"stored {stored[0]},{stored[1]}")
        if stored != frame[:2]:
            fail(f"{manager_name}: stored {stored}, the centred frame stood at {frame[:2]}")
    finally:
        if manager:
            manager.terminate()
            manager.wait()
    log(f"ok: {manager_name}")


if __name__ == "__main__":
    main()
