#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks for an update as a person would, through the accessibility bus,
with the program's windows and update module pointed at the test's own
nginx and minisign key.

  swap    While "Update has been downloaded." is on the screen (after the
          signature was checked, before the start), another file is put
          where the update was said to be and where an older program put
          it, by the same user and (when the test runs as root) by another
          one. Only the signed update may ever run.
  memory  A 300 MB signed release at loopback speed: the program's peak
          resident memory rises by at most 64 MiB, and the release runs.
  exit    While the page, then the update file, comes in (its first bytes
          sent, the rest held back) and its progress window shows, Exit is
          chosen through the accessibility bus, and with a click on the
          menu bar during the file: the program ends, saves its settings,
          starts nothing and leaves nothing in the temporary folder.

usage: update_client.py HARNESS SCREEN_WIDTH SCREEN_HEIGHT swap|memory|exit
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import pyatspi

from calvane_e2e import check_border_icons, choose_exit, fail, find, log, program_window, read_settings, \
    start_program, wait_for, wait_for_exit, wait_for_main_window

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nginx"))
from nginx_server import Nginx  # noqa: E402

NOBODY = 65534
RELEASE_NAME = "setup.sh"
PARAMETERS = "--from-update 'two words'"
MEMORY_RELEASE_BYTES = 300 * 1000 * 1000
MEMORY_MARGIN = 64 * 1024 * 1024


def release_script(marker):
    """A release that records that it ran, and with which arguments."""
    return f'#!/bin/sh\nprintf "%s\\n" "$@" > "$CALVANE_E2E_MARKERS/{marker}"\nexit 0\n'.encode()


def make_key(folder):
    """A minisign key pair without a password; the public key's base64 line."""
    public, secret = os.path.join(folder, "test.pub"), os.path.join(folder, "test.key")
    subprocess.run(["minisign", "-G", "-W", "-p", public, "-s", secret], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(public) as f:
        return f.read().splitlines()[1], secret


def sign(secret, path, comment):
    subprocess.run(["minisign", "-S", "-s", secret, "-m", path, "-t", comment], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def publish(nginx, secret, release):
    """Puts the page, the release and its signature on the server."""
    files = os.path.join(nginx.www, "files")
    os.makedirs(files, exist_ok=True)
    path = os.path.join(files, RELEASE_NAME)
    release(path)
    sign(secret, path, f"version=4.3 file={RELEASE_NAME} params={PARAMETERS}")
    with open(os.path.join(nginx.www, "update.htm"), "w") as f:
        f.write('<html><head>\n<META NAME="mxProduct" CONTENT="Calvane">\n<META NAME="mxVersion" CONTENT="4.3">\n'
                f'<META NAME="mxDownload" CONTENT="files/{RELEASE_NAME}">\n'
                f'<META NAME="mxClientSideName" CONTENT="{RELEASE_NAME}">\n'
                f'<META NAME="mxRunParameters" CONTENT="{PARAMETERS}">\n'
                '</head><body><p>Calvane 4.3 is out.</p></body></html>\n')


def window_text(window):
    texts = []
    for node in _descendants(window):
        try:
            if node.getRole() == pyatspi.ROLE_LABEL and node.name:
                texts.append(node.name)
        except Exception:
            continue
    return "\n".join(texts)


def _descendants(node, depth=0):
    if node is None or depth > 20:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from _descendants(node.getChildAtIndex(i), depth + 1)
        except Exception:
            continue


def answer(pid, title, button, text=None):
    """Waits for the window `title` (holding `text`, if given), presses
    `button` in it and returns its text."""
    def shown():
        window = program_window(title, pid)
        if window is None or (text is not None and text not in window_text(window)):
            return None
        return window
    window = wait_for(f'the "{title}" window' + (f' saying "{text}"' if text else ""), shown, seconds=120)
    said = window_text(window)
    found = wait_for(f'"{button}" in "{title}"', lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, button))
    found.queryAction().doAction(0)
    log(f'ok: "{title}" said {said!r}; pressed {button}')
    return said


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.MULTILINE).group(1)) * 1024


def as_nobody(*command):
    """Runs `command` as another user; its exit status."""
    return subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def swap_at_the_worst_moment(temp_folder, destination, unsigned):
    """What an attacker tries while the verified update waits to be started."""
    folder = os.path.dirname(destination)
    if os.path.dirname(folder) != temp_folder or not os.path.basename(folder).startswith("calvane-update-"):
        fail(f"the update was not put in a folder of its own in {temp_folder}: {destination}")
    mode = os.lstat(folder)
    if stat.S_IMODE(mode.st_mode) != 0o700 or mode.st_uid != os.geteuid():
        fail(f"{folder} has mode {oct(stat.S_IMODE(mode.st_mode))}, owner {mode.st_uid}")
    # The same user, at the name an earlier program used.
    shutil.copy(unsigned, os.path.join(temp_folder, RELEASE_NAME))
    os.chmod(os.path.join(temp_folder, RELEASE_NAME), 0o755)
    log("ok: the same user put an unsigned file at the temporary folder's own setup.sh")
    if os.geteuid() != 0:
        log("note: not root, so no other user can be tried")
        return
    # Another user, at the very place shown and by replacing the folder.
    attempts = {
        "rename a file over the update": ["sh", "-c", f'cp "{unsigned}" "{temp_folder}/x" && mv -f "{temp_folder}/x" "{destination}"'],
        "write into the update": ["sh", "-c", f'cat "{unsigned}" > "{destination}"'],
        "move the update's folder away": ["mv", folder, folder + ".gone"],
    }
    for what, command in attempts.items():
        if as_nobody(*command) == 0:
            fail(f"another user could {what}")
        log(f"ok: another user could not {what}")


def check_for_update(harness, key, nginx, work, markers, temp_folder, release_kind):
    process = start_program(harness, work, arguments=[nginx.url("http", "/update.htm"), key],
                            extra_env={"TMPDIR": temp_folder, "CALVANE_E2E_MARKERS": markers})
    window = wait_for_main_window(process)
    before = peak_memory(process.pid)
    log(f"the program's peak memory before the check: {before / 2**20:.1f} MiB")

    check = wait_for('"Check for updates"', lambda: find(window, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM),
                                                           "Check for updates"))
    # A click, not the item's action: the check runs inside the command, and
    # an action's caller would wait for its end.
    x, y, w, h = check.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")
    answer(process.pid, "Warning", "Yes", "but version 4.3 is available")
    # The information window can be resized and has no title-bar buttons.
    wait_for('the "mxWebUpdate" window', lambda: program_window("mxWebUpdate", process.pid), seconds=120)
    check_border_icons(process.pid, "mxWebUpdate", [], resizable=True)
    answer(process.pid, "mxWebUpdate", "OK")
    notice = answer(process.pid, "Information", "OK", "Update will be downloaded to ")
    destination = notice.split("Update will be downloaded to ", 1)[1].strip()

    def downloaded():
        window = program_window("Information", process.pid)
        return window if window is not None and "Update has been downloaded." in window_text(window) else None
    wait_for('"Update has been downloaded."', downloaded, seconds=300)
    peak = peak_memory(process.pid)
    if release_kind == "swap":
        swap_at_the_worst_moment(temp_folder, destination, os.path.join(work, "unsigned.sh"))
    answer(process.pid, "Information", "OK", "Update has been downloaded.")

    wait_for("the signed release to run",
             lambda: True if os.path.exists(os.path.join(markers, "signed-ran")) else None, seconds=60)
    with open(os.path.join(markers, "signed-ran")) as f:
        arguments = f.read().splitlines()
    if arguments != ["--from-update", "two words"]:
        fail(f"the release ran with {arguments}")
    log(f"ok: the signed release ran, with {arguments}")
    if os.path.exists(os.path.join(markers, "unsigned-ran")):
        fail("an unsigned file ran")
    log("ok: nothing unsigned ran")

    choose_exit(window)
    if wait_for_exit(process) != 0:
        fail("the program did not end cleanly")
    return before, peak


class HeldServer:
    """The page and a release on 127.0.0.1, plain http. The transfer
    `held` ("page" or "file") announces its length and sends its first
    bytes; the rest is held back until the program closes the connection."""

    def __init__(self, held):
        self.first_bytes_sent = threading.Event()
        self.held_ended = threading.Event()
        self._stop = threading.Event()
        server = self
        page = ('<META NAME="mxProduct" CONTENT="Calvane">\n<META NAME="mxVersion" CONTENT="4.3">\n'
                f'<META NAME="mxDownload" CONTENT="files/{RELEASE_NAME}">\n'
                f'<META NAME="mxClientSideName" CONTENT="{RELEASE_NAME}">\n'
                '<p>Calvane 4.3 is out.</p>\n').encode()
        contents = {"/update.htm": ("page", page), f"/files/{RELEASE_NAME}": ("file", release_script("signed-ran"))}

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path not in contents:
                    self.send_error(404)
                    return
                transfer, body = contents[self.path]
                self.send_response(200)
                self.send_header("Content-Length", str(len(body) + (1 << 20 if transfer == held else 0)))
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                if transfer != held:
                    return
                server.first_bytes_sent.set()
                while not server._stop.is_set():
                    try:
                        self.connection.settimeout(0.2)
                        if self.connection.recv(1) == b"":
                            break
                    except TimeoutError:
                        continue
                    except OSError:
                        break
                server.held_ended.set()

            def log_message(self, *arguments):
                pass

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}{path}"

    def stop(self):
        self._stop.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def exit_during(held, way, harness, key, work):
    """Exit chosen while the `held` transfer comes in, its progress window
    showing: by the menu item's accessible action, or by a click on it."""
    log(f"-- Exit during the {held}, by {way}")
    server = HeldServer(held)
    run = tempfile.mkdtemp(dir=work)
    try:
        config_home, markers, temp_folder, runtime = (os.path.join(run, name)
                                                      for name in ("config", "markers", "tmp", "runtime"))
        for folder in (config_home, markers, temp_folder, runtime):
            os.makedirs(folder, mode=0o700)
        # XDG_RUNTIME_DIR: else Qt makes a folder of its own in the temporary folder.
        process = start_program(harness, config_home, arguments=[server.url("/update.htm"), key],
                                extra_env={"TMPDIR": temp_folder, "CALVANE_E2E_MARKERS": markers,
                                           "XDG_RUNTIME_DIR": runtime})
        window = wait_for_main_window(process)
        check = wait_for('"Check for updates"', lambda: find(window, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM),
                                                               "Check for updates"))
        click(check)
        if held == "file":
            answer(process.pid, "Warning", "Yes", "but version 4.3 is available")
            answer(process.pid, "mxWebUpdate", "OK")
            answer(process.pid, "Information", "OK", "Update will be downloaded to ")
        wait_for(f"the {held}'s first bytes to be sent", lambda: True if server.first_bytes_sent.is_set() else None)
        progress = wait_for('the progress window "Check for updates"',
                            lambda: program_window("Check for updates", process.pid))
        log(f"ok: the progress window shows: {window_text(progress)!r}")
        if way == "click":
            click(wait_for('"Exit"', lambda: find(window, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM), "Exit")))
        else:
            choose_exit(window)
        if wait_for_exit(process) != 0:
            fail("the program did not end cleanly")
        log("ok: the program ended")
        if not server.held_ended.wait(30):
            fail("the program's connection to the server stayed open")
        left = [os.path.join(folder, name) for folder, folders, names in os.walk(temp_folder)
                for name in folders + names]
        if left:
            fail(f"left in the temporary folder: {left}")
        if os.path.exists(os.path.join(markers, "signed-ran")):
            fail("the release ran")
        if "Decimal Number" not in read_settings(config_home):
            fail("Exit did not save the settings")
        log("ok: nothing started or left in the temporary folder, and the settings saved")
    finally:
        server.stop()


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")


def main():
    harness, mode = sys.argv[1], sys.argv[4]
    if mode == "exit":
        work = tempfile.mkdtemp()
        try:
            key, _ = make_key(work)
            for held, way in (("page", "action"), ("file", "action"), ("file", "click")):
                exit_during(held, way, harness, key, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        return
    work = tempfile.mkdtemp()
    nginx = Nginx(os.path.join(work, "nginx"))
    try:
        nginx.start()
        key, secret = make_key(work)
        markers = os.path.join(work, "markers")
        os.makedirs(markers)
        os.chmod(work, 0o755)
        os.chmod(markers, 0o777)  # another user's unsigned file could write here, if it ever ran
        # A temporary folder shared as /tmp is: writable by all, sticky.
        temp_folder = os.path.join(work, "shared-tmp")
        os.makedirs(temp_folder)
        os.chmod(temp_folder, 0o1777)
        with open(os.path.join(work, "unsigned.sh"), "wb") as f:
            f.write(release_script("unsigned-ran"))
        os.chmod(os.path.join(work, "unsigned.sh"), 0o755)

        if mode == "swap":
            def release(path):
                with open(path, "wb") as f:
                    f.write(release_script("signed-ran"))
        else:
            def release(path):
                with open(path, "wb") as f:
                    f.write(release_script("signed-ran"))
                    f.truncate(MEMORY_RELEASE_BYTES)
        publish(nginx, secret, release)
        before, peak = check_for_update(harness, key, nginx, work, markers, temp_folder, mode)
        if mode == "memory":
            log(f"peak memory: {before / 2**20:.1f} MiB before the check, {peak / 2**20:.1f} MiB after "
                f"downloading {MEMORY_RELEASE_BYTES / 1e6:.0f} MB")
            if peak > before + MEMORY_MARGIN:
                fail(f"the download raised the peak memory by {(peak - before) / 2**20:.1f} MiB")
            log("ok: the peak memory rose by at most 64 MiB")
    finally:
        nginx.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
