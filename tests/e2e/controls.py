#!/usr/bin/python3
"""Finds Frostelle's controls in its accessible tree (AT-SPI), as a screen reader or a test tool
on the desktop meets them, and prints where they are on the screen.

    controls.py --pid PID --window X Y W H [--scale F] [--wait SECONDS] CONTROL...

--window is the program's top-level X window as the X server has it (its position on the
screen and its size in screen pixels, frame excluded). Qt reports accessible extents in its
device-independent pixels, so under a scale factor they are mapped onto the screen: through
--scale (screen pixels per Qt pixel) when given, after waiting until the program has taken the
window's current size; otherwise through the ratio of the window's two sizes, once width and
height agree on it, printed first as "scale F". Then one line per CONTROL: "CONTROL x y width height" in screen pixels. Exits 1 with a
message when a control is not found within the wait (60 s: under the address sanitizer on two
cores beside other tests the tree can take many seconds to appear or to follow a resize).

The controls are looked up by role and accessible name (or the text of a label that names
them); CONTROLS below says what each may look like, so a new name or role is one more entry.
"""

import argparse
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "Koch'sche Frostelle"

# Seconds to wait for the program's accessible tree to show what is looked for.
WAIT = 60

R = pyatspi  # the role constants, short

# A control: the roles it may have, the names it may go by (German first, then older or toolkit
# names), and where to look: inside another control, or anywhere in the window.
CONTROLS = {
    # The depth control as a whole: a spin button, or the widget that holds the editor and the
    # arrow buttons, or only an editor.
    "depth": dict(roles=[R.ROLE_SPIN_BUTTON, R.ROLE_FILLER, R.ROLE_PANEL, R.ROLE_TEXT],
                  names=["Tiefe"]),
    # Where typing goes: the editor inside the depth control.
    "depth-editor": dict(roles=[R.ROLE_TEXT, R.ROLE_ENTRY, R.ROLE_PASSWORD_TEXT],
                         names=None, inside="depth"),
    "depth-up": dict(roles=[R.ROLE_PUSH_BUTTON], names=["Höher", "Hoch", "Up"],
                     inside="depth", half="upper"),
    "depth-down": dict(roles=[R.ROLE_PUSH_BUTTON], names=["Niedriger", "Runter", "Down"],
                       inside="depth", half="lower"),
    "draw": dict(roles=[R.ROLE_PUSH_BUTTON], names=["Zeichnen"]),
}


def normalised(name):
    # A label's "Tiefe:" and a mnemonic's "&Zeichnen" name the same control as "Tiefe", "Zeichnen".
    return (name or "").replace("&", "").strip().rstrip(":").strip()


def descendants(accessible):
    """The accessible and everything below it, parents before children."""
    yield accessible
    for child in accessible:
        if child is not None:
            yield from descendants(child)


def names_of(accessible):
    names = {normalised(accessible.name)}
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.add(normalised(relation.getTarget(i).name))
    return names


def find_application(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def find_window(application):
    for child in application:
        if child is not None and normalised(child.name) == TITLE:
            return child
    return None


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


class Finder:
    def __init__(self, window):
        self.window = window
        self.found = {}

    def accessible(self, key):
        """The control's accessible, or None; the outermost match, so that a named container
        wins over a child that shares its name."""
        if key not in self.found:
            control = CONTROLS[key]
            scope = self.accessible(control["inside"]) if "inside" in control else self.window
            self.found[key] = None
            if scope is not None:
                wanted = {normalised(n) for n in control["names"]} if control["names"] else None
                for candidate in descendants(scope):
                    if candidate is scope or candidate.getRole() not in control["roles"]:
                        continue
                    if wanted is None or names_of(candidate) & wanted:
                        self.found[key] = candidate
                        break
        return self.found[key]

    def rectangle(self, key):
        """The control's extents in Qt's pixels, or None."""
        found = self.accessible(key)
        if found is not None:
            return extents(found)
        control = CONTROLS[key]
        if key == "depth-editor":
            # A depth control that exposes no editor of its own is typed into where it has no
            # arrows.
            depth = self.rectangle("depth")
            column = self.arrow_column()
            if depth is None or column is None:
                return depth
            return (depth[0], depth[1], max(1, column[0] - depth[0]), depth[3])
        if "half" in control:
            # Arrows that are not accessible themselves: the upper and lower half of the column
            # that the depth control's editor leaves free.
            column = self.arrow_column()
            if column is None:
                return None
            x, y, w, h = column
            upper = h // 2
            return (x, y, w, upper) if control["half"] == "upper" else (x, y + upper, w, h - upper)
        return None

    def arrow_column(self):
        depth = self.accessible("depth")
        editor = self.accessible("depth-editor")
        if depth is None or editor is None:
            return None
        dx, dy, dw, dh = extents(depth)
        ex, _, ew, _ = extents(editor)
        right = ex + ew
        if right >= dx + dw:
            return None
        return (right, dy, dx + dw - right, dh)


def on_screen(rectangle, window_qt, window_screen, scale):
    """Maps a rectangle in Qt's pixels onto the screen, from the window's corner."""
    qx, qy, _, _ = window_qt
    sx, sy, _, _ = window_screen
    x, y, w, h = rectangle
    left, top = sx + (x - qx) * scale, sy + (y - qy) * scale
    right, bottom = sx + (x + w - qx) * scale, sy + (y + h - qy) * scale
    return (round(left), round(top), round(right) - round(left), round(bottom) - round(top))


def scale_between(window_qt, window_screen):
    """The scale (screen pixels per Qt pixel) that maps the window's size in Qt's pixels, which
    Qt rounds from the screen's to the nearest whole pixel, onto its size on the screen in both
    directions; None while no scale does. They disagree for a moment when the program has asked
    for a size that the X server has not given yet: a scale learnt from the width then would
    miss every later size by a pixel or two."""
    low, high = 0.0, float("inf")
    for q, s in zip(window_qt[2:], window_screen[2:]):
        low = max(low, s / (q + 0.5))
        high = min(high, s / (q - 0.5))
    return (low + high) / 2 if low <= high else None


def has_size_of(window_qt, window_screen, scale):
    """Whether the program has taken the window's size, to the pixel its scale rounds to."""
    return all(abs(q * scale - s) <= max(1, scale)
               for q, s in zip(window_qt[2:], window_screen[2:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--window", type=int, nargs=4, required=True,
                        metavar=("X", "Y", "W", "H"))
    parser.add_argument("--scale", type=float)
    parser.add_argument("--wait", type=float, default=WAIT)
    parser.add_argument("controls", nargs="+", choices=sorted(CONTROLS) + ["window", "panel"])
    arguments = parser.parse_args()

    # The program registers with the accessibility bus some time after its window appears, and
    # its tree follows a resize some time after the X server has the new size.
    deadline = time.monotonic() + arguments.wait
    while True:
        try:
            found, missing, window_qt, rectangles, scale = look_up(arguments)
        except GLib.Error as error:
            # An accessible that went away while it was read (the tree is rebuilt): look again.
            found, missing = False, f"an accessible that went away ({error.message})"
        if found:
            break
        if time.monotonic() > deadline:
            sys.exit(f"controls.py: not found in the accessible tree: {missing}")
        time.sleep(0.2)

    if arguments.scale is None:
        print("scale", scale)
    for key in arguments.controls:
        print(key, *on_screen(rectangles[key], window_qt, arguments.window, scale))


def look_up(arguments):
    """One look at the tree: (found, what is missing, the window's extents, the controls'
    rectangles, the scale)."""
    application = find_application(arguments.pid)
    if application is None:
        return False, "the application", None, {}, None
    window = find_window(application)
    if window is None:
        return False, f'its window "{TITLE}"', None, {}, None
    window_qt = extents(window)
    finder = Finder(window)
    rectangles = {}
    for key in arguments.controls:
        if key == "window":
            rectangles[key] = window_qt
        elif key == "panel":
            # The panel is the part of the window that holds the depth control.
            holder = finder.accessible("depth")
            while holder is not None and holder.parent != window:
                holder = holder.parent
            rectangles[key] = extents(holder) if holder is not None else None
        else:
            rectangles[key] = finder.rectangle(key)
    missing = ", ".join(k for k, r in rectangles.items() if r is None)
    if missing or window_qt[2] <= 0 or window_qt[3] <= 0:
        return False, missing or "the window's extents", window_qt, rectangles, None
    scale = arguments.scale
    if scale is None:
        scale = scale_between(window_qt, arguments.window)
        if scale is not None:
            return True, "", window_qt, rectangles, scale
    elif has_size_of(window_qt, arguments.window, scale):
        return True, "", window_qt, rectangles, scale
    at_scale = f" at scale {scale:g}" if scale is not None else ""
    missing = (f"the window's size {arguments.window[2]}x{arguments.window[3]} (the tree has"
               f" {window_qt[2]}x{window_qt[3]}{at_scale})")
    return False, missing, window_qt, rectangles, scale


if __name__ == "__main__":
    main()
