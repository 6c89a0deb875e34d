#!/usr/bin/python3
"""The page's pixels in a real browser against frostelle-trace's: frostelle.html opened from the
disk, depths 0 to 12 pressed through the depth field and "Zeichnen" in browser windows of
several sizes, each drawing area as the screen shows it equal to the trace tool's picture of
the same area (ImageMagick's absolute error 0).

Usage: pixels.py BROWSER SCALE PAGE TRACE [FAILURES]
  BROWSER   chromium or firefox, started at the device scale factor SCALE
  FAILURES  a folder that keeps the pictures of each case that differs
"""

import concurrent.futures
import os
import shutil
import sys
import time

import browsers
import frostelle_page as fp

ALL_DEPTHS = range(0, 13)
# Browser windows in CSS pixels, with the depths pressed in each. The first is the window's own
# first size (its drawing area 727x580); then odd sizes, a full-HD area and one of 5x3.
CASES = {
    1: [
        ((792, 580), ALL_DEPTHS),
        ((333, 201), ALL_DEPTHS),
        ((1985, 1080), (0, 3, 12)),
        ((70, 3), (0, 12)),
    ],
    2: [
        ((792, 580), ALL_DEPTHS),
        ((333, 201), ALL_DEPTHS),
        ((100, 47), (0, 5, 12)),
    ],
    # At fractional ratios, windows whose device pixels are whole, as a real window's are (the
    # emulated metrics would take any): 1191x873 and 501x303 device pixels. The panel ends at
    # 97.5 device pixels; the canvas begins at 98.
    1.5: [
        ((794, 582), ALL_DEPTHS),
        ((334, 202), (0, 5, 12)),
    ],
    # The other ratios of the screens users have, at a few depths: 995x725 and 420x255.
    1.25: [
        ((796, 580), (0, 5, 12)),
        ((336, 204), (12,)),
    ],
    3: [
        ((401, 299), (0, 5, 12)),
    ],
}


def main():
    name, scale, page, trace = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
    failures = sys.argv[5] if len(sys.argv) > 5 else None
    fp.require_files(page, trace)
    browsers.deadline(float(os.environ.get("FROSTELLE_TEST_DEADLINE", "50")))
    work = fp.scratch_folder(f"pixels-{name}")
    try:
        count, problems, seconds = run_cases(name, scale, page, trace, failures, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{name} at scale {scale}: {count} presses compared in {seconds:.1f} s")
    if problems:
        raise AssertionError(f"{len(problems)} of {count} cases differ:\n  " + "\n  ".join(problems))


def run_cases(name, scale, page, trace, failures, work):
    """Presses every case in one browser; the trace tool and the comparison of one case run
    while the browser draws the next."""
    began = time.monotonic()
    problems = []
    count = 0
    if failures:
        shutil.rmtree(failures, ignore_errors=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool, browsers.start(name, scale) as browser:
        checks = []
        first = True
        for (width, height), depths in CASES[scale]:
            browser.set_viewport(width, height)
            if first:
                fp.open_page(browser, fp.page_url(page))
                first = False
            area = fp.wait_for_area(browser, width, height)
            if area["ratio"] != scale:
                raise AssertionError(f"devicePixelRatio is {area['ratio']}, not {scale}")
            misplaced = fp.crisp(area) or fp.fills_window(area)
            if misplaced:
                problems.append(f"{width}x{height}: {misplaced}")
                continue
            for depth in depths:
                fp.enter_depth(browser, str(depth))
                fp.press_zeichnen(browser)
                # The press in this area: one of the same depth in the area before cannot count.
                browser.wait_for(
                    "(d, w) => { const p = window.frostelle.press(); return p !== null && p.depth === d"
                    " && p.geometry.client.width === w; }",
                    depth,
                    area["left"] + area["width"],
                    what=f"the press of depth {depth}",
                )
                case = f"{width}x{height}_d{depth}"
                shot = os.path.join(work, f"{case}_{name}.png")
                with open(shot, "wb") as out:
                    out.write(browser.screenshot())
                checks.append((case, shot, area, pool.submit(compare, trace, depth, area, shot, work, case)))
                count += 1
        for case, shot, area, check in checks:
            error, picture = check.result()
            if error != 0:
                problems.append(f"{case} (area {area_text(area)}): {error} pixels differ")
                if failures:
                    os.makedirs(failures, exist_ok=True)
                    shutil.copy(shot, failures)
                    shutil.copy(picture, failures)
    return count, problems, time.monotonic() - began


def compare(trace, depth, area, shot, work, case):
    picture = os.path.join(work, f"{case}_trace.png")
    fp.trace_picture(trace, depth, area, picture)
    return fp.differing_pixels(shot, area, picture), picture


def area_text(area):
    return f"{area['width']}x{area['height']} at {area['left']},{area['top']}"


if __name__ == "__main__":
    browsers.run_test(main)
