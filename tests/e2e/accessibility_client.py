#!/usr/bin/python3
"""Uses Calvane as a person with a screen reader would, through the
accessibility bus: types 12, picks "Feet to Meters", reads the result,
chooses two decimal places, reads it again, then exits.

usage: accessibility_client.py SETTINGS_FILE
"""
import sys
import time

import pyatspi


def log(text):
    print(text, flush=True)


def wait_for(what, find, seconds=60.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    raise SystemExit(f"FAIL: {what} not found within {seconds} s")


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


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == "Calvane v4.3":
                return window
    return None


def text_of(node):
    return node.queryText().getText(0, -1)


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")


def type_text(text):
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
        time.sleep(0.05)


def expect(what, get, wanted, seconds=60.0):
    deadline = time.monotonic() + seconds
    value = None
    while time.monotonic() < deadline:
        value = get()
        if value == wanted:
            log(f"ok: {what} = {value!r}")
            return
        time.sleep(0.1)
    raise SystemExit(f"FAIL: {what} is {value!r}, expected {wanted!r}")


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
    expect("the input box's description", lambda: input_box.description, " 4")

    menu_roles = (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM)
    settings = wait_for("the Settings menu", lambda: find(window, menu_roles, "Settings"))
    click(settings)
    two = wait_for("\"  2 decimal places\"", lambda: find(settings, menu_roles, "  2 decimal places"))
    two.queryAction().doAction(0)
    expect("the result", lambda: text_of(result_box), "3.66")
    expect("the input box's description", lambda: input_box.description, "3.66")

    exit_item = wait_for("\"Exit\"", lambda: find(window, menu_roles, "Exit"))
    exit_item.queryAction().doAction(0)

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
