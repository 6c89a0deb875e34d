#!/usr/bin/env python3
"""The one-file page needs nothing beside it and no network: every script, style and the
WebAssembly are inside, and nothing refers to another file or an address (the SVG and XML
namespaces are names, not addresses). The folder form, by contrast, has no module inside.
Usage: one-file.py ONE_FILE_PAGE FOLDER_PAGE"""

import re
import sys

one_file, folder = (open(name, encoding="utf-8").read() for name in sys.argv[1:3])
failures = []

# The glue with the WebAssembly as base64 ("AGFzbQ" is the module's magic number "\0asm").
if "createFrostelle" not in one_file or "base64,AGFzbQ" not in one_file:
    failures.append("the module is not inside the one-file page")
for attribute, value in re.findall(r"""\b(src|href|action|data)\s*=\s*["']([^"']*)["']""",
                                   one_file):
    if not value.startswith("data:"):
        failures.append(f"the one-file page refers to {attribute}={value}")
namespaces = ("http://www.w3.org/2000/svg", "http://www.w3.org/1999/xhtml",
              "http://www.w3.org/1999/xlink")
for address in set(re.findall(r"(?:https?|wss?|ftp)://[^\s\"'`<>)\\]*", one_file)):
    if address not in namespaces:
        failures.append(f"the one-file page names the address {address}")
if '<html lang="de">' not in one_file or "<title>Koch'sche Frostelle</title>" not in one_file:
    failures.append("the page is not the German one titled Koch'sche Frostelle")
if "<noscript>" not in one_file:
    failures.append("the page says nothing without JavaScript")
if "base64,AGFzbQ" in folder:
    failures.append("the folder form has the module inside as well")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
