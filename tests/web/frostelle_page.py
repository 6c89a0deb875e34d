"""The page as its tests meet it: opening it, the depth control, "Zeichnen", the drawing area's
pixels on the screen, and frostelle-trace's picture of the same area to compare them with."""

import math
import os
import pathlib
import subprocess
import tempfile
import time

import browsers

# ImageMagick's own compare: a stand-in of that name may come first on PATH.
COMPARE = "/usr/bin/compare"


def page_url(page, query=""):
    return pathlib.Path(page).resolve().as_uri() + query


def require_files(*paths):
    for path in paths:
        if not os.path.exists(path):
            raise browsers.Skip(f"{path} is missing (make web builds the page)")
    if not os.access(COMPARE, os.X_OK):
        raise browsers.Skip(f"{COMPARE} is missing (ImageMagick)")


def open_page(browser, url):
    """Opens the page and waits until its module is loaded and its controls are enabled."""
    browser.open(url)
    browser.wait_for(
        "async () => { await window.frostelle.ready; return !document.getElementById('zeichnen').disabled; }",
        what="the page to load",
    )


def snapped(css, ratio):
    """A CSS edge in device pixels as the browsers place a box: at the nearest device pixel."""
    return math.floor(css * ratio + 0.5)


def drawing_area(browser):
    """The canvas on the screen in device pixels, each edge at the device pixel the browser
    places it on: left, top, width, height; besides the canvas's own pixel size and the
    ratio. A crisp drawing needs the canvas's pixels to be the screen's."""
    area = browser.call(
        "() => { const c = document.getElementById('bild'); const r = c.getBoundingClientRect();"
        " return { css: [r.left, r.top, r.right, r.bottom], pixels: [c.width, c.height], ratio: devicePixelRatio,"
        " window: [visualViewport.width, visualViewport.height] }; }"
    )
    left, top, right, bottom = (snapped(edge, area["ratio"]) for edge in area["css"])
    area.update(left=left, top=top, width=right - left, height=bottom - top)
    return area


def fills_window(area):
    """Why the canvas is not the window right of the panel of 65 CSS pixels, or None."""
    ratio = area["ratio"]
    expected = [snapped(65, ratio), 0, snapped(area["window"][0], ratio), snapped(area["window"][1], ratio)]
    got = [area["left"], area["top"], area["left"] + area["width"], area["top"] + area["height"]]
    if got != expected:
        return f"the canvas spans {got} of the window's device pixels, not {expected}"
    return None


def wait_for_area(browser, width, height):
    """Waits until the page has a window of width x height CSS pixels (a device viewport of
    whole pixels may make it a fraction more) and its canvas has one pixel to each device pixel
    of its box (it follows the window a frame later); returns the area then, or the last one
    seen after 5 s, which crisp() tells what is wrong with."""
    end = time.monotonic() + 5
    while True:
        area = drawing_area(browser)
        size = area["window"]
        fitted = abs(size[0] - width) < 1 and abs(size[1] - height) < 1 and crisp(area) is None
        if fitted or time.monotonic() > end:
            return area
        time.sleep(0.02)


def enter_depth(browser, text):
    """Replaces the depth field's text by typing, as a user does: select all, then the keys."""
    browser.call("() => document.getElementById('tiefe').focus()")
    browser.chord("Control", "a")
    browser.type_text(text)


def press_zeichnen(browser):
    """From the depth field, as the keyboard does it: Tab to "Zeichnen" and Space. (A small
    window has the button below its bottom edge, where no pointer reaches.)"""
    browser.press_keys("Tab", "Space")


def depth_field(browser):
    return browser.call("() => document.getElementById('tiefe').value")


def trace_picture(trace, depth, area, path):
    """frostelle-trace's picture of the press the page made in this area: the client area is the
    panel (the canvas's left edge) and the canvas, the outer size the tool's default for it."""
    panel, width, height = area["left"], area["width"], area["height"]
    subprocess.run(
        [trace, "--depth", str(depth), "--client", f"{panel + width}x{height}", "--panel", str(panel), "-o", path],
        check=True,
    )


def differing_pixels(screenshot, area, picture):
    """The number of pixels in which the screenshot's drawing area differs from the picture
    (ImageMagick's absolute error count), or the reason they cannot be compared."""
    crop = f"{area['width']}x{area['height']}+{area['left']}+{area['top']}"
    result = subprocess.run(
        [COMPARE, "-metric", "AE", f"{screenshot}[{crop}]", picture, "null:"], capture_output=True, text=True
    )
    answer = result.stderr.strip()
    try:
        return int(float(answer.split()[0]))
    except (ValueError, IndexError):
        return answer or f"compare gave status {result.returncode}"


def crisp(area):
    """Why the canvas is not drawn one canvas pixel to a device pixel, or None."""
    if area["pixels"] != [area["width"], area["height"]]:
        return f"the canvas has {area['pixels']} pixels in {area['width']}x{area['height']} device pixels"
    return None


def scratch_folder(name):
    return tempfile.mkdtemp(prefix=f"frostelle-{name}-")
