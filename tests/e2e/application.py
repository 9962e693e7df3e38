"""The built varnelo executable, started on the private desktop with its
folders in the temporary home and the catalogues on the loopback server."""

import os
import re
import subprocess

import pyatspi

import accessibility as a11y

CATALOGUES = ("OPENLIBRARY", "NDL", "DNB", "BNF", "BNE")

# Every line that passes through Qt's message handler carries this prefix;
# any other line on stderr (a sanitizer report, a crash, a stray print) is
# a fault.
MESSAGE_PREFIX = "qt-message "

# Reports of the sanitizers and the C++ runtime.
FAULT = re.compile(r"AddressSanitizer|LeakSanitizer|runtime error:|terminate called|"
                   r"Segmentation fault|Aborted|qt-message fatal")


class Application:
    def __init__(self, desktop, executable, catalogue_url, home, contact=None):
        self.desktop = desktop
        env = desktop.home_env(home)
        self.home = env["HOME"]
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_MESSAGE_PATTERN": MESSAGE_PREFIX + "%{type} %{if-category}%{category}: "
                                  "%{endif}%{message}",
            "ASAN_OPTIONS": "detect_leaks=0",
            "UBSAN_OPTIONS": "print_stacktrace=1",
        })
        for name in CATALOGUES:
            env[f"VARNELO_{name}_URL"] = catalogue_url
        self._links_path = os.path.join(self.home, "opened-links")
        env["PATH"] = self._link_opener(env) + os.pathsep + env["PATH"]
        if contact is not None:
            self._store_contact(env, contact)
        self.stderr_path = os.path.join(self.home, "varnelo.stderr")
        self._stderr = open(self.stderr_path, "w")
        self.process = desktop.spawn([executable], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.root = a11y.wait_until("the application on the accessibility bus",
                                    self._find_on_bus, 60)

    @staticmethod
    def _store_contact(env, address):
        folder = os.path.join(env["XDG_CONFIG_HOME"], "Varnelo")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Varnelo.conf"), "w") as file:
            file.write(f"[General]\nopenLibraryContactEmail={address}\n")

    def _link_opener(self, env):
        """A folder holding an xdg-open that only notes each address, one a
        line: Qt opens a web address with the xdg-open it finds on PATH, and
        the run starts no browser."""
        folder = os.path.join(env["HOME"], "bin")
        os.makedirs(folder, exist_ok=True)
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as file:
            file.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self._links_path}'\n")
        os.chmod(opener, 0o755)
        return folder

    def opened_links(self):
        """The web addresses the application asked to open, in order."""
        try:
            with open(self._links_path) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def stored_settings(self):
        """The text of the application's settings file, empty before it
        writes one."""
        try:
            with open(os.path.join(self.home, ".config", "Varnelo", "Varnelo.conf")) as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def _find_on_bus(self):
        if self.process.poll() is not None:
            raise a11y.CheckFailed(f"varnelo exited with {self.process.returncode} at start:\n"
                                   + self.stderr())
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        """The application's top-level windows that are showing, whatever
        role each has."""
        windows = [self.root.getChildAtIndex(i) for i in range(self.root.childCount)]
        return [w for w in windows if w is not None and a11y.has_state(w, pyatspi.STATE_SHOWING)]

    def active_window(self):
        for window in self.windows():
            if a11y.has_state(window, pyatspi.STATE_ACTIVE):
                return window
        return None

    def wait_active(self, role, name, timeout=10):
        return a11y.wait_until(
            f"the active window to be {a11y.role_name(role)} {name!r}",
            lambda: (lambda w: w if w is not None and a11y._matches(w, role, name) else None)(
                self.active_window()), timeout)

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, errors="replace") as file:
            return file.read()

    def foreign_stderr(self):
        """The lines on stderr that are not Qt's own messages, and every
        fault report."""
        lines = self.stderr().splitlines()
        return [line for line in lines
                if not line.startswith(MESSAGE_PREFIX) or FAULT.search(line)]

    def close(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._stderr.close()
