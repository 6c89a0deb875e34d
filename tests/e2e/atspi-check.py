"""Reads and drives the running program through AT-SPI, as a screen reader does.

    atspi-check.py tree            the roles, names, value and range; prints failures
    atspi-check.py set VALUE       sets the depth through the value interface
    atspi-check.py value           prints the depth's current value and text
"""
import sys
import time

import pyatspi


def application(name="frostelle", seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"the application {name!r} did not appear on the accessibility bus")


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda a: a.getRole() == role and (name is None or a.name == name))


def spin_button(app):
    spin = find(app, pyatspi.ROLE_SPIN_BUTTON)
    if spin is None:
        sys.exit("no spin button in the tree")
    return spin


def text_of(spin):
    # The depth's own text, from the editor inside the spin button.
    for child in spin:
        if child.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            text = child.queryText()
            return text.getText(0, text.characterCount)
    return None


def check_tree(app):
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}: {actual!r}, wanted {wanted!r}")

    frame = find(app, pyatspi.ROLE_FRAME)
    expect("the window's caption", frame.name if frame else None, "Koch'sche Frostelle")
    panel = find(frame, pyatspi.ROLE_PANEL) if frame else None
    expect("a panel in the window", panel is not None, True)
    spin = find(panel, pyatspi.ROLE_SPIN_BUTTON) if panel else None
    expect("the spin button's name", spin.name if spin else None, "Tiefe:")
    if spin is not None:
        value = spin.queryValue()
        expect("its range", (value.minimumValue, value.maximumValue), (0.0, 12.0))
        expect("its value", value.currentValue, 0.0)
        labels = [t.name for r in spin.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        expect("labelled by", labels, ["Tiefe:"])
        arrows = [c.name for c in spin if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        expect("its arrow buttons", arrows, ["Höher", "Niedriger"])
        expect("its text", text_of(spin), "0")
    button = find(panel, pyatspi.ROLE_PUSH_BUTTON, "Zeichnen") if panel else None
    expect("the button", button is not None, True)
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def main():
    app = application()
    if sys.argv[1] == "tree":
        return check_tree(app)
    spin = spin_button(app)
    if sys.argv[1] == "set":
        spin.queryValue().currentValue = float(sys.argv[2])
        return 0
    if sys.argv[1] == "value":
        print(f"{spin.queryValue().currentValue:g} {text_of(spin)}")
        return 0
    sys.exit(f"unknown command {sys.argv[1]!r}")


if __name__ == "__main__":
    sys.exit(main())
