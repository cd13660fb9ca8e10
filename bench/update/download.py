#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The update's download beside curl's, side by side in one run.

Starts the tests' own nginx on loopback (tests/nginx/nginx_server.py) with
a signed release of SIZE bytes (sparse on the server's side, or random
bytes with --random), then, for each transport and run, in turn:

  curl -s -o FILE          the file alone, over the same transport
  calvane-update-probe     one update check with the real component and
                           the program's progress window: from the
                           destination notice to "downloaded" (the file,
                           its signature and the check of it)

and prints each time, the medians, their ratio, and the probe's peak
memory above its own before the check.

usage: bench/update/download.py [--probe PATH] [--size BYTES] [--runs N]
                                [--transport http|https|http2 ...] [--one-cpu]
                                [--random]
The probe is built as build/tests/update/calvane-update-probe.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "nginx"))
from nginx_server import Nginx  # noqa: E402

NAME = "setup.sh"
HEAD = b"#!/bin/sh\nexit 0\n"


def make_release(path, size, random_bytes):
    with open(path, "wb") as f:
        f.write(HEAD)
        if random_bytes:
            left = size - len(HEAD)
            while left > 0:
                block = os.urandom(min(left, 1 << 24))
                f.write(block)
                left -= len(block)
        else:
            f.truncate(size)


def sign(work, path):
    public, secret = os.path.join(work, "bench.pub"), os.path.join(work, "bench.key")
    subprocess.run(["minisign", "-G", "-W", "-p", public, "-s", secret], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["minisign", "-S", "-s", secret, "-m", path, "-t", f"version=4.3 file={NAME} params="],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(public) as f:
        return f.read().splitlines()[1]


def curl_seconds(nginx, transport, output):
    protocol = {"http": "--http1.1", "https": "--http1.1", "http2": "--http2"}[transport]
    command = ["curl", "-s", protocol, "--cacert", nginx.ca, "-o", output, nginx.url(transport, "/files/" + NAME)]
    start = time.monotonic()
    subprocess.run(command, check=True)
    seconds = time.monotonic() - start
    os.unlink(output)
    return seconds


def probe(probe_path, nginx, transport, key, temp, one_cpu):
    command = [probe_path, "--no-start"] + (["--one-cpu"] if one_cpu else []) + \
              [nginx.url(transport, "/update.htm"), key, nginx.ca]
    result = subprocess.run(command, check=True, capture_output=True, text=True,
                            env=dict(os.environ, TMPDIR=temp))
    values = dict(line.split(" ", 1) for line in result.stdout.splitlines() if " " in line)
    if values.get("outcome") != "downloaded":
        sys.exit(f"the check did not download the release over {transport}: {result.stdout}{result.stderr}")
    destination = values["destination"]
    os.unlink(destination)
    os.rmdir(os.path.dirname(destination))
    return int(values["download-ms"]) / 1000, (int(values["peak-kib"]) - int(values["before-kib"])) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", default=os.path.join(ROOT, "build", "tests", "update", "calvane-update-probe"))
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--transport", action="append", choices=("http", "https", "http2"))
    parser.add_argument("--one-cpu", action="store_true")
    parser.add_argument("--random", action="store_true")
    arguments = parser.parse_args()
    transports = arguments.transport or ["http", "https", "http2"]

    work = tempfile.mkdtemp(prefix="calvane-bench-")
    nginx = Nginx(os.path.join(work, "nginx"))
    try:
        nginx.start()
        os.makedirs(os.path.join(nginx.www, "files"))
        release = os.path.join(nginx.www, "files", NAME)
        make_release(release, arguments.size, arguments.random)
        key = sign(work, release)
        with open(os.path.join(nginx.www, "update.htm"), "w") as f:
            f.write('<html><head>\n<META NAME="mxProduct" CONTENT="Calvane">\n'
                    '<META NAME="mxVersion" CONTENT="4.3">\n'
                    f'<META NAME="mxDownload" CONTENT="files/{NAME}">\n'
                    f'<META NAME="mxClientSideName" CONTENT="{NAME}">\n</head></html>\n')
        temp = os.path.join(work, "tmp")
        os.makedirs(temp, mode=0o700)
        # Once each, so that the file is in the page cache for every run.
        curl_seconds(nginx, transports[0], os.path.join(work, "warm"))

        print(f"{arguments.size} bytes ({'random' if arguments.random else 'sparse'}), "
              f"{arguments.runs} runs{', one CPU' if arguments.one_cpu else ''}")
        for transport in transports:
            curls, checks, memory = [], [], []
            for _ in range(arguments.runs):
                curls.append(curl_seconds(nginx, transport, os.path.join(work, "curl.out")))
                seconds, mib = probe(arguments.probe, nginx, transport, key, temp, arguments.one_cpu)
                checks.append(seconds)
                memory.append(mib)
            curl, check = statistics.median(curls), statistics.median(checks)
            print(f"{transport:6} curl {' '.join(f'{s:.2f}' for s in curls)} s, "
                  f"check {' '.join(f'{s:.2f}' for s in checks)} s; "
                  f"medians {curl:.2f} s / {check:.2f} s, ratio {check / curl:.2f}; "
                  f"peak memory +{max(memory):.1f} MiB")
    finally:
        nginx.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
