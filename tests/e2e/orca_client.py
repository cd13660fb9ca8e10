#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Uses Calvane with the Orca screen reader, under Openbox, from the
keyboard, and checks what Orca speaks, read from Orca's debug log: the
result after each key typed, after a keyboard selection once the focus
leaves its group, after decimal places are chosen, and the page's name
after a page change by Ctrl+Tab and by a click on its tab. Each result is
spoken once.

Orca runs with a preferences folder of its own; speech-dispatcher, which
Orca starts, with its own configuration sending espeak-ng's sound to
ALSA's "null" device (with no sound server its default output would block
every utterance). Orca is never started with -r or -s: they end every Orca
process of the user.

usage: orca_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT UPDATE_HARNESS
"""
import fcntl
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

from calvane_e2e import (MENU_ROLES, choose_exit, descendants, ensure_accessibility_bus, fail, find, log, program_window,
                         start_program, wait_for, wait_for_exit, wait_for_main_window)
from update_client import make_key

def other_orcas():
    """The pids of the Orca processes of this user, as Orca itself finds them."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.PIPE, text=True)
    return found.stdout.split()


def take_orca_turn():
    """Orca runs once per user: it exits at start when it finds another Orca
    of the same user. Test runs side by side take turns through this lock,
    held until the process ends; the user's own Orca fails the test."""
    folder = os.environ.get("XDG_RUNTIME_DIR") or tempfile.gettempdir()
    path = os.path.join(folder, f"calvane-orca-e2e-{os.getuid()}.lock")
    descriptor = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o600)
    fcntl.flock(descriptor, fcntl.LOCK_EX)
    # An Orca of the turn before may still be ending.
    wait_for(lambda: f"no other Orca of this user (Orca runs once per user; running: {other_orcas()})",
             lambda: True if not other_orcas() else None, seconds=30)
    return descriptor


# SPEECH OUTPUT: 'the text'{'established': False}
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{[^{}]*\}\s*$")


class Orca:
    """Orca with its own preferences and speech settings in `home`."""

    def __init__(self, home):
        self.home = home
        self.log_file = os.path.join(home, "orca-debug.log")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                        # The debug log written a line at a time: see orca/sitecustomize.py.
                        PYTHONPATH=os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca"),
                        CALVANE_ORCA_DEBUG_LOG=self.log_file)
        speechd = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(speechd, "modules"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n')
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(speechd, "modules"))
        self.process = None
        self.read_up_to = 0

    def start(self):
        prefs = os.path.join(self.home, "prefs")
        os.makedirs(prefs)
        self.turn = take_orca_turn()
        self.process = subprocess.Popen(["orca", "--user-prefs", prefs, "--debug-file", self.log_file], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.home, "orca.err"), "w"))
        self.wait_for_speech("Screen reader on.")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        pid_file = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass

    def spoken(self):
        """Everything Orca has sent to speech so far, in order."""
        try:
            with open(self.log_file, errors="replace") as f:
                return [m.group(1) for m in map(SPEECH.search, f) if m]
        except FileNotFoundError:
            return []

    def wait_for_speech(self, text, whole=True):
        """Waits until Orca speaks `text` (as a whole utterance, or within
        one) after what was read before; returns everything spoken from then
        on, up to and including it."""
        def heard():
            new = self.spoken()[self.read_up_to:]
            for i, said in enumerate(new):
                if said.strip().rstrip(".") == text.rstrip(".") or (not whole and text in said):
                    return new[:i + 1]
            return None
        utterances = wait_for(lambda: f"Orca to speak {text!r} (it spoke {self.spoken()[self.read_up_to:]})",
                              heard, seconds=60)
        self.read_up_to += len(utterances)
        log(f"ok: Orca spoke {text!r}" + (f" (after {utterances[:-1]})" if len(utterances) > 1 else ""))
        return utterances

    def settle(self):
        """What Orca speaks until it has been quiet for a moment (only to
        see that nothing more comes; no result depends on the wait)."""
        count = len(self.spoken())
        while True:
            time.sleep(1.5)
            now = len(self.spoken())
            if now == count:
                break
            count = now
        extra = self.spoken()[self.read_up_to:]
        self.read_up_to = len(self.spoken())
        return extra


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", text], check=True)


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def focused(window):
    """The object of `window` that has the keyboard focus, or None."""
    for node in descendants(window):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            continue
    return None


def wait_for_focus_in_input(window, after):
    """The focus is back in the input box, where typing works."""
    def in_input():
        node = focused(window)
        return node if node is not None and node.getRole() == pyatspi.ROLE_TEXT and node.name == "Input" else None
    wait_for(lambda: f"the focus in the input box after {after} (it is on {describe(focused(window))})", in_input)
    log(f"ok: the focus is in the input box after {after}")


def describe(node):
    try:
        return f"{node.getRoleName()} {node.name!r}" if node is not None else "nothing"
    except Exception:
        return "something gone"


MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December")


def shown_month(window):
    """The month and year the calendar's table of days shows, read from its
    first day's name ("Friday, 1 January 2027")."""
    table = wait_for("the calendar's table of days", lambda: find(window, pyatspi.ROLE_TABLE, "Calendar"))
    for node in descendants(table):
        found = re.search(r"\b1 (\w+) (\d{4})$", node.name or "")
        if found and found.group(1) in MONTHS:
            return MONTHS.index(found.group(1)), int(found.group(2))
    fail(f"no day named in the calendar's table: {[n.name for n in descendants(table)][:12]}")


def check_table_of_days(window):
    """Every cell of the table of days answers the table calls a screen
    reader's review makes with its index, the last week's included (such a
    call once ended the program)."""
    table = wait_for("the calendar's table of days", lambda: find(window, pyatspi.ROLE_TABLE, "Calendar"))
    cells = table.queryTable()
    for index in range(table.childCount):
        found = cells.getRowColumnExtentsAtIndex(index)
        row, column = found[1], found[2]
        if (row, column) != (index // 7, index % 7) or cells.getRowAtIndex(index) != row:
            fail(f"the table of days puts child {index} at row {row}, column {column}")
        header = cells.getColumnHeader(column)
        if header is None or not header.name:
            fail(f"column {column} of the table of days has no header")
    if table.childCount != 7 * cells.nRows:
        fail(f"the table of days has {table.childCount} children for {cells.nRows} weeks")
    log(f"ok: the table of days answers for each of its {table.childCount} cells")


def spoken_once(orca, text, utterances):
    """`text` was spoken once, with nothing after it repeating it."""
    later = orca.settle()
    repeats = [u for u in utterances[:-1] + later if u.strip().rstrip(".") == text.rstrip(".")]
    if repeats:
        fail(f"Orca spoke {text!r} more than once: {utterances + later}")


def alert_of(pid):
    """The alert (message box) the program with process id `pid` shows."""
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    for app in desktop:
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and window.getRole() == pyatspi.ROLE_ALERT and window.getState().contains(
                        pyatspi.STATE_SHOWING):
                    return window
        except Exception:
            continue
    return None


def closed_port():
    """A loopback port that nothing listens on: a connection is refused."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def failed_update_check(orca, harness, home):
    """Check for updates, chosen from the keyboard, against a server that
    refuses the connection: the error is spoken, and once its box is closed
    the focus is back in the input box, where the next digit typed counts."""
    key_folder = os.path.join(home, "key")
    os.makedirs(key_folder)
    public_key, _ = make_key(key_folder)
    config_home = os.path.join(home, "harness")
    os.makedirs(config_home)
    process = start_program(harness, config_home,
                            arguments=[f"http://127.0.0.1:{closed_port()}/update.htm", public_key])
    window = wait_for_main_window(process)
    orca.wait_for_speech("Input text", whole=False)
    typed("1")
    orca.wait_for_speech("25")
    # The menu bar by a tap of Alt, then its third item.
    key("alt")
    orca.wait_for_speech("Exit", whole=False)
    key("Right")
    orca.wait_for_speech("Settings", whole=False)
    key("Right")
    orca.wait_for_speech("Check for updates", whole=False)
    key("Return")
    orca.wait_for_speech("Cannot download data from the web!", whole=False)
    # The box's OK pressed by its action, as a screen reader's "activate"
    # does. (A key that closes a box is held back by Qt's screen-reader
    # bridge, whose late copy for the box's gone button Qt never frees; the
    # sanitizer build's leak check would take that for the program's.)
    box = wait_for("the error box", lambda: alert_of(process.pid))
    ok = wait_for('"OK" in the error box', lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    ok.queryAction().doAction(0)
    wait_for_focus_in_input(window, "the failed update check")
    typed("0")
    spoken_once(orca, "254", orca.wait_for_speech("254"))
    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly after the update check")
    return process


def main():
    program = sys.argv[1]
    harness = sys.argv[4]
    home = tempfile.mkdtemp()
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("Openbox to manage the screen",
             lambda: True if "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                           capture_output=True, text=True).stdout else None)
    ensure_accessibility_bus()
    orca = Orca(home)
    process = None
    try:
        orca.start()
        config_home = os.path.join(home, "calvane")
        os.makedirs(config_home)
        process = start_program(program, config_home)
        window = wait_for_main_window(process)
        orca.wait_for_speech("Input text", whole=False)

        # Typing: each key's result.
        for digit, result in (("1", "25"), ("0", "254")):
            typed(digit)
            spoken_once(orca, result, orca.wait_for_speech(result))

        # Word by word through the input box, as Orca users move: Orca asks
        # for the word at the caret, the text's end included, and the
        # program goes on answering.
        # Control is held down over the arrow's press and release, as a hand
        # does: Orca tells word from character moves by the keys down when the
        # caret's move reaches it.
        for arrow in ("Left", "Right"):
            subprocess.run(["xdotool", "keydown", "Control_L", "key", arrow], check=True)
            orca.wait_for_speech("10")
            subprocess.run(["xdotool", "keyup", "Control_L"], check=True)
        orca.settle()
        typed("0")
        spoken_once(orca, "2540", orca.wait_for_speech("2540"))
        key("BackSpace")
        spoken_once(orca, "254", orca.wait_for_speech("254"))

        # A keyboard selection is said once the focus leaves its group.
        key("Tab")
        orca.wait_for_speech("Inches to Millimeters", whole=False)
        key("Down")
        orca.wait_for_speech("Inches to Centimeters", whole=False)
        key("Tab")
        spoken_once(orca, "25", orca.wait_for_speech("25"))

        # Page changes say the page.
        key("ctrl+Tab")
        spoken_once(orca, "Weight", orca.wait_for_speech("Weight"))
        area = wait_for("the Area tab", lambda: find(window, pyatspi.ROLE_PAGE_TAB, "Area"))
        click(area)
        spoken_once(orca, "Area", orca.wait_for_speech("Area"))
        if not area.getState().contains(pyatspi.STATE_SELECTED):
            fail("the Area tab is not selected on the accessibility bus")

        # Decimal places chosen from the Settings menu.
        settings = wait_for("the Settings menu", lambda: find(window, MENU_ROLES, "Settings"))
        click(settings)
        two = wait_for("\"  2 decimal places\"", lambda: find(settings, MENU_ROLES, "  2 decimal places"))
        click(two)
        spoken_once(orca, "25.40", orca.wait_for_speech("25.40"))

        # Deleting a digit.
        key("BackSpace")
        spoken_once(orca, "2.54", orca.wait_for_speech("2.54"))

        # A conversion of a page without a selection, by the keyboard alone:
        # Kilograms to Pounds on the Weight page.
        key("ctrl+shift+Tab")
        spoken_once(orca, "Weight", orca.wait_for_speech("Weight"))
        key("Tab")
        orca.wait_for_speech("Grains to Grams", whole=False)
        key("Right")
        orca.wait_for_speech("Grams to Grains", whole=False)
        for item in ("Grams to Ounces", "Grams to Ounces troy", "Kilograms to Pounds"):
            key("Down")
            orca.wait_for_speech(item, whole=False)
        key("Tab")
        spoken_once(orca, "2.20", orca.wait_for_speech("2.20"))

        # The calendar says the month it steps to.
        for _ in range(4):
            key("ctrl+Tab")
        spoken_once(orca, "Temperatures & Dates", orca.wait_for_speech("Temperatures & Dates"))
        month, year = shown_month(window)
        month, year = (month + 1, year) if month < 11 else (0, year + 1)
        key("alt+n")
        orca.wait_for_speech(f"{MONTHS[month]}, {year}", whole=False)
        if shown_month(window) != (month, year):
            fail(f"the table of days does not show {MONTHS[month]} {year} after the step")
        check_table_of_days(window)
        wait_for_focus_in_input(window, "a month step")

        # Escape closes the help window, and the focus is back in the input box.
        key("alt+h")
        orca.wait_for_speech("Calvane Help", whole=False)
        wait_for("the help window on the bus", lambda: program_window("Calvane Help", process.pid))
        key("Escape")
        wait_for("the help window to close",
                 lambda: True if program_window("Calvane Help", process.pid) is None else None)
        wait_for_focus_in_input(window, "the help window closed by Escape")

        choose_exit(window)
        if wait_for_exit(process) != 0:
            fail("the program did not end cleanly")

        process = failed_update_check(orca, harness, home)
        log("Orca test passed")
    finally:
        if process and process.poll() is None:
            process.kill()
        orca.stop()
        manager.terminate()
        if os.environ.get("CALVANE_E2E_KEEP"):
            log(f"kept Orca's home and debug log in {home}")
        else:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
