#!/usr/bin/python3
"""Reads and drives the running program through AT-SPI, as a screen reader does.

    atspi-check.py --pid PID tree         the roles, names, value and range; prints failures
    atspi-check.py --pid PID set VALUE    sets the depth through the value interface
    atspi-check.py --pid PID value        prints the depth's current value and text
    atspi-check.py --pid PID menu         walks the open menu with the Down key and prints the
                                          names of the items it reaches, one a line

The controls are found as controls.py finds them; this checks what they say about themselves.
"""

import argparse
import pathlib
import subprocess
import sys
import time
import xml.etree.ElementTree

import pyatspi
from gi.repository import GLib

import controls


def stored_depth():
    """The depth the form's stored layout (its .ui) opens with."""
    ui = pathlib.Path(__file__).resolve().parents[2] / "src" / "window" / "FrostellenUnit.ui"
    value = xml.etree.ElementTree.parse(ui).find(
        ".//widget[@name='TiefenSpinEdit']/property[@name='Value']/number")
    return int(value.text)


def spin_button(finder):
    spin = finder.accessible("depth")
    if spin is None or spin.getRole() != pyatspi.ROLE_SPIN_BUTTON:
        sys.exit("atspi-check.py: the depth control is no spin button")
    return spin


def text_of(finder):
    editor = finder.accessible("depth-editor")
    if editor is None:
        return None
    text = editor.queryText()
    return text.getText(0, text.characterCount)


def role_name(accessible):
    return accessible.getRoleName() if accessible is not None else None


def menu_items(steps):
    """The names of the open menu's items as a screen reader reads them out: each item that the
    Down key moves to announces itself by taking the focus. Disabled items are skipped."""
    names = []

    def focused(event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
            # Qt gives the item's text with its shortcut after a tab, and its mnemonic's "&".
            name = controls.normalised(event.source.name.split("\t")[0])
            if name not in names:
                names.append(name)

    def walk():
        subprocess.run(["xdotool", "key", "--delay", "50"] + ["Down"] * steps, check=False)
        GLib.timeout_add(500, pyatspi.Registry.stop)
        return False

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    GLib.timeout_add(200, walk)
    pyatspi.Registry.start()
    return names


def check_tree(window, finder):
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}: {actual!r}, wanted {wanted!r}")

    expect("the window's role", role_name(window), "frame")
    expect("the window's name", window.name, controls.TITLE)
    depth = finder.accessible("depth")
    panel = depth
    while panel is not None and panel.parent != window:
        panel = panel.parent
    expect("the panel's role", role_name(panel), "panel")
    expect("the depth control's role", role_name(depth), "spin button")
    if depth is not None and depth.getRole() == pyatspi.ROLE_SPIN_BUTTON:
        expect("its name", depth.name, "Tiefe:")
        value = depth.queryValue()
        expect("its range", (value.minimumValue, value.maximumValue), (0.0, 12.0))
        expect("its value", value.currentValue, float(stored_depth()))
        labels = [t.name for r in depth.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        expect("labelled by", labels, ["Tiefe:"])
        arrows = [c.name for c in depth if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        expect("its arrow buttons", arrows, ["Höher", "Niedriger"])
        expect("its text", text_of(finder), str(stored_depth()))
    draw = finder.accessible("draw")
    expect("the button's place", draw is not None and draw.parent == panel, True)
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def window_and_finder(pid, seconds):
    """The program's window and a finder for its controls once the window, the depth control
    with its editor and the button are in the tree, which under the address sanitizer beside
    other tests takes a while; exits with what is missing when they are not there in time."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            missing = "the application"
            application = controls.find_application(pid)
            if application is not None:
                missing = f'its window "{controls.TITLE}"'
                window = controls.find_window(application)
                if window is not None:
                    finder = controls.Finder(window)
                    missing = ", ".join(key for key in ("depth", "depth-editor", "draw")
                                        if finder.accessible(key) is None)
                    if not missing:
                        return window, finder
        except GLib.Error as error:
            missing = f"an accessible that went away ({error.message})"
        if time.monotonic() > deadline:
            sys.exit(f"atspi-check.py: not found in the accessible tree of process {pid}: {missing}")
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("command", choices=["tree", "set", "value", "menu"])
    parser.add_argument("value", nargs="?")
    arguments = parser.parse_args()

    window, finder = window_and_finder(arguments.pid, controls.WAIT)
    if arguments.command == "menu":
        print(*menu_items(steps=8), sep="\n")
        return 0
    if arguments.command == "tree":
        return check_tree(window, finder)
    spin = spin_button(finder)
    if arguments.command == "set":
        spin.queryValue().currentValue = float(arguments.value)
        return 0
    print(f"{spin.queryValue().currentValue:g} {text_of(finder)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
