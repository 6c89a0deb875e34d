#!/usr/bin/python3
"""Run by on-wayland.sh: a compositor that starts its client hands it a connection (WAYLAND_SOCKET).
frostelle opens its window on that connection, and asks no other compositor for anything: neither
without WAYLAND_DISPLAY nor with WAYLAND_DISPLAY naming another one, which here listens and never
answers.
    on-wayland.sh wayland-socket.py FROSTELLE
"""
import os
import re
import select
import socket
import subprocess
import sys
import time

program = sys.argv[1]
runtime = os.environ["XDG_RUNTIME_DIR"]
compositor = os.path.join(runtime, os.environ["WAYLAND_DISPLAY"])
# Newer libwayland writes an object as wl_surface#19, older as wl_surface@19.
first_frame = re.compile(rb"-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]")

other = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
other.bind(os.path.join(runtime, "frostelle-other"))
other.listen(4)
other.setblocking(False)

failures = 0


def fail(message):
    global failures
    print("FAIL: " + message)
    failures += 1


def run(case, environment):
    """Starts the program on a connection of its own to the compositor; whether it showed a frame."""
    handed = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    handed.connect(compositor)
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env.update(environment, WAYLAND_SOCKET=str(handed.fileno()), WAYLAND_DEBUG="client")
    child = subprocess.Popen([program, "-platform", "wayland"], env=env, pass_fds=[handed.fileno()],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    handed.close()
    log = b""
    shown = False
    deadline = time.monotonic() + 20
    while not shown and child.poll() is None and time.monotonic() < deadline:
        if select.select([child.stderr], [], [], 0.5)[0]:
            chunk = os.read(child.stderr.fileno(), 65536)
            log += chunk
            shown = first_frame.search(log) is not None
    status = child.poll()
    child.terminate()
    child.wait()
    if not shown:
        tail = b"\n".join(line for line in log.splitlines() if not line.startswith(b"["))
        fail(f"{case}: no frame on the handed connection (status {status}): {tail.decode()[-400:]}")
    else:
        print(f"{case}: the window showed its first frame on the handed connection")
    try:
        other.accept()[0].close()
        fail(f"{case}: the program connected to the other compositor, WAYLAND_DISPLAY's")
    except BlockingIOError:
        pass


run("WAYLAND_SOCKET alone", {})
run("WAYLAND_SOCKET beside another WAYLAND_DISPLAY", {"WAYLAND_DISPLAY": "frostelle-other"})
sys.exit(1 if failures else 0)
