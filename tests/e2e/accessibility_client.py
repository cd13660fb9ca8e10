#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Uses Calvane as a person with a screen reader would, through the
accessibility bus: types 12, picks "Feet to Meters", reads the result and
its announcement, chooses two decimal places, reads them again, then exits.

usage: accessibility_client.py SETTINGS_FILE
"""
import sys
import time

import pyatspi

from calvane_e2e import MENU_ROLES, choose_exit, fail, find, log, main_window, text_of, wait_for


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")


def type_text(text):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
        time.sleep(0.05)


def expect(what, get, wanted):
    wait_for(f"{what} = {wanted!r}", lambda: True if get() == wanted else None)
    log(f"ok: {what} = {wanted!r}")


def main():
    settings_file = sys.argv[1]
    window = wait_for("the window \"Calvane v4.3\"", main_window)
    log("ok: found the window \"Calvane v4.3\"")
    input_box = wait_for("the input box", lambda: find(window, pyatspi.ROLE_TEXT, "Input"))
    result_box = wait_for("the result box", lambda: find(window, pyatspi.ROLE_TEXT, "Result"))
    expect("the result at start", lambda: text_of(result_box), " 0")

    input_box.queryComponent().grabFocus()
    # Keys go to whatever has the focus: wait until the input box has it.
    wait_for("the focus in the input box",
             lambda: True if input_box.getState().contains(pyatspi.STATE_FOCUSED) else None)
    type_text("12")
    expect("the input box", lambda: text_of(input_box), "12")

    feet = wait_for("\"Feet to Meters\"", lambda: find(window, pyatspi.ROLE_RADIO_BUTTON, "Feet to Meters"))
    click(feet)
    expect("the result", lambda: text_of(result_box), " 4")
    announcement = wait_for("the announcement", lambda: find(window, pyatspi.ROLE_NOTIFICATION, "4"))
    log(f"ok: a notification says {announcement.name!r}")

    settings = wait_for("the Settings menu", lambda: find(window, MENU_ROLES, "Settings"))
    click(settings)
    two = wait_for("\"  2 decimal places\"", lambda: find(settings, MENU_ROLES, "  2 decimal places"))
    # The Settings items are check boxes of their menu, with their tick.
    if two.getRole() != pyatspi.ROLE_CHECK_BOX:
        fail(f"\"  2 decimal places\" is a {two.getRoleName()}, not a check box")
    if two.getIndexInParent() != 2 or two.parent.getChildAtIndex(2) != two:
        fail(f"\"  2 decimal places\" stands at {two.getIndexInParent()} of its menu, not 2")
    # (Qt 6.4 does not pass the checkable state on; the role says it.)
    if two.getState().contains(pyatspi.STATE_CHECKED):
        fail("\"  2 decimal places\" is ticked before it is chosen")
    log("ok: \"  2 decimal places\" is an unticked check box of the Settings menu")
    two.queryAction().doAction(0)
    expect("the result", lambda: text_of(result_box), "3.66")
    expect("the tick of \"  2 decimal places\"", lambda: two.getState().contains(pyatspi.STATE_CHECKED), True)
    wait_for("the announcement of 3.66", lambda: find(window, pyatspi.ROLE_NOTIFICATION, "3.66"))
    log("ok: a notification says '3.66'")

    choose_exit(window)

    def saved():
        try:
            with open(settings_file, encoding="utf-8") as f:
                return "Decimal Number=2" in f.read().splitlines() or None
        except OSError:
            return None
    wait_for("\"Decimal Number=2\" in the settings file", saved)
    log("ok: the settings file holds Decimal Number=2")


if __name__ == "__main__":
    main()
