#!/usr/bin/python3
"""Run by on-wayland.sh: frostelle opens its window on the display Qt takes, and asks no other.
- A compositor that starts its client hands it a connection (WAYLAND_SOCKET): the window opens on
  it, without WAYLAND_DISPLAY and with WAYLAND_DISPLAY naming another compositor, which here
  listens and never answers.
- With no platform chosen, Qt takes WAYLAND_DISPLAY's compositor before DISPLAY's X server: the
  window opens there, and an X server that never answers is not asked.
    on-wayland.sh displays-asked.py FROSTELLE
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
compositor_name = os.environ["WAYLAND_DISPLAY"]
compositor = os.path.join(runtime, compositor_name)
# Newer libwayland writes an object as wl_surface#19, older as wl_surface@19.
first_frame = re.compile(rb"-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]")
failures = 0


def fail(message):
    global failures
    print("FAIL: " + message)
    failures += 1


def silent_listener(address):
    """A socket that takes connections and never answers."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(address)
    listener.listen(4)
    listener.setblocking(False)
    return listener


other_compositor = silent_listener(os.path.join(runtime, "frostelle-other"))
# An X server's socket in the abstract namespace, where libxcb looks first, at a display number far
# above those X servers take: a number in use is passed over.
for number in range(7300, 7400):
    try:
        silent_x = silent_listener(f"\0/tmp/.X11-unix/X{number}")
        x_display = f":{number}"
        break
    except OSError:
        continue


def run(case, environment, handed):
    """Starts the program, handed a connection to the compositor or not; fails the case unless its
    first frame comes on that compositor, or if it connected to either silent listener."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM")}
    env.update(environment, WAYLAND_DEBUG="client")
    passed = []
    if handed:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.connect(compositor)
        env["WAYLAND_SOCKET"] = str(connection.fileno())
        passed = [connection.fileno()]
    child = subprocess.Popen([program], env=env, pass_fds=passed,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if handed:
        connection.close()
    log = b""
    shown = False
    deadline = time.monotonic() + 20
    while not shown and child.poll() is None and time.monotonic() < deadline:
        if select.select([child.stderr], [], [], 0.5)[0]:
            log += os.read(child.stderr.fileno(), 65536)
            shown = first_frame.search(log) is not None
    status = child.poll()
    child.terminate()
    child.wait()
    if shown:
        print(f"{case}: the window showed its first frame on the compositor")
    else:
        said = b"\n".join(line for line in log.splitlines() if not line.startswith(b"["))
        fail(f"{case}: no frame on the compositor (status {status}): {said.decode()[-400:]}")
    for listener, what in ((other_compositor, "WAYLAND_DISPLAY's other compositor"),
                           (silent_x, "the X server")):
        try:
            listener.accept()[0].close()
            fail(f"{case}: the program connected to {what}")
        except BlockingIOError:
            pass


wayland = {"QT_QPA_PLATFORM": "wayland"}
run("WAYLAND_SOCKET alone", wayland, handed=True)
run("WAYLAND_SOCKET beside another WAYLAND_DISPLAY",
    {**wayland, "WAYLAND_DISPLAY": "frostelle-other"}, handed=True)
run("WAYLAND_DISPLAY beside a silent DISPLAY, no platform chosen",
    {"WAYLAND_DISPLAY": compositor_name, "DISPLAY": x_display}, handed=False)
sys.exit(1 if failures else 0)
