#!/usr/bin/python3
"""The page as Frostelle's window, in a real browser: its title and language, what a screen
reader finds, the keyboard (Tab order, the depth field's typing rules, the arrow keys and
buttons with their repeat, Enter that does not draw, Space on "Zeichnen"), saving as PNG, a
?tiefe=N address, and bad input (a bad ?tiefe, a canvas larger than the browser allows, no
JavaScript), and the folder form on a static host, without its .wasm and opened from a disk.

Usage: page_test.py BROWSER PAGE SITE TRACE
  SITE  the folder form's folder
"""

import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import threading

import browsers
import frostelle_page as fp

DEPTH_WORDS = ["null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"]
DEPTH_WORDS += ["zehn", "elf", "zwölf"]


class Checks:
    """Collects failed checks, so that one run names every broken behaviour."""

    def __init__(self):
        self.failed = []

    def equal(self, what, got, expected):
        if got != expected:
            self.failed.append(f"{what}: {got!r}, expected {expected!r}")

    def true(self, what, value):
        if not value:
            self.failed.append(what)


def field_state(browser):
    """The field's text and the value a screen reader is told (aria-valuenow)."""
    return browser.call(
        "() => { const f = document.getElementById('tiefe'); return [f.value, f.getAttribute('aria-valuenow')]; }"
    )


def set_field(browser, text):
    """Puts a text into the field as a paste would, the cursor at its end, the field focused."""
    browser.call(
        "(t) => { const f = document.getElementById('tiefe'); f.focus(); f.value = t;"
        " f.setSelectionRange(t.length, t.length); f.dispatchEvent(new Event('input')); }",
        text,
    )


def last_press(browser):
    return browser.call("() => window.frostelle.press()")


def focused(browser):
    return browser.call("() => document.activeElement ? document.activeElement.id : null")


def check_accessible(checks, browser, element, role, name):
    if isinstance(browser, browsers.Chromium):
        got = list(browser.accessible(f"#{element}"))
        checks.equal(f"#{element}'s role and accessible name", got, [role, name])
    else:
        found = browser.find_accessible(role, name)
        checks.equal(f"what a screen reader finds as {role} {name!r}", found, [element])


def field_rules(checks, browser):
    """The window's depth control's rules (tst_spinedit's table), through real keys."""
    separator = browser.call(
        "() => new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === 'decimal').value"
    )
    other = "," if separator == "." else "."
    # start text (cursor at its end), keys typed, then an action: expected text and value
    cases = [
        ("", ["7"], None, "7", 7),
        ("4", ["a"], None, "4", 4),
        ("4", ["Enter"], None, "4", 4),
        ("", ["+", "-", separator, "1"], None, f"+-{separator}1", 0),
        ("1", [other], None, "1", 1),
        ("", ["2", "5"], "leave", "12", 12),
        ("", ["-", "3"], "leave", "0", 0),
        ("$c", [], None, "$c", 12),
        ("0x0C", [], "leave", "0x0C", 12),
        ("$10", [], "leave", "12", 12),
        ("Wort", [], "leave", "Wort", 0),
        ("Wort", ["ArrowUp"], None, "1", 1),
        ("11", ["ArrowUp"], None, "12", 12),
        ("12", ["ArrowUp"], None, "12", 12),
        ("5", ["ArrowDown"], None, "4", 4),
        ("0", ["ArrowDown"], None, "0", 0),
        ("3", [], "hoeher", "4", 4),
        ("$9", [], "niedriger", "8", 8),
    ]
    for start, keys, action, text, value in cases:
        set_field(browser, start)
        if keys:
            browser.press_keys(*keys)
        if action == "leave":
            browser.press_keys("Tab")
        elif action:
            browser.click_element(f"#{action}")
            checks.equal(f"the focus after a click on #{action}", focused(browser), "tiefe")
        checks.equal(f"{start!r}, keys {keys}, {action or 'no action'}", field_state(browser), [text, str(value)])


def arrow_repeat(checks, browser):
    """A held arrow button steps at once, again after 400 ms, then every 100 ms. The hold is
    timed in the page, from the button's pointerdown to its pointerup: timers never fire early,
    so within it there can be no more repeats than that time allows, and a hold of 900 ms
    brings at least one."""
    browser.call(
        "() => { window.heldFor = {}; for (const type of ['pointerdown', 'pointerup'])"
        " document.addEventListener(type, () => { window.heldFor[type] = performance.now(); }, true); }"
    )
    for hold in (150, 900):
        set_field(browser, "0")
        browser.click_element("#hoeher", hold_ms=hold)
        steps = int(field_state(browser)[0])
        held = browser.call("() => window.heldFor.pointerup - window.heldFor.pointerdown")
        most = 1 + (int((held + 2 - 400) // 100) + 1 if held + 2 >= 400 else 0)
        fewest = 2 if held >= 900 else 1
        checks.true(
            f"Höher held {held:.0f} ms stepped {steps} times, not {fewest} to {most}", fewest <= steps <= most
        )


def keyboard(checks, browser):
    """Tab order as the window's, and the keys that draw and those that do not."""
    browser.call("() => document.activeElement.blur()")
    browser.press_keys("Tab")
    checks.equal("the focus after Tab from the page", focused(browser), "tiefe")
    browser.press_keys("Tab")
    checks.equal("the focus after a second Tab", focused(browser), "zeichnen")
    browser.chord("Shift", "Tab")
    checks.equal("the focus after Shift+Tab", focused(browser), "tiefe")
    # Tabbing in selects the text, so that a digit replaces it.
    browser.press_keys("5")
    checks.equal("a digit typed after tabbing in", field_state(browser), ["5", "5"])
    browser.press_keys("Enter")
    checks.equal("the press after Enter in the field", last_press(browser), None)
    browser.press_keys("Tab", "Enter")
    checks.equal("the press after Enter on Zeichnen", last_press(browser), None)
    browser.press_keys("Space")
    press = last_press(browser)
    checks.equal("the depth drawn by Space on Zeichnen", press and press["depth"], 5)
    checks.equal("the focus after Space on Zeichnen", focused(browser), "zeichnen")


def open_picture_menu(browser):
    """A right click on the drawing area, as a user opens the picture menu."""
    area = fp.drawing_area(browser)
    x = area["left"] / area["ratio"] + 20
    steps = [
        {"type": "pointerMove", "x": int(x), "y": 20, "duration": 0},
        {"type": "pointerDown", "button": 2},
        {"type": "pointerUp", "button": 2},
    ]
    browser.actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}])
    browser.wait_for("() => !document.getElementById('menue').hidden", what="the picture menu")


def save_from_menu(browser, item):
    def save():
        open_picture_menu(browser)
        browser.click_element(f"#{item}")

    return browser.download(save, timeout=5)


def save(checks, browser, trace, work):
    """The picture menu's "Als PNG speichern" and "Als SVG speichern": downloads whose pixels are
    the canvas's on the screen, and the very document the window saves for the same press (as
    frostelle-trace -o writes it)."""
    area = fp.drawing_area(browser)
    shot = os.path.join(work, "shown.png")
    with open(shot, "wb") as out:
        out.write(browser.screenshot())
    depth = last_press(browser)["depth"]
    png = save_from_menu(browser, "als-png")
    checks.equal("the saved PNG's name", os.path.basename(png), f"frostelle-tiefe-{depth}.png")
    checks.equal("pixels of the saved PNG that differ from the screen's", fp.differing_pixels(shot, area, png), 0)
    svg = save_from_menu(browser, "als-svg")
    checks.equal("the saved SVG's name", os.path.basename(svg), f"frostelle-tiefe-{depth}.svg")
    # The same by the keyboard alone: Ctrl+S, and the menu by Shift+F10, Down and Enter.
    browser.call("() => document.getElementById('zeichnen').focus()")
    by_shortcut = browser.download(lambda: browser.chord("Control", "s"), timeout=5)
    checks.equal("pixels of the PNG saved by Ctrl+S that differ", fp.differing_pixels(shot, area, by_shortcut), 0)

    def by_menu_keys():
        browser.chord("Shift", "F10")
        browser.wait_for("() => !document.getElementById('menue').hidden", timeout=5, what="the menu by Shift+F10")
        checks.equal("the focus in the menu opened by Shift+F10", focused(browser), "als-png")
        browser.press_keys("ArrowDown", "Enter")

    by_keys = browser.download(by_menu_keys, timeout=5)
    checks.equal("the file saved by the menu's keys", os.path.basename(by_keys), os.path.basename(svg))
    checks.equal("the focus after the menu", focused(browser), "zeichnen")
    window_svg = os.path.join(work, "window.svg")
    fp.trace_picture(trace, depth, area, window_svg)
    with open(svg, "rb") as saved, open(window_svg, "rb") as window:
        checks.true("the saved SVG is not the window's for the same press", saved.read() == window.read())


def copy_picture(checks, browser, work):
    """The picture menu's "Bild kopieren": the clipboard holds a PNG of the canvas's pixels.
    (Chromium, whose clipboard a test may read once it is granted.)"""
    browser.grant_clipboard()
    area = fp.drawing_area(browser)
    shot = os.path.join(work, "copied-shown.png")
    with open(shot, "wb") as out:
        out.write(browser.screenshot())
    open_picture_menu(browser)
    browser.click_element("#kopieren")
    copied = browser.wait_for(
        "async () => { const items = await navigator.clipboard.read();"
        " const item = items.find((i) => i.types.includes('image/png')); if (!item) return null;"
        " const bytes = new Uint8Array(await (await item.getType('image/png')).arrayBuffer());"
        " let text = ''; for (const b of bytes) text += String.fromCharCode(b); return btoa(text); }",
        timeout=5,
        what="a PNG on the clipboard",
    )
    picture = os.path.join(work, "copied.png")
    with open(picture, "wb") as out:
        out.write(base64.b64decode(copied))
    differing = fp.differing_pixels(shot, area, picture)
    checks.equal("pixels of the copied PNG that differ from the screen's", differing, 0)


def printed(checks, browser, work):
    """Printing prints the figure alone, as vector: Chromium's PDF of the page holds no image
    and no text (no panel), and its page shows the figure."""
    if not all(shutil.which(tool) for tool in ("pdfimages", "pdftotext", "pdftocairo")):
        print("note: the print is not checked: poppler-utils is not installed")
        return
    pdf = os.path.join(work, "printed.pdf")
    with open(pdf, "wb") as out:
        out.write(browser.print_pdf())
    images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    checks.equal("images in the printed PDF", images.splitlines()[2:], [])
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
    checks.equal("text in the printed PDF", text.strip(), "")
    page = os.path.join(work, "printed")
    subprocess.run(["pdftocairo", "-png", "-r", "48", "-singlefile", pdf, page], check=True)
    dark = subprocess.run(
        ["/usr/bin/convert", page + ".png", "-threshold", "50%", "-negate"]
        + ["-format", "%[fx:mean*w*h]", "info:"],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    checks.true(f"the printed page shows no figure ({dark} dark pixels)", float(dark) > 100)


def address(checks, browser, page, trace, work):
    """?tiefe=N draws at once, by the field's rules: a text held in range as on leaving it."""
    asked_for = (("12", "12", 12), ("%24c", "$c", 12), ("99", "12", 12), ("-3", "0", 0), ("abc", "abc", 0))
    for asked, text, depth in asked_for:
        fp.open_page(browser, fp.page_url(page, f"?tiefe={asked}"))
        browser.wait_for("() => window.frostelle.press() !== null", timeout=5, what=f"the press of ?tiefe={asked}")
        checks.equal(f"?tiefe={asked}: the field", field_state(browser), [text, str(depth)])
        checks.equal(f"?tiefe={asked}: the depth drawn", last_press(browser)["depth"], depth)
        check_accessible(checks, browser, "bild", "image", f"Koch'sche Frostelle der Tiefe {DEPTH_WORDS[depth]}")
        if depth == 12:
            area = fp.drawing_area(browser)
            shot, picture = os.path.join(work, "address.png"), os.path.join(work, "address-trace.png")
            with open(shot, "wb") as out:
                out.write(browser.screenshot())
            fp.trace_picture(trace, depth, area, picture)
            checks.equal(f"?tiefe={asked}: pixels that differ", fp.differing_pixels(shot, area, picture), 0)


def too_large(checks, browser):
    """A drawing area beyond the browser's largest canvas: a German message, then the page
    draws again in a window of a usual size."""
    browser.set_viewport(33000, 200)
    fp.wait_for_area(browser, 33000, 200)
    fp.enter_depth(browser, "3")
    fp.press_zeichnen(browser)
    note = browser.call(
        "() => { const n = document.getElementById('meldung'); return n.hidden ? null : n.textContent; }"
    )
    german = note and "größer" in note and "Browser" in note
    checks.true(f"the message for a canvas too large is German: {note!r}", german)
    browser.set_viewport(400, 300)
    fp.wait_for_area(browser, 400, 300)
    fp.enter_depth(browser, "4")
    fp.press_zeichnen(browser)
    press = last_press(browser)
    checks.equal("the depth drawn after the message", press and press["depth"], 4)
    hidden = browser.call("() => document.getElementById('meldung').hidden")
    checks.equal("the message after a press that worked", hidden, True)


def without_javascript(checks, browser, page):
    """Without JavaScript the page says so, in German (Chromium can turn scripts off in a
    running browser; Firefox only in a new profile)."""
    browser.disable_scripts(True)
    try:
        browser.open(fp.page_url(page))
        line = browser.call(
            "() => { const p = document.querySelector('.ohne-skript');"
            " return p && p.offsetHeight > 0 ? p.textContent : null; }"
        )
        german = line and "JavaScript" in line and "Bitte" in line
        checks.true(f"the line shown without JavaScript is German: {line!r}", german)
    finally:
        browser.disable_scripts(False)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *_):
        pass


def folder_form(checks, browser, site, trace, work):
    """The folder form on a static host draws the same pixels; with its .wasm missing or cut
    short it says so instead of waiting; opened from a disk it draws or says so. Each form has
    a folder of its own, so that no browser cache stands in for a file."""
    forms = {form: os.path.join(work, form) for form in ("whole", "missing", "short")}
    for folder in forms.values():
        shutil.copytree(site, folder)
    wasm = "frostelle.wasm"
    os.remove(os.path.join(forms["missing"], wasm))
    with open(os.path.join(forms["short"], wasm), "r+b") as short:
        short.truncate(os.path.getsize(short.name) // 2)
    handler = functools.partial(QuietHandler, directory=work)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}"
        try:
            fp.open_page(browser, f"{base}/whole/frostelle.html?tiefe=12")
            browser.wait_for("() => window.frostelle.press() !== null", timeout=5, what="the folder form's press")
            area = fp.drawing_area(browser)
            shot, picture = os.path.join(work, "folder.png"), os.path.join(work, "folder-trace.png")
            with open(shot, "wb") as out:
                out.write(browser.screenshot())
            fp.trace_picture(trace, 12, area, picture)
            checks.equal("the folder form's pixels that differ", fp.differing_pixels(shot, area, picture), 0)
            for form, what in (("missing", "a missing .wasm"), ("short", "a .wasm cut short")):
                outcome = load_outcome(browser, f"{base}/{form}/frostelle.html")
                said = outcome.startswith("message:") and "nicht geladen" in outcome
                checks.true(f"the message for {what}: {outcome!r}", said)
        finally:
            server.shutdown()
    outcome = load_outcome(browser, fp.page_url(os.path.join(site, "frostelle.html")))
    checks.true(f"the folder form from a disk: {outcome!r}", outcome == "ready" or "nicht geladen" in outcome)


def load_outcome(browser, url):
    """How loading the page ends: "ready", "message: ..." or "neither" after 10 s."""
    browser.open(url)
    try:
        return browser.wait_for(
            "() => { const n = document.getElementById('meldung');"
            " if (!n.hidden && n.textContent) return 'message: ' + n.textContent;"
            " return !document.getElementById('zeichnen').disabled && 'ready'; }",
            timeout=10,
            what=url,
        )
    except AssertionError:
        return "neither"


def main():
    name, page, site, trace = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    fp.require_files(page, os.path.join(site, "frostelle.html"), trace)
    browsers.deadline(float(os.environ.get("FROSTELLE_TEST_DEADLINE", "50")))
    work = fp.scratch_folder(f"page-{name}")
    checks = Checks()
    try:
        with browsers.start(name, 1) as browser:
            browser.set_viewport(792, 580)
            fp.open_page(browser, fp.page_url(page))
            title = browser.call("() => [document.title, document.documentElement.lang]")
            checks.equal("title and language", title, ["Koch'sche Frostelle", "de"])
            check_accessible(checks, browser, "tiefe", "spinbutton", "Tiefe:")
            check_accessible(checks, browser, "zeichnen", "button", "Zeichnen")
            check_accessible(checks, browser, "bild", "image", "Noch keine Frostelle gezeichnet")
            keyboard(checks, browser)
            check_accessible(checks, browser, "bild", "image", "Koch'sche Frostelle der Tiefe fünf")
            field_rules(checks, browser)
            arrow_repeat(checks, browser)
            save(checks, browser, trace, work)
            if isinstance(browser, browsers.Chromium):
                copy_picture(checks, browser, work)
                printed(checks, browser, work)
            address(checks, browser, page, trace, work)
            too_large(checks, browser)
            if isinstance(browser, browsers.Chromium):
                without_javascript(checks, browser, page)
            folder_form(checks, browser, site, trace, work)
    except Exception as error:
        # The checks that failed before it often say why.
        checks.failed.append(f"stopped: {error}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if checks.failed:
        raise AssertionError(f"{len(checks.failed)} checks failed:\n  " + "\n  ".join(checks.failed))
    print(f"{name}: every check passed")


if __name__ == "__main__":
    browsers.run_test(main)
