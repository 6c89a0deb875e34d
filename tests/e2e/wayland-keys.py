"""Keys for a Wayland compositor that has no X server to type through.

    wayland-keys.py kwin|mutter KEY...
    wayland-keys.py kwin|mutter --from FILE

kwin types through KWin's fake-input protocol (org_kde_kwin_fake_input), mutter through its
RemoteDesktop D-Bus API on the session bus. A KEY is a name such as Tab, space, Return,
BackSpace, ctrl+a or ctrl+s, or text:WORDS, typed character by character on a US layout. Each key
goes down and up again before the next; the keys reach the window that has the keyboard focus.

With --from, the keys come from FILE (a named pipe), one line of KEYs at a time, until it ends;
each line is typed as it comes. mutter's headless seat has a keyboard only while a remote desktop
session lasts, so a window can take the focus only while this runs.
"""

import os
import socket
import struct
import sys
import time
import xml.etree.ElementTree as ElementTree

# Linux input event codes (linux/input-event-codes.h) of a US keyboard.
CODES = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42, "space": 57,
    "minus": 12, "equal": 13, "slash": 53, "period": 52, "comma": 51, "semicolon": 39,
    "apostrophe": 40, "grave": 41, "backslash": 43, "bracketleft": 26, "bracketright": 27,
    "alt": 56, "Up": 103, "Down": 108, "Left": 105, "Right": 106,
}
for index, letter in enumerate("qwertyuiop"):
    CODES[letter] = 16 + index
for index, letter in enumerate("asdfghjkl"):
    CODES[letter] = 30 + index
for index, letter in enumerate("zxcvbnm"):
    CODES[letter] = 44 + index
for index, digit in enumerate("1234567890"):
    CODES[digit] = 2 + index
PUNCTUATION = {
    "/": "slash", ".": "period", ",": "comma", "-": "minus", "=": "equal", " ": "space",
    ";": "semicolon", "'": "apostrophe", "`": "grave", "\\": "backslash", "[": "bracketleft",
    "]": "bracketright",
}
SHIFTED = {
    "_": "minus", "+": "equal", "?": "slash", ">": "period", "<": "comma", ":": "semicolon",
    '"': "apostrophe", "~": "grave", "|": "backslash", "{": "bracketleft", "}": "bracketright",
    "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8", "(": "9",
    ")": "0",
}


def strokes(key):
    """The presses of one KEY: lists of codes held together, the last one tapped."""
    if key.startswith("text:"):
        for character in key[len("text:"):]:
            if character in SHIFTED:
                yield [CODES["shift"], CODES[SHIFTED[character]]]
            elif character.isupper():
                yield [CODES["shift"], CODES[character.lower()]]
            elif character in PUNCTUATION:
                yield [CODES[PUNCTUATION[character]]]
            else:
                yield [CODES[character]]
        return
    yield [CODES[part] for part in key.split("+")]


def events(keys):
    """(code, pressed) in order, every code released again."""
    for key in keys:
        for held in strokes(key):
            for code in held:
                yield code, True
            for code in reversed(held):
                yield code, False


class WaylandConnection:
    """The Wayland wire protocol, as much of it as binding one global and sending requests."""

    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.next_id = 2
        self.buffer = b""
        self.globals = {}
        self.registry = self.new_id()
        self.send(1, 1, self.uint(self.registry))  # wl_display.get_registry
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def uint(value):
        return struct.pack("<I", value)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def send(self, target, opcode, arguments=b""):
        self.socket.sendall(struct.pack("<II", target, (8 + len(arguments)) << 16 | opcode) + arguments)

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, self.uint(callback))  # wl_display.sync
        while True:
            target, opcode, body = self.receive()
            if target == 1 and opcode == 0:
                code, length = struct.unpack_from("<II", body, 4)
                message = body[12:12 + length - 1].decode(errors="replace")
                raise RuntimeError(f"the compositor reported error {code}: {message}")
            if target == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                (version,) = struct.unpack_from("<I", body, 8 + length + (-length % 4))
                self.globals[interface] = (name, version)
            if target == callback and opcode == 0:  # wl_callback.done
                return

    def receive(self):
        while True:
            if len(self.buffer) >= 8:
                target, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    body = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    return target, word & 0xFFFF, body
            data = self.socket.recv(65536)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += data

    def bind(self, interface, version):
        name, offered = self.globals[interface]
        bound = self.new_id()
        self.send(self.registry, 0, self.uint(name) + self.string(interface)
                  + self.uint(min(version, offered)) + self.uint(bound))
        return bound, min(version, offered)


def key_lines(arguments):
    """The lines of keys to type: the arguments, or each line of the file after --from."""
    if arguments[0] != "--from":
        yield arguments
        return
    with open(arguments[1]) as lines:
        for line in lines:
            yield line.split()


def kwin_keys(lines):
    # The protocol's requests in the order of its description, which gives their numbers.
    description = ElementTree.parse("/usr/share/plasma-wayland-protocols/fake-input.xml")
    interface = description.find("interface[@name='org_kde_kwin_fake_input']")
    opcode = {request.get("name"): number for number, request in enumerate(interface.findall("request"))}
    connection = WaylandConnection()
    if "org_kde_kwin_fake_input" not in connection.globals:
        sys.exit("the compositor offers no org_kde_kwin_fake_input")
    device, version = connection.bind("org_kde_kwin_fake_input", 4)
    if version < 4:
        sys.exit(f"org_kde_kwin_fake_input {version} has no keyboard_key")
    connection.send(device, opcode["authenticate"],
                    connection.string("frostelle tests") + connection.string("typing into the window"))
    connection.roundtrip()
    for keys in lines:
        for code, pressed in events(keys):
            connection.send(device, opcode["keyboard_key"], connection.uint(code) + connection.uint(int(pressed)))
            connection.roundtrip()
            time.sleep(0.02)


def mutter_keys(lines):
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, interface, method, arguments=None, reply=None):
        return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, arguments,
                             GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)

    (session,) = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                      "CreateSession", None, "(o)").unpack()
    session_interface = "org.gnome.Mutter.RemoteDesktop.Session"
    call(session, session_interface, "Start")
    try:
        # The session's first key may be lost while mutter sets up its virtual keyboard: a
        # harmless one goes first.
        harmless = [(CODES["shift"], True), (CODES["shift"], False)]
        for code, pressed in harmless:
            call(session, session_interface, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))
        for keys in lines:
            for code, pressed in events(keys):
                call(session, session_interface, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))
                time.sleep(0.02)
    finally:
        call(session, session_interface, "Stop")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("kwin", "mutter"):
        sys.exit(__doc__)
    (kwin_keys if sys.argv[1] == "kwin" else mutter_keys)(key_lines(sys.argv[2:]))
