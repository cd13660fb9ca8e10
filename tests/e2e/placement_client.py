#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Where the window opens on a small or scaled screen, under a window
manager, with the desktop's scale set through Xft.dpi:

- first-start: with nothing stored, the whole outer frame lies on the
  screen; where the design position (482, 151, scaled) leaves room, the
  frame stands there, else it is moved in just as far as needed. Exit
  stores where the frame stood, and a start from that stored place puts it
  there again and stores the same place;
- centre: "Display on Screen Center" leaves equal gaps on either side,
  each within one device pixel of half the free room, and the stored place
  brings the frame back there.

usage: placement_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT MANAGER DPI first-start|centre
"""
import subprocess
import sys
import tempfile

from calvane_e2e import (choose_exit, fail, log, read_settings, start_program, wait_for, wait_for_exit,
                         wait_for_main_window, write_settings, x_frame)
from window_manager_client import start_window_manager

DESIGN = (482, 151)


def set_dpi(dpi):
    subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True, check=True)
    resources = subprocess.run(["xrdb", "-query"], capture_output=True, text=True, check=True).stdout
    if f"Xft.dpi:\t{dpi}" not in resources:
        fail(f"Xft.dpi not set: {resources!r}")


def framed(pid):
    """The frame once the manager has framed the window and said so."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    for window_id in ids:
        extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], capture_output=True,
                                 text=True).stdout
        if "=" in extents:
            return x_frame(pid)
    return None


def start(program, config_home):
    process = start_program(program, config_home)
    window = wait_for_main_window(process)
    wait_for("the window framed by the manager", lambda: framed(process.pid))
    return process, window


def exit_program(process, window):
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    values = read_settings(config_home_of[process.pid])
    return int(values["Left"]), int(values["Top"])


config_home_of = {}


def run(program, config_home, settle, describe):
    """Starts the program, waits until `settle(frame)` holds for where its
    frame stands, exits it, and gives the frame and the stored place."""
    process, window = start(program, config_home)
    config_home_of[process.pid] = config_home
    seen = []

    def settled():
        frame = x_frame(process.pid)
        seen.append(frame)
        return frame if frame and settle(frame) else None

    frame = wait_for(lambda: f"{describe} (last seen: {seen[-1] if seen else None})", settled, seconds=30)
    stored = exit_program(process, window)
    return frame, stored


def main():
    program, width, height, manager_name, dpi, mode = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), \
        sys.argv[4], int(sys.argv[5]), sys.argv[6]
    scale = dpi / 96
    set_dpi(dpi)
    manager = start_window_manager(manager_name)
    config_home = tempfile.mkdtemp()
    # A logical pixel is `scale` device pixels: places converted between the
    # two may be off by the rounding of one of them.
    slack = int(scale + 1)
    try:
        if mode == "first-start":
            write_settings(config_home, [])

            def on_screen(frame):
                x, y, w, h = frame
                return x >= 0 and y >= 0 and x + w <= width and y + h <= height

            def placed(frame):
                if not on_screen(frame):
                    return False
                # Where the design position leaves room the frame stands
                # there; else its far edge meets the screen's.
                for at, size, design, room in ((frame[0], frame[2], DESIGN[0], width),
                                               (frame[1], frame[3], DESIGN[1], height)):
                    design_at = round(design * scale)
                    if design_at + size <= room - slack:
                        if abs(at - design_at) > slack:
                            return False
                    elif design_at + size > room and at + size < room - slack:
                        return False
                return True

            frame, stored = run(program, config_home, placed, "the whole frame on the screen, moved in as needed")
            log(f"{manager_name} at {dpi} dpi on {width}x{height}: first start, frame {frame[2]}x{frame[3]} "
                f"at {frame[0]},{frame[1]}, stored {stored[0]},{stored[1]}")
            if abs(stored[0] * scale - frame[0]) > slack or abs(stored[1] * scale - frame[1]) > slack:
                fail(f"stored {stored}, the frame stood at {frame[:2]} (device pixels)")
            # The frame comes back where it stood, but for the rounding of a
            # place the manager chose in device pixels; the stored place
            # stays exactly as it was.
            again, stored_again = run(program, config_home,
                                      lambda f: on_screen(f) and abs(f[0] - frame[0]) <= slack and
                                      abs(f[1] - frame[1]) <= slack,
                                      f"the frame back near {frame[:2]} from the stored place")
            log(f"second start: frame at {again[0]},{again[1]}, stored {stored_again[0]},{stored_again[1]}")
            if stored_again != stored:
                fail(f"the stored place moved from {stored} to {stored_again}")
        elif mode == "centre":
            write_settings(config_home, ["[Calvane]", "Left=10", "Top=20", "Center=1"])

            def gaps(frame):
                x, y, w, h = frame
                return x, width - x - w, y, height - y - h

            # Qt places a window in logical pixels, `scale` device pixels
            # apart: each gap is half the free room within a device pixel.
            def centred(frame):
                x, y, w, h = frame
                return (min(gaps(frame)) >= 0 and abs(x - (width - w) / 2) <= 1 and abs(y - (height - h) / 2) <= 1)

            frame, stored = run(program, config_home, centred,
                                "the frame centred, each gap half the free room within a device pixel")
            log(f"{manager_name} at {dpi} dpi on {width}x{height}: centred frame {frame[2]}x{frame[3]} at "
                f"{frame[0]},{frame[1]}, gaps left/right/top/bottom {gaps(frame)}, stored {stored[0]},{stored[1]}")
            # The stored place, started from without centring, brings the
            # frame back where it was centred, and is stored again as it was.
            write_settings(config_home, ["[Calvane]", f"Left={stored[0]}", f"Top={stored[1]}", "Center=0"])
            again, stored_again = run(program, config_home, lambda f: abs(f[0] - frame[0]) <= slack and
                                      abs(f[1] - frame[1]) <= slack,
                                      f"the frame back near {frame[:2]} from the stored place")
            log(f"from the stored place: frame at {again[0]},{again[1]}, stored {stored_again[0]},{stored_again[1]}")
            if stored_again != stored:
                fail(f"the stored place moved from {stored} to {stored_again}")
        else:
            fail(f"unknown mode {mode}")
    finally:
        if manager:
            manager.terminate()
            manager.wait()
    log(f"ok: {manager_name} {mode}")


if __name__ == "__main__":
    main()
