"""A private desktop for one run: an X server with a window manager, a D-Bus
session bus and the accessibility bus, each started here and stopped when the run ends."""

import ctypes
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

    # The screen's width and height in pixels.
    SCREEN = (1280, 1024)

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
        width, height = self.SCREEN
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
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

    def screen_box(self):
        """The whole screen as an (x, y, width, height) box."""
        return (0, 0, *self.SCREEN)

    def pixels(self, box):
        """What the screen shows in the (x, y, width, height) box, as the X
        server holds it: a list of rows, each the bytes of its pixels. The
        part of the box off the screen is left out (Xlib ends the process
        when asked for pixels outside it)."""
        x, y, width, height = (round(c) for c in box)
        left, top = max(x, 0), max(y, 0)
        right, bottom = min(x + width, self.SCREEN[0]), min(y + height, self.SCREEN[1])
        if right <= left or bottom <= top:
            return []
        return _grab(self.env["DISPLAY"], left, top, right - left, bottom - top)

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


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixels' layout.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def _xlib():
    # Xlib comes with xdotool and xclip, which the run needs anyway; no
    # screenshot tool or image library is.
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def _grab(display_name, x, y, width, height):
    z_pixmap, all_planes = 2, ctypes.c_ulong(-1).value
    xlib = _xlib()
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise SetupError(f"cannot open the X display {display_name}")
    try:
        image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, width, height,
                               all_planes, z_pixmap)
        if not image:
            raise SetupError(f"the X server gave no pixels for {(x, y, width, height)}")
        try:
            layout = image.contents
            used = width * layout.bits_per_pixel // 8
            data = ctypes.string_at(layout.data, layout.bytes_per_line * height)
            return [data[row * layout.bytes_per_line:][:used] for row in range(height)]
        finally:
            xlib.XDestroyImage(image)
    finally:
        xlib.XCloseDisplay(display)


def differing_pixels(before, after, bytes_per_pixel=4):
    """How many pixels differ between two grabs of one box."""
    return sum(a[i:i + bytes_per_pixel] != b[i:i + bytes_per_pixel]
               for a, b in zip(before, after) for i in range(0, len(a), bytes_per_pixel))
