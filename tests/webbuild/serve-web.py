#!/usr/bin/env python3
"""scripts/serve-web serves the page's folder on 127.0.0.1 with the two headers that make the
page cross-origin isolated, and the module as application/wasm; Ctrl+C ends it.
Usage: serve-web.py SERVE_WEB SITE_FOLDER"""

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
    for address, kind in ((page, "text/html"),
                          (page.replace("frostelle.html", "frostelle.wasm"), "application/wasm"),
                          (page.replace("frostelle.html", "frostelle-threads.worker.js"),
                           "text/javascript")):
        with urllib.request.urlopen(address, timeout=10) as answer:
            headers = answer.headers
            expected = {"Cross-Origin-Opener-Policy": "same-origin",
                        "Cross-Origin-Embedder-Policy": "require-corp"}
            for name, value in expected.items():
                if headers.get(name) != value:
                    failures.append(f"{address}: {name} is {headers.get(name)!r}, not {value!r}")
            if not (headers.get("Content-Type") or "").startswith(kind):
                failures.append(f"{address}: Content-Type {headers.get('Content-Type')!r}")
finally:
    server.send_signal(signal.SIGINT)
    try:
        status = server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        failures.append("serve-web did not end at Ctrl+C")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
