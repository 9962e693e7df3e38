"""What a screen reader does, over AT-SPI: find accessibles by role and name,
wait for them, act on them, press keys, and record the events the
application sends. Import only after the desktop's environment is set."""

import os
import subprocess
import time

import pyatspi
from gi.repository import Atspi, GLib


class CheckFailed(AssertionError):
    pass


# How long a call on the bus may wait for the application's answer.
CALL_REPLY_MS = 10000
ACTION_REPLY_MS = 1500
STARTUP_MS = 0
Atspi.set_timeout(CALL_REPLY_MS, STARTUP_MS)


def pump(seconds=0.0):
    """Lets the accessibility events already sent arrive, for at least
    `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


def wait_until(what, predicate, timeout=10.0):
    """Polls `predicate` (pumping events meanwhile) until it gives a true
    value, which it returns; fails with `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = predicate()
        except GLib.Error:
            value = None  # the object went away while it was asked
        if value:
            return value
        if time.monotonic() >= deadline:
            raise CheckFailed(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(0.05)


# Roles a screen reader treats alike; Qt picks one of each group.
TEXT_FIELD = frozenset({pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY})
BUTTON = frozenset({pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PUSH_BUTTON_MENU,
                    pyatspi.ROLE_TOGGLE_BUTTON})
ROW = frozenset({pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM})
LABEL = frozenset({pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_STATUS_BAR})
POPUP_MENU = frozenset({pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU})
MENU_ITEM = frozenset({pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU,
                       pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM})
WINDOW = frozenset({pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW,
                    pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_ALERT})
PICTURE = frozenset({pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON, pyatspi.ROLE_ANIMATION,
                     pyatspi.ROLE_CANVAS})


def role_name(role):
    if isinstance(role, frozenset):
        return "/".join(sorted(Atspi.role_get_name(r) for r in role))
    return Atspi.role_get_name(role) if isinstance(role, Atspi.Role) else str(role)


def describe(accessible):
    try:
        return f"{accessible.getRoleName()} {accessible.name!r}"
    except GLib.Error:
        return "<gone>"


def _matches(accessible, role, name):
    try:
        if role is not None:
            roles = role if isinstance(role, frozenset) else {role}
            if accessible.getRole() not in roles:
                return False
        if name is None:
            return True
        return name(accessible.name) if callable(name) else accessible.name == name
    except GLib.Error:
        return False


def _walk(root, max_depth=40):
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        yield node
        if depth >= max_depth:
            continue
        try:
            if not node.getState().contains(pyatspi.STATE_SHOWING) and node is not root \
                    and node.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG):
                continue
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except GLib.Error:
            continue
        stack.extend((child, depth + 1) for child in reversed(children) if child is not None)


def find_all(root, role=None, name=None, showing_only=True):
    """Every descendant of `root` (itself included) with that role and name;
    `name` is a text or a predicate on the name. Hidden subtrees are skipped
    unless showing_only is false."""
    walk = _walk(root) if showing_only else _walk_all(root)
    return [node for node in walk if _matches(node, role, name)]


def _walk_all(root):
    stack = [root]
    while stack:
        node = stack.pop()
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
        except GLib.Error:
            continue


def find_showing(root, role=None, name=None):
    """Like find_all, without the hidden children of showing parents that
    find_all also gives: only what is on screen."""
    return [node for node in find_all(root, role, name)
            if has_state(node, pyatspi.STATE_SHOWING)]


def unnamed_showing(root, role):
    """The objects of that role under `root` that show with no name: what a
    screen reader announces as a bare role word."""
    return find_showing(root, role, "")


def ancestors(accessible):
    """The accessible's parents, nearest first, up to the application."""
    chain = []
    node = accessible.parent
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        chain.append(node)
        node = node.parent
    return chain


def find(root, role=None, name=None, timeout=10.0):
    """The first accessible with that role and name, waiting for it."""
    return wait_until(f"{role_name(role)} named {name!r}",
                      lambda: next(iter(find_all(root, role, name)), None), timeout)


def absent(root, role=None, name=None, timeout=10.0):
    wait_until(f"no {role_name(role)} named {name!r}",
               lambda: not find_all(root, role, name), timeout)


def states(accessible):
    return accessible.getState()


def has_state(accessible, state):
    return accessible.getState().contains(state)


def press(accessible, action_names=("Press", "press", "click", "Click", "ShowMenu", "Toggle")):
    """Runs the accessible's press action, as a screen reader's "activate".

    Qt answers the call only after the action returns, and an action that
    opens a menu or a modal dialog returns only when that closes; so the call
    waits briefly and goes on without the answer. What the action did is
    checked by waiting for its effect."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, name in enumerate(names) if name in action_names), None)
    if index is None:
        raise CheckFailed(f"{describe(accessible)} has no press action (it has {names})")
    Atspi.set_timeout(ACTION_REPLY_MS, STARTUP_MS)
    try:
        action.doAction(index)
    except GLib.Error as error:
        if "NoReply" not in str(error) and "reply" not in str(error):
            raise
    finally:
        Atspi.set_timeout(CALL_REPLY_MS, STARTUP_MS)


def focus(accessible):
    accessible.queryComponent().grabFocus()
    wait_until(f"focus on {describe(accessible)}",
               lambda: has_state(accessible, pyatspi.STATE_FOCUSED), 5)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def _xdotool(env, *args):
    """Input sent through the private X server, as a device sends it."""
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=30)


class Keyboard:
    """Keys pressed on the private X server, as the user types them."""

    def __init__(self, env):
        self._env = env

    def _xdotool(self, *args):
        _xdotool(self._env, *args)

    def key(self, *keys):
        self._xdotool("key", "--clearmodifiers", *keys)

    def tap(self, key, hold=0.3):
        """The key pressed alone and held a moment, as a hand presses Alt to
        reach the menu bar. Qt's accessibility bridge holds each key event
        until the bus's registry has answered for it (100 ms at most) and
        then delivers it again: a release sent within that time reaches the
        menu bar before the press's second delivery, which starts Alt
        anew, and the release's second delivery then ends the keyboard mode
        the first began (seen on a busy application, one time in four)."""
        self._xdotool("keydown", key)
        time.sleep(hold)
        self._xdotool("keyup", key)

    def type(self, text):
        self._xdotool("type", "--delay", "15", text)

    def burst(self, interval_ms, *keys):
        """The keys one after another, `interval_ms` apart, in one go: as a
        barcode scanner that types, or a fast typist, sends them, with no
        pause for what the application shows meanwhile."""
        self._xdotool("key", "--clearmodifiers", "--delay", str(interval_ms), *keys)


class Mouse:
    """The pointer on the private X server, moved and clicked where a user
    clicks: the press reaches whatever widget is under that point."""

    # Longer than a double click's interval: two clicks in a row stay two
    # single clicks, wherever they land.
    SETTLE = 0.6

    def __init__(self, env):
        self._env = env

    def _xdotool(self, *args):
        _xdotool(self._env, *args)
        time.sleep(self.SETTLE)

    def _move(self, point):
        """The xdotool words that move the pointer to the screen point and
        wait until it is there. The wait (--sync) waits for a move, which
        never comes while the pointer is already there (xdotool gives up
        after some 15 s): a second click at the same point needs none."""
        x, y = (str(round(c)) for c in point)
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self._env,
                               capture_output=True, text=True, check=True, timeout=30).stdout
        here = dict(line.partition("=")[::2] for line in where.splitlines())
        if (here.get("X"), here.get("Y")) == (x, y):
            return []
        return ["mousemove", "--sync", x, y]

    def click(self, point, modifiers=()):
        """A left click at the screen point, with these keys held down
        ("ctrl", "shift")."""
        held = [arg for key in modifiers for arg in ("keydown", key)]
        released = [arg for key in modifiers for arg in ("keyup", key)]
        self._xdotool(*held, *self._move(point), "click", "1", *released)

    def right_click(self, point):
        """A right click at the screen point."""
        self._xdotool(*self._move(point), "click", "3")

    def press(self, point):
        """The left button pressed at the screen point and held down."""
        self._xdotool(*self._move(point), "mousedown", "1")

    def release(self):
        """The left button released where the pointer is."""
        self._xdotool("mouseup", "1")

    def scroll(self, point, notches):
        """The wheel turned `notches` notches over the screen point: down
        (towards the end of a list) when positive, up when negative. Each
        notch is a wheel button's click, as a mouse's wheel sends it."""
        button = "5" if notches > 0 else "4"
        self._xdotool(*self._move(point),
                      "click", "--repeat", str(abs(notches)), "--delay", "60", button)

    def drag(self, start, end):
        """The left button pressed at `start`, moved to `end` in a few steps,
        and released there."""
        steps = 4
        path = []
        for i in range(1, steps + 1):
            path += ["mousemove", "--sync",
                     *(str(round(a + (b - a) * i / steps)) for a, b in zip(start, end))]
        self._xdotool(*self._move(start), "mousedown", "1", *path, "mouseup", "1")


def extents(accessible):
    """The accessible's rectangle on the screen: x, y, width, height."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def clipboard_text(env):
    """What the clipboard holds, as another application pasting reads it."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env,
                            capture_output=True, timeout=10)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""


class EventRecorder:
    """Every object:, window: and focus: event the bus delivers, with what it
    carries, taken when it arrives (an announcement's object may be gone by
    the time anyone asks)."""

    KINDS = ("object", "window", "focus")

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self._record, *self.KINDS)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._record, *self.KINDS)

    def _record(self, event):
        try:
            source_role = event.source.getRoleName() if event.source else ""
            source_name = event.source.name if event.source else ""
        except GLib.Error:
            source_role, source_name = "<gone>", "<gone>"
        data = event.any_data
        if not isinstance(data, (str, int, float, bool, type(None))):
            data = describe(data) if hasattr(data, "getRoleName") else repr(data)
        self.events.append({
            "time": time.monotonic(),
            "type": event.type,
            "role": source_role,
            "name": source_name,
            "detail1": event.detail1,
            "detail2": event.detail2,
            "data": data,
            "source": event.source,
        })

    def shown(self, role, mark=0):
        """The objects of that role that started showing since `mark`, newest
        first: how a screen reader learns of a popup menu, which is no child
        of the application."""
        roles = role if isinstance(role, frozenset) else {role}
        return [e["source"] for e in reversed(self.since(mark))
                if e["type"] == "object:state-changed:showing" and e["detail1"]
                and e["source"] is not None and _matches(e["source"], frozenset(roles), None)]

    def mark(self):
        pump()
        return len(self.events)

    def since(self, mark):
        pump()
        return self.events[mark:]

    def carrying(self, text, mark=0):
        """The events since `mark` whose source name or data is `text`."""
        return [e for e in self.since(mark) if text in (e["name"], e["data"])]

    def wait_for_text(self, text, mark=0, timeout=10.0):
        return wait_until(f"an event carrying {text!r}",
                          lambda: self.carrying(text, mark), timeout)
