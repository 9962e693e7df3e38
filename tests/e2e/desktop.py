"""A private desktop for one run: an X server with a window manager, a D-Bus
session bus and the accessibility bus, each started here and stopped when the run ends."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class SetupError(Exception):
    """The desktop could not be started: the run fails with this message."""


def _wait_for(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise SetupError(f"timed out after {timeout} s waiting for {what}")


class Desktop:
    """Starts Xvfb, openbox, a session bus and the accessibility bus in a
    temporary folder. `env` is the environment every process of the run gets."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="varnelo-e2e-")
        self._processes = []
        self.env = self.home_env("desktop")
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.root, "runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def home_env(self, name):
        """The environment with a fresh home folder of that name, whose data,
        config and cache folders are inside it."""
        home = os.path.join(self.root, name)
        os.makedirs(home, mode=0o700)
        env = dict(getattr(self, "env", {}))
        env.update({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        })
        return env

    def __enter__(self):
        try:
            self._start_x()
            self._start_window_manager()
            self._start_session_bus()
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def spawn(self, argv, **kwargs):
        """Starts a process of the run in a process group of its own, so that
        closing the desktop ends it with whatever it started."""
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.env),
                                   start_new_session=True, **kwargs)
        self._processes.append(process)
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-noreset"],
                   pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SetupError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _start_window_manager(self):
        # Windows are activated, raised and stacked as on a user's desktop
        # only with a window manager.
        ready = os.path.join(self.root, "window-manager-ready")
        self.spawn(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait_for("the window manager", lambda: os.path.exists(ready), 15)

    def _start_session_bus(self):
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise SetupError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _dbus_send(self, *args):
        return subprocess.run(["dbus-send", "--session", "--print-reply", *args],
                              env=self.env, capture_output=True, text=True).returncode == 0

    def _start_accessibility_bus(self):
        self.spawn([BUS_LAUNCHER, "--launch-immediately"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait_for("the accessibility bus",
                  lambda: self._dbus_send("--dest=org.a11y.Bus", "/org/a11y/bus",
                                          "org.a11y.Bus.GetAddress"), 15)
        # What a desktop with a screen reader on says; toolkits read it.
        self._dbus_send("--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                        "string:IsEnabled", "variant:boolean:true")

    def close(self):
        for process in reversed(self._processes):
            _stop(process)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)


def _signal_group(process, number):
    # The group outlives its leader while anything it started still runs.
    try:
        os.killpg(process.pid, number)
    except ProcessLookupError:
        pass


def _stop(process):
    _signal_group(process, signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        _signal_group(process, signal.SIGKILL)
        process.wait()
    for stream in (process.stdout, process.stderr):
        if stream:
            stream.close()
