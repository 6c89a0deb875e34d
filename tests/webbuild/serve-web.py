#!/usr/bin/env python3
"""scripts/serve-web serves the page's folder on 127.0.0.1 with the two headers that make the
page cross-origin isolated, and the module as application/wasm; Ctrl+C ends it.
Usage: serve-web.py SERVE_WEB SITE_FOLDER"""

import os
import signal
import subprocess
import sys
import urllib.request

serve, site = sys.argv[1:3]
# Port 0: whichever port is free, as the address it prints says.
server = subprocess.Popen([sys.executable, serve, "--no-browser", "--port", "0", site],
                          stdout=subprocess.PIPE, text=True)
failures = []
try:
    line = server.stdout.readline()
    if " at http://127.0.0.1:" not in line:
        sys.exit(f"serve-web printed no address: {line!r}")
    page = line.split(" at ", 1)[1].split()[0]
    files = [("frostelle.html", "text/html"), ("frostelle.wasm", "application/wasm")]
    # The threads' worker, where emscripten makes it a file of its own (3.1.6 does).
    if os.path.exists(os.path.join(site, "frostelle-threads.worker.js")):
        files.append(("frostelle-threads.worker.js", "text/javascript"))
    for name, kind in files:
        address = page.replace("frostelle.html", name)
        with urllib.request.urlopen(address, timeout=10) as answer:
            headers = answer.headers
            expected = {"Cross-Origin-Opener-Policy": "same-origin",
                        "Cross-Origin-Embedder-Policy": "require-corp"}
            for header, value in expected.items():
                if headers.get(header) != value:
                    failures.append(
                        f"{address}: {header} is {headers.get(header)!r}, not {value!r}")
            if not (headers.get("Content-Type") or "").startswith(kind):
                failures.append(f"{address}: Content-Type {headers.get('Content-Type')!r}")
finally:
    server.send_signal(signal.SIGINT)
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        failures.append("serve-web did not end at Ctrl+C")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
