"""Real browsers for the page's tests, driven through WebDriver.

Chromium is driven through chromedriver's HTTP protocol (WebDriver classic), Firefox through
its built-in WebDriver BiDi (a websocket), since Debian has no geckodriver. Both are started
with a new, empty profile in a private folder and stopped again by their process ids, whatever
the test gave. A test opens one browser and runs its cases in it:

    with browsers.start("chromium", scale=2) as browser:
        browser.open(url)
        browser.set_viewport(301, 203)
        png = browser.screenshot()

Only the standard library and python3-websockets (for Firefox) are used.
"""

import asyncio
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77

# WebDriver's codes of the keys that are no characters.
KEYS = {
    "Tab": "\ue004",
    "Enter": "\ue007",
    "Shift": "\ue008",
    "Escape": "\ue00c",
    "Space": "\ue00d",
    "PageUp": "\ue00e",
    "PageDown": "\ue00f",
    "End": "\ue010",
    "Home": "\ue011",
    "ArrowLeft": "\ue012",
    "ArrowUp": "\ue013",
    "ArrowRight": "\ue014",
    "ArrowDown": "\ue015",
    "Backspace": "\ue003",
    "Delete": "\ue017",
    "Control": "\ue009",
    "F10": "\ue03a",
}


class Skip(Exception):
    """The test cannot run here (no browser, no driver): it exits with 77."""


class PageError(Exception):
    """A script in the page threw."""


def run_test(main):
    """Runs main() as a test program: 0 when it returns, 77 for Skip, 1 for anything else.
    SIGTERM and SIGALRM become exceptions, so that a test stopped from outside or by its own
    deadline still stops its browser."""

    def stop(signum, _frame):
        raise TimeoutError(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    try:
        main()
    except Skip as skip:
        print(f"SKIP: {skip}", flush=True)
        sys.exit(SKIP)
    except AssertionError as failure:
        print(f"FAIL: {failure}", flush=True)
        sys.exit(1)


def deadline(seconds):
    """Raises TimeoutError in the test after seconds, a little before ctest would kill it and
    leave the browser behind."""
    signal.alarm(max(1, int(seconds)))


def find_program(setting, *names):
    """The program named by the environment variable setting, or the first of names on PATH."""
    chosen = os.environ.get(setting)
    if chosen:
        return chosen if os.access(chosen, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def process_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            # A zombie has ended; only its parent's wait is missing.
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def descendants(pid):
    """The process ids below pid, read from /proc: the processes a browser started itself."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def stop_processes(pids, grace=5.0):
    """SIGTERM to each of pids, SIGKILL to those left after grace seconds."""
    pids = [pid for pid in pids if process_alive(pid)]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    end = time.monotonic() + grace
    while time.monotonic() < end and any(process_alive(pid) for pid in pids):
        time.sleep(0.05)
    for pid in pids:
        if process_alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class Browser:
    """What the tests need of a browser, whichever protocol drives it. Scripts are functions in
    JavaScript source, called with JSON arguments; their result (awaited when a promise) comes
    back through JSON."""

    name = "browser"

    def __init__(self, scale):
        self.scale = scale
        self.folder = tempfile.mkdtemp(prefix=f"frostelle-{self.name}-")
        self.downloads = os.path.join(self.folder, "downloads")
        os.mkdir(self.downloads)
        self.pids = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        # The processes are listed first: once the browser has ended, its children belong to
        # init and can no longer be told from anybody else's.
        tree = []
        for pid in self.pids:
            tree += [pid] + descendants(pid)
        try:
            self._end_session()
        except Exception as error:  # the browser may be gone already; it is stopped below
            print(f"note: {self.name} did not end its session: {error}", file=sys.stderr)
        stop_processes(tree)
        for process in self._children:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)

    def call(self, function, *args):
        """Calls the JavaScript function (source text, may be async) with args."""
        wrapper = (
            "async (argumentsInJson) => { const result = await (" + function + ")"
            "(...JSON.parse(argumentsInJson)); return JSON.stringify(result === undefined ? null : result); }"
        )
        return json.loads(self._call(wrapper, json.dumps(args)))

    def wait_for(self, function, *args, timeout=20.0, what=None):
        """Calls function until it gives a true value, and returns that value."""
        end = time.monotonic() + timeout
        while True:
            value = self.call(function, *args)
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f"{self.name}: waited {timeout} s for {what or function}")
            time.sleep(0.02)

    def press_keys(self, *keys):
        """Presses and releases each key in turn: names of KEYS or single characters."""
        steps = []
        for key in keys:
            value = KEYS.get(key, key)
            steps += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        self.actions([{"type": "key", "id": "keyboard", "actions": steps}])

    def chord(self, *keys):
        """Holds the keys down together (Shift+Tab), then releases them."""
        values = [KEYS.get(key, key) for key in keys]
        steps = [{"type": "keyDown", "value": v} for v in values]
        steps += [{"type": "keyUp", "value": v} for v in reversed(values)]
        self.actions([{"type": "key", "id": "keyboard", "actions": steps}])

    def type_text(self, text):
        self.press_keys(*text)

    def click(self, x, y, hold_ms=0):
        """A left click at (x, y) in CSS pixels of the viewport, held for hold_ms."""
        steps = [
            {"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0},
            {"type": "pointerDown", "button": 0},
        ]
        if hold_ms:
            steps.append({"type": "pause", "duration": int(hold_ms)})
        steps.append({"type": "pointerUp", "button": 0})
        self.actions(
            [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]
        )

    def click_element(self, selector, hold_ms=0):
        """Clicks the middle of the first element that selector finds."""
        x, y = self.call(
            "(s) => { const r = document.querySelector(s).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; }",
            selector,
        )
        self.click(x, y, hold_ms)

    def download(self, start, timeout=20.0):
        """Runs start() (which makes the page download a file) and returns the file's path once
        the browser has written it whole. The folder is emptied first: Chromium writes over a
        file of the same name, Firefox numbers the new one."""
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        start()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            new = [
                name
                for name in os.listdir(self.downloads)
                if not name.endswith((".crdownload", ".part")) and not name.startswith(".")
            ]
            partial = [n for n in os.listdir(self.downloads) if n.endswith((".crdownload", ".part"))]
            if new and not partial:
                path = os.path.join(self.downloads, new[0])
                if os.path.getsize(path) > 0:
                    return path
            time.sleep(0.05)
        raise AssertionError(f"{self.name}: no download within {timeout} s ({os.listdir(self.downloads)})")


class Chromium(Browser):
    """Chromium through chromedriver, which starts it; both are stopped by their pids."""

    name = "chromium"

    def __init__(self, scale=1, extra_args=()):
        chromium = find_program("FROSTELLE_CHROMIUM", "chromium", "chromium-browser", "google-chrome")
        driver = find_program("FROSTELLE_CHROMEDRIVER", "chromedriver")
        if not chromium:
            raise Skip("no Chromium (Debian's chromium; or set FROSTELLE_CHROMIUM)")
        if not driver:
            raise Skip("no chromedriver (Debian's chromium-driver; or set FROSTELLE_CHROMEDRIVER)")
        super().__init__(scale)
        self._children = []
        self.session = None
        args = [
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",
            f"--user-data-dir={os.path.join(self.folder, 'profile')}",
            f"--force-device-scale-factor={scale}",
            *extra_args,
        ]
        # Chromium's sandbox refuses to start as root; anyone else keeps it.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        log_path = os.path.join(self.folder, "chromedriver.log")
        log = open(log_path, "w")
        # With port 0 chromedriver chooses a free port and names it in its log: no race with
        # another test for one chosen here.
        driver_process = subprocess.Popen(
            [driver, "--port=0", "--allowed-ips=127.0.0.1"],
            stdout=log,
            stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL,
        )
        self._children.append(driver_process)
        self.pids.append(driver_process.pid)
        try:
            end = time.monotonic() + 30
            while True:
                with open(log_path) as reading:
                    found = re.search(r"started successfully on port (\d+)", reading.read())
                if found:
                    self.base = f"http://127.0.0.1:{found.group(1)}"
                    try:
                        if self._request("GET", "/status", timeout=2)["ready"]:
                            break
                    except (OSError, urllib.error.URLError):
                        pass
                if driver_process.poll() is not None or time.monotonic() > end:
                    raise RuntimeError(f"chromedriver did not start (see {log_path})")
                time.sleep(0.05)
            capabilities = {
                "browserName": "chrome",
                "goog:chromeOptions": {
                    "binary": chromium,
                    "args": args,
                    "prefs": {
                        "download.default_directory": self.downloads,
                        "download.prompt_for_download": False,
                        # Else a page's second download waits for a question nobody answers.
                        "profile.default_content_setting_values.automatic_downloads": 1,
                    },
                },
            }
            created = self._request(
                "POST", "/session", {"capabilities": {"alwaysMatch": capabilities}}, timeout=60
            )
            self.session = created["sessionId"]
            self.pids.append(created["capabilities"]["goog:processID"])
            self._cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        except BaseException:
            self.close()
            raise

    def _request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            value = json.load(error)["value"]
            if value.get("error") == "javascript error":
                raise PageError(value.get("message")) from None
            message = f"{value.get('error')}: {value.get('message')}"
            raise RuntimeError(f"chromedriver: {method} {path}: {message}") from None

    def _session(self, method, path, body=None, timeout=60):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    def _cdp(self, command, **params):
        return self._session("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def _end_session(self):
        if self.session:
            session, self.session = self.session, None
            self._request("DELETE", f"/session/{session}", timeout=20)

    def _call(self, function, argument):
        return self._session(
            "POST", "/execute/sync", {"script": f"return ({function})(arguments[0]);", "args": [argument]}
        )

    def open(self, url):
        self._session("POST", "/url", {"url": url})

    def set_viewport(self, width, height):
        # A headless window's size includes room for a toolbar that is not there and has a
        # least width; the emulated metrics give the page exactly this viewport, and keep the
        # device scale the browser was started with (0).
        self._cdp(
            "Emulation.setDeviceMetricsOverride",
            width=width,
            height=height,
            deviceScaleFactor=0,
            mobile=False,
        )

    def screenshot(self):
        return base64.b64decode(self._session("GET", "/screenshot"))

    def actions(self, sources):
        self._session("POST", "/actions", {"actions": sources})
        self._session("DELETE", "/actions")

    def accessible(self, selector):
        """The element's computed role and accessible name, as a screen reader gets them."""
        element = self._session("POST", "/element", {"using": "css selector", "value": selector})
        reference = next(iter(element.values()))
        role = self._session("GET", f"/element/{reference}/computedrole")
        label = self._session("GET", f"/element/{reference}/computedlabel")
        return role, label

    def grant_clipboard(self):
        """Lets the page read and write the clipboard without asking."""
        self._cdp("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])

    def print_pdf(self):
        """The page as the browser prints it, a PDF."""
        return base64.b64decode(self._cdp("Page.printToPDF", printBackground=False)["data"])

    def disable_scripts(self, disabled=True):
        self._cdp("Emulation.setScriptExecutionDisabled", value=disabled)


class Firefox(Browser):
    """Firefox ESR headless through its own WebDriver BiDi server."""

    name = "firefox"

    def __init__(self, scale=1, prefs=None):
        firefox = find_program("FROSTELLE_FIREFOX", "firefox-esr", "firefox")
        if not firefox:
            raise Skip("no Firefox (Debian's firefox-esr; or set FROSTELLE_FIREFOX)")
        try:
            import websockets  # noqa: F401  (imported here: Chromium's tests do not need it)
        except ImportError:
            raise Skip("python3-websockets is not installed") from None
        super().__init__(scale)
        self._children = []
        self._socket = None
        self._loop = asyncio.new_event_loop()
        # websockets 10 looks for the current loop itself.
        asyncio.set_event_loop(self._loop)
        self._next_id = 0
        profile = os.path.join(self.folder, "profile")
        os.mkdir(profile)
        settings = {
            "layout.css.devPixelsPerPx": str(scale),
            "browser.download.dir": self.downloads,
            "browser.download.folderList": 2,
            "browser.download.useDownloadDir": True,
            "browser.download.always_ask_before_handling_new_types": False,
            "browser.download.start_downloads_in_tmp_dir": False,
            "browser.download.alwaysOpenPanel": False,
            "browser.download.panel.shown": True,
            # Nothing of the page's tests goes to the network; neither should the browser.
            "app.update.disabledForTesting": True,
            "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "datareporting.healthreport.uploadEnabled": False,
            "toolkit.telemetry.enabled": False,
            "services.settings.server": "http://127.0.0.1:9/",
            "network.connectivity-service.enabled": False,
            "network.captive-portal-service.enabled": False,
            "extensions.update.enabled": False,
            "browser.safebrowsing.malware.enabled": False,
            "browser.safebrowsing.phishing.enabled": False,
            "browser.safebrowsing.downloads.enabled": False,
            "browser.newtabpage.enabled": False,
            "browser.startup.page": 0,
            "app.normandy.enabled": False,
            "messaging-system.rsexperimentloader.enabled": False,
            **(prefs or {}),
        }
        with open(os.path.join(profile, "user.js"), "w") as user:
            for key, value in settings.items():
                user.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        log_path = os.path.join(self.folder, "firefox.log")
        log = open(log_path, "w")
        process = subprocess.Popen(
            [firefox, "--headless", "--no-remote", "--profile", profile]
            + ["--remote-debugging-port=0", "about:blank"],
            stdout=log,
            stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL,
            env={**os.environ, "MOZ_CRASHREPORTER_DISABLE": "1"},
        )
        self._children.append(process)
        self.pids.append(process.pid)
        try:
            # With port 0 Firefox chooses a free port and names it in its log.
            end = time.monotonic() + 60
            address = None
            while not address:
                with open(log_path) as reading:
                    found = re.search(r"WebDriver BiDi listening on (ws://\S+)", reading.read())
                if found:
                    address = found.group(1)
                elif process.poll() is not None or time.monotonic() > end:
                    raise RuntimeError(f"Firefox did not start its WebDriver BiDi server (see {log_path})")
                else:
                    time.sleep(0.05)
            import websockets

            self._socket = self._run(websockets.connect(address + "/session", max_size=None, open_timeout=30))
            self._command("session.new", capabilities={})
            first = self._command("browsingContext.getTree")["contexts"][0]["context"]
            # The window Firefox opens with never has the focus here (document.hasFocus() is
            # false, and Space and Enter do not activate a button); a tab opened and activated
            # through the protocol has it.
            self.context = self._command("browsingContext.create", type="tab")["context"]
            self._command("browsingContext.activate", context=self.context)
            self._command("browsingContext.close", context=first)
        except BaseException:
            self.close()
            raise

    def _run(self, coroutine, timeout=60):
        return self._loop.run_until_complete(asyncio.wait_for(coroutine, timeout))

    def _command(self, method, timeout=60, **params):
        self._next_id += 1
        number = self._next_id

        async def exchange():
            await self._socket.send(json.dumps({"id": number, "method": method, "params": params}))
            while True:
                message = json.loads(await self._socket.recv())
                if message.get("id") == number:
                    return message

        message = self._run(exchange(), timeout)
        if message.get("type") == "error":
            raise RuntimeError(f"Firefox: {method}: {message.get('error')}: {message.get('message')}")
        return message["result"]

    def _end_session(self):
        if self._socket:
            socket_, self._socket = self._socket, None
            try:
                self._command_on(socket_, "browser.close")
            finally:
                try:
                    self._run(socket_.close(), 5)
                except Exception:
                    pass
        for process in self._children:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        self._loop.close()

    def _command_on(self, socket_, method):
        self._socket = socket_
        try:
            self._command(method, timeout=10)
        finally:
            self._socket = None

    def _call(self, function, argument):
        result = self._command(
            "script.callFunction",
            functionDeclaration=function,
            arguments=[{"type": "string", "value": argument}],
            target={"context": self.context},
            awaitPromise=True,
            userActivation=True,
        )
        if result["type"] == "exception":
            raise PageError(result["exceptionDetails"].get("text"))
        return result["result"]["value"]

    def open(self, url):
        self._command("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def set_viewport(self, width, height):
        self._command(
            "browsingContext.setViewport",
            context=self.context,
            viewport={"width": width, "height": height},
        )

    def screenshot(self):
        return base64.b64decode(self._command("browsingContext.captureScreenshot", context=self.context)["data"])

    def actions(self, sources):
        self._command("input.performActions", context=self.context, actions=sources)
        self._command("input.releaseActions", context=self.context)

    def find_accessible(self, role=None, name=None):
        """The ids of the elements a screen reader finds with this role and name."""
        wanted = {key: value for key, value in (("role", role), ("name", name)) if value is not None}
        nodes = self._command(
            "browsingContext.locateNodes", context=self.context, locator={"type": "accessibility", "value": wanted}
        )["nodes"]
        return [node.get("value", {}).get("attributes", {}).get("id") for node in nodes]


def start(name, scale=1, **options):
    """Starts the browser name ("chromium" or "firefox") at device scale factor scale."""
    if name == "chromium":
        return Chromium(scale, **options)
    if name == "firefox":
        return Firefox(scale, **options)
    raise ValueError(f"no browser {name!r}")
