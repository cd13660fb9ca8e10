# SPDX-License-Identifier: MIT
"""Loaded by Orca's Python when the Orca test starts it (PYTHONPATH): Orca
writes its debug log through an 8 KB buffer, so what it has just spoken can
wait there until much later; the test reads the log as it goes, so that one
file is written a line at a time. Nothing else changes."""
import builtins
import os

_open = builtins.open
_log = os.environ.get("CALVANE_ORCA_DEBUG_LOG")


def _open_log_by_lines(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and file == _log and "w" in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _open_log_by_lines
