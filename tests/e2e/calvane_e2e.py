# SPDX-License-Identifier: MIT
"""Helpers for driving Calvane end to end: through the accessibility bus
(as a screen reader would) and, on X, reading where the window really is.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "Calvane v4.3"
# The Settings items are check boxes of their menu.
MENU_ROLES = (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_CHECK_BOX)
SETTINGS_VALUES = ("Decimal Number", "Left", "Top", "Center", "StayOnTop")


def log(text):
    print(text, flush=True)


def fail(text):
    log(f"FAIL: {text}")
    sys.exit(1)


def take_news():
    """Handles the accessibility bus's signals that have arrived (programs
    that appeared, windows and texts that changed), so what is asked next is
    up to date."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, find, seconds=60.0):
    """Polls `find` until it gives something other than None; the limit is
    only there to fail a test that would otherwise hang. `what` may be a
    function that words the failure."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        take_news()
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    fail(f"{what() if callable(what) else what} not seen within {seconds} s")


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def find(root, role, name):
    roles = role if isinstance(role, tuple) else (role,)
    for node in descendants(root):
        try:
            if node.getRole() in roles and node.name == name:
                return node
        except Exception:
            continue
    return None


def program_window(title, pid=None, showing=True):
    """The top-level window called `title` of the program with process id
    `pid` (any, if None), if it is shown (or at all, with showing=False)."""
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    for app in desktop:
        if app is None:
            continue
        try:
            if pid is not None and app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and window.name == title and (
                        not showing or window.getState().contains(pyatspi.STATE_SHOWING)):
                    return window
        except Exception:
            continue
    return None


def main_window(pid=None):
    """The main window of the program with process id `pid` (any, if None)."""
    return program_window(TITLE, pid, showing=False)


def desktop_contents():
    """Which programs the accessibility bus knows, for failure messages."""
    seen = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            seen.append(f"{app.name} (pid {app.get_process_id()}): {[w.name for w in app]}")
        except Exception as error:
            seen.append(f"? ({error})")
    return "; ".join(seen) or "nothing"


def wait_for_main_window(process):
    """The main window of a program just started, once it shows on the
    accessibility bus."""
    def what():
        state = "running" if process.poll() is None else f"ended with {process.returncode}"
        return f"the window of pid {process.pid} ({state}; the bus knows: {desktop_contents()})"
    return wait_for(what, lambda: main_window(process.pid))


def text_of(node):
    return node.queryText().getText(0, -1)


def do_action(node):
    node.queryAction().doAction(0)


def choose_from_settings_menu(window, caption):
    settings = wait_for("the Settings menu", lambda: find(window, MENU_ROLES, "Settings"))
    do_action(settings)  # opens it
    item = wait_for(f"\"{caption}\"", lambda: find(settings, MENU_ROLES, caption))
    do_action(item)


def choose_exit(window):
    exit_item = wait_for("\"Exit\"", lambda: find(window, MENU_ROLES, "Exit"))
    do_action(exit_item)


_bus_ready = False


def ensure_accessibility_bus():
    """Starts the accessibility bus and its registry, if they are not up:
    a program that starts before the registry cannot announce itself."""
    global _bus_ready
    if not _bus_ready:
        wait_for("the accessibility registry", lambda: True if pyatspi.Registry.getDesktop(0).childCount >= 0 else None)
        _bus_ready = True


def start_program(program, config_home, extra_env=None, unset=(), arguments=()):
    ensure_accessibility_bus()
    env = dict(os.environ)
    env.update({"XDG_CONFIG_HOME": config_home, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    env.update(extra_env or {})
    for name in unset:
        env.pop(name, None)
    log_file = open(os.path.join(config_home, f"program-{time.monotonic_ns()}.log"), "w")
    return subprocess.Popen([program, *arguments], env=env, stdout=log_file, stderr=subprocess.STDOUT)


def wait_for_exit(process, seconds=120.0):
    """Exit ends the program; a sanitizer build's leak check at exit can
    take a while on a loaded machine."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        fail(f"the program (pid {process.pid}) did not end within {seconds} s after Exit")


def settings_file(config_home):
    return os.path.join(config_home, "Software", "Brantwick.ini")


def write_settings(config_home, lines):
    os.makedirs(os.path.join(config_home, "Software"), exist_ok=True)
    with open(settings_file(config_home), "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))


def read_settings(config_home):
    """The [Calvane] section as a dict of texts."""
    values = {}
    section = None
    with open(settings_file(config_home), encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                section = line.strip("[]")
            elif section == "Calvane" and "=" in line:
                name, text = line.split("=", 1)
                if name in values:
                    fail(f"\"{name}\" twice in the settings file")
                values[name] = text
    return values


def x_frame(pid):
    """The outer frame (x, y, width, height) of the program's main window as
    the X server has it, or None while it is not shown."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{re.escape(TITLE)}$"],
                         capture_output=True, text=True).stdout.split()
    for window_id in ids:
        info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
        fields = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s*(-?\d+)",
                                 info, re.MULTILINE))
        if len(fields) < 4 or "IsViewable" not in info:
            continue
        extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"],
                                 capture_output=True, text=True).stdout
        numbers = [int(n) for n in re.findall(r"\d+", extents.split("=", 1)[1])] if "=" in extents else [0, 0, 0, 0]
        left, right, top, bottom = numbers
        return (int(fields["Absolute upper-left X"]) - left, int(fields["Absolute upper-left Y"]) - top,
                int(fields["Width"]) + left + right, int(fields["Height"]) + top + bottom)
    return None


# The Motif hints' fields: flags, then what the window may do (functions)
# and what its title bar shows (decorations).
HINT_FUNCTIONS, HINT_DECORATIONS = 1 << 0, 1 << 1
FUNCTION_BITS = {"all": 1 << 0, "minimise": 1 << 3, "maximise": 1 << 4, "close": 1 << 5}
DECORATION_BITS = {"all": 1 << 0, "resize handle": 1 << 2, "title": 1 << 3, "system menu": 1 << 4,
                   "minimise": 1 << 5, "maximise": 1 << 6}


def x_window(pid, title):
    """The shown X window of the program called `title` (xdotool's search
    gives windows that meet any of its conditions: the name is checked
    here)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    for window_id in ids:
        name = subprocess.run(["xprop", "-id", window_id, "WM_NAME"], capture_output=True, text=True).stdout
        if name.strip() == f'WM_NAME(STRING) = "{title}"':
            return window_id
    return None


def check_border_icons(pid, title, wanted, resizable=False):
    """The Motif hints of the program's window called `title`: a title bar,
    and of the buttons (system menu, minimise, maximise, close) only those
    in `wanted`, both as functions and as decorations; a resize handle
    only on a window that can be resized."""
    window_id = wait_for(f"the X window \"{title}\"", lambda: x_window(pid, title))
    text = subprocess.run(["xprop", "-id", window_id, "_MOTIF_WM_HINTS"], capture_output=True, text=True).stdout
    if "=" not in text:
        fail(f"\"{title}\" has no Motif hints: {text.strip()}")
    flags, functions, decorations = [int(n, 16) for n in re.findall(r"0x[0-9a-f]+", text.split("=", 1)[1])][:3]
    if flags & (HINT_FUNCTIONS | HINT_DECORATIONS) != HINT_FUNCTIONS | HINT_DECORATIONS:
        fail(f"\"{title}\": the Motif hints do not state both functions and decorations ({text.strip()})")
    if decorations & (DECORATION_BITS["all"] | DECORATION_BITS["title"]) != DECORATION_BITS["title"]:
        fail(f"\"{title}\": the decorations {decorations:#x} do not give a title bar alone")
    if bool(decorations & DECORATION_BITS["resize handle"]) != resizable:
        fail(f"\"{title}\": the decorations {decorations:#x} {'lack' if resizable else 'hold'} a resize handle")
    for name, bit in FUNCTION_BITS.items():
        if bool(functions & bit) != (name in wanted):
            fail(f"\"{title}\": the functions {functions:#x} {'lack' if name in wanted else 'hold'} {name}")
    for name, bit in DECORATION_BITS.items():
        if name not in ("title", "resize handle") and bool(decorations & bit) != (name in wanted):
            fail(f"\"{title}\": the decorations {decorations:#x} {'lack' if name in wanted else 'hold'} {name}")
    log(f"ok: \"{title}\": {text.split('=', 1)[1].strip()}, buttons: {', '.join(wanted) or 'none'}")
