#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Starts two programs at the same moment on a first run (no settings file
yet), exits both, and checks that both opened, both ended without an error
and the settings file is whole; several rounds.

usage: two_instances_client.py PROGRAM SCREEN_WIDTH SCREEN_HEIGHT [ROUNDS]
"""
import sys
import tempfile

from calvane_e2e import (SETTINGS_VALUES, choose_exit, choose_from_settings_menu, fail, log, wait_for_main_window,
                         read_settings, start_program, wait_for, wait_for_exit)


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    for round_number in range(1, rounds + 1):
        config_home = tempfile.mkdtemp()
        first = start_program(program, config_home)
        second = start_program(program, config_home)
        windows = [wait_for_main_window(p) for p in (first, second)]
        # Different numbers of places, so both saves are seen in the file.
        choose_from_settings_menu(windows[0], "  3 decimal places")
        choose_from_settings_menu(windows[1], "  4 decimal places")
        for window in windows:
            choose_exit(window)
        # A failed save shows an error box and the program goes on running.
        codes = [wait_for_exit(p) for p in (first, second)]
        if codes != [0, 0]:
            fail(f"round {round_number}: exit codes {codes}")
        values = read_settings(config_home)
        if sorted(values) != sorted(SETTINGS_VALUES) or values["Decimal Number"] not in ("3", "4"):
            fail(f"round {round_number}: the settings file holds {values}")
        log(f"ok: round {round_number}, both saved, Decimal Number={values['Decimal Number']}")


if __name__ == "__main__":
    main()
