"""The end-to-end scenarios. Each gets a fresh application in a home of its
own on the one private desktop of the run."""

import json
import os
import time
import traceback

from desktop import Desktop

CONTACT = "reader@example.org"


class Run:
    """What a scenario works with."""

    def __init__(self, name, arguments, desktop, catalogue, events, keyboard, mouse):
        self.name = name
        self.arguments = arguments
        self.desktop = desktop
        self.catalogue = catalogue
        self.events = events
        self.keys = keyboard
        self.mouse = mouse
        self.apps = []
        self.notes = []

    def launch(self, contact=CONTACT):
        """A fresh application; with a contact address stored beforehand
        unless `contact` is None (a first launch)."""
        from application import Application
        app = Application(self.desktop, self.arguments.app, self.catalogue.url,
                          f"{self.name}-{len(self.apps)}", contact)
        self.apps.append(app)
        return app

    def note(self, text):
        print(f"  note: {text}", flush=True)
        self.notes.append(text)

    def close(self):
        for app in self.apps:
            app.close()


SCENARIOS = {}


def scenario(function):
    SCENARIOS[function.__name__.replace("_", "-")] = function
    return function


def run(name, arguments):
    if name not in SCENARIOS:
        print(f"unknown scenario {name!r}; known: {', '.join(SCENARIOS)}", flush=True)
        return False
    print(f"scenario {name}", flush=True)
    started = time.monotonic()
    with Desktop() as desktop:
        # The accessibility library reads the buses from the environment when
        # it is first imported.
        os.environ.update(desktop.env)
        import accessibility as a11y
        from catalogue import CatalogueServer
        with CatalogueServer() as catalogue:
            events = a11y.EventRecorder()
            context = Run(name, arguments, desktop, catalogue, events,
                          a11y.Keyboard(desktop.env), a11y.Mouse(desktop.env))
            try:
                SCENARIOS[name](context)
                for app in context.apps:
                    check_stderr(app)
                passed = True
            except Exception:
                traceback.print_exc()
                for app in context.apps:
                    print(f"--- stderr of {app.home}:\n{app.stderr()}", flush=True)
                passed = False
            finally:
                context.close()
                events.close()
                if arguments.events:
                    with open(arguments.events, "w") as file:
                        json.dump([{k: v for k, v in e.items() if k != "source"} for e in events.events],
                                  file, indent=1, ensure_ascii=False)
    print(f"scenario {name}: {'passed' if passed else 'FAILED'} "
          f"in {time.monotonic() - started:.1f} s", flush=True)
    return passed


def check_stderr(app):
    from accessibility import CheckFailed
    foreign = app.foreign_stderr()
    if foreign:
        raise CheckFailed("stderr holds more than Qt's own messages:\n" + "\n".join(foreign))


# Books the loopback catalogues know (their answers are in answers/) and
# valid ISBNs that no catalogue knows.
WEAPONS = ("9780316030571", "Use of Weapons")
MODELS = ("9781778041303", "Plague of Models: How Computer Modeling Corrupted Environmental, "
                           "Health, and Safety Regulations")
SLOW_READING = ("9780980200447", "Slow reading")
UNKNOWN = ("9780000000019", "9780000000026", "9780000000033", "9780000000040")
# A number whose check digit is wrong: listed, and failed as no ISBN.
NOT_AN_ISBN = ("9780306406158", "Not a valid ISBN")
# Found books whose titles differ by a number alone, all by "Banks, Iain M.":
# with "Use of Weapons", enough of them make either list longer than the
# window.
WEAPONS_SERIES = tuple(zip(
    ("9780316910316", "9780316910323", "9780316910330", "9780316910347", "9780316910354",
     "9780316910361", "9780316910378", "9780316910385", "9780316910392", "9780316910408",
     "9780316910415", "9780316910422"),
    (f"Use of Weapons {number}" for number in range(1031, 1043))))


def wrong_check_digit(number):
    """The 13 digits of `number` (12 digits given) with a check digit one
    off the right one: a number the list takes and fails as no ISBN."""
    total = sum(int(digit) * (3 if i % 2 else 1) for i, digit in enumerate(number))
    return number + str(((10 - total % 10) % 10 + 1) % 10)


def by_title(title):
    """What the rows of a found book are named by in either list: its
    title, then the rest of its record. The titles of WEAPONS_SERIES start
    with "Use of Weapons", so the comma keeps them apart."""
    return f"{title}, "


def main_window(run, app):
    import accessibility as a11y
    import pyatspi
    return a11y.wait_until("the main window",
                           lambda: next((w for w in app.windows()
                                         if w.getRole() == pyatspi.ROLE_FRAME), None), 20)


def type_isbn(run, window, isbn, dismiss=True):
    """Types the ISBN into "Or type an ISBN" and presses Return; then
    dismisses a "New rank!" card unless told not to."""
    import accessibility as a11y
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    a11y.focus(field)
    run.keys.type(isbn)
    a11y.wait_until(f"{isbn} in the field", lambda: a11y.text_of(field) == isbn, 5)
    run.keys.key("Return")
    a11y.wait_until("the field emptied", lambda: a11y.text_of(field) == "", 5)
    if dismiss:
        dismiss_new_rank(run, window)
    return field


def dismiss_new_rank(run, window):
    """A book that crosses a rank (the first one in a fresh home does) shows
    the "New rank!" card, which takes the keyboard; Return dismisses it as a
    user would before going on."""
    import accessibility as a11y
    try:
        a11y.find(window, a11y.WINDOW, "New rank!", 1.5)
    except a11y.CheckFailed:
        return
    run.note("the \"New rank!\" card showed; Return dismisses it")
    run.keys.key("Return")
    a11y.absent(window, a11y.WINDOW, "New rank!", 5)


def reach(run, window, role, name, tabs=30):
    """The control as a screen reader user reaches it: in the window's tree,
    else by pressing Tab until the focus lands on it."""
    import accessibility as a11y
    found = a11y.find_all(window, role, name)
    if found:
        return found[0]
    run.note(f"{a11y.role_name(role)} {name!r} is not in the tree; trying Tab")
    return tab_to(run, role, name, tabs)


def tab_to(run, role, name, presses=30, key="Tab"):
    """Presses the key until the keyboard focus lands on the control, as a
    keyboard user would; the control."""
    import accessibility as a11y
    mark = run.events.mark()

    def reached():
        return next((event["source"] for event in run.events.since(mark)
                     if event["type"] == "object:state-changed:focused" and event["detail1"]
                     and a11y._matches(event["source"], role, name)), None)

    for press in range(presses):
        run.keys.key(key)
        # The last press is given time to show on a slow machine.
        try:
            source = a11y.wait_until("the focus", reached, 3 if press == presses - 1 else 0.1)
        except a11y.CheckFailed:
            continue
        run.note(f"{a11y.describe(source)} reached by {key}")
        return source
    raise a11y.CheckFailed(f"{key} never reached {a11y.role_name(role)} {name!r}")


def row(window, text, timeout=15):
    """The list row whose accessible name holds `text`."""
    import accessibility as a11y
    return a11y.find(window, a11y.ROW, lambda name: text in name, timeout)


def wait_lookup_ended(window, isbn, outcome, timeout=30):
    """Waits until a row holding `outcome` in its name shows; `isbn` names
    the book in the failure."""
    import accessibility as a11y
    try:
        return row(window, outcome, timeout)
    except a11y.CheckFailed:
        rows = [a11y.describe(r) for r in a11y.find_all(window, a11y.ROW)]
        raise a11y.CheckFailed(f"no row for {isbn} shows {outcome!r}; the rows: {rows}")


@scenario
def first_launch(run):
    """The first-use sheet is the active window; it shows no unnamed
    picture; it offers the Help menu's items, and F1 and its "About Varnelo"
    open their windows while it is up; Escape leaves it, an invalid address
    shows the error, a valid one closes it."""
    import accessibility as a11y
    import pyatspi
    app = run.launch(contact=None)
    sheet = first_use_sheet(app)
    a11y.find(sheet, a11y.LABEL, "Before you start")
    no_unnamed_pictures(sheet, "the first-use sheet")
    submit = a11y.find(sheet, a11y.BUTTON, "Submit")
    if a11y.has_state(submit, pyatspi.STATE_ENABLED):
        raise a11y.CheckFailed("Submit is enabled with an empty address")

    field = a11y.find(sheet, a11y.TEXT_FIELD, "Email address")
    help_reachable_from_sheet(run, app, sheet, field)

    a11y.focus(field)
    run.keys.key("Escape")
    a11y.pump(1.0)
    if not a11y.has_state(sheet, pyatspi.STATE_SHOWING) or app.active_window() != sheet:
        raise a11y.CheckFailed("Escape closed the first-use sheet or took it out of front")

    run.keys.type("not an address")
    run.keys.key("Return")
    error = a11y.find(sheet, a11y.LABEL, lambda name: "@example." in name, 5)
    run.note(f"error line: {error.name!r}")
    no_unnamed_pictures(sheet, "the first-use sheet's error line")
    if not a11y.has_state(sheet, pyatspi.STATE_SHOWING):
        raise a11y.CheckFailed("an invalid address closed the sheet")

    run.keys.key("ctrl+a")
    run.keys.type(CONTACT)
    a11y.wait_until("Submit enabled for a valid address",
                    lambda: a11y.has_state(submit, pyatspi.STATE_ENABLED), 5)
    run.keys.key("Return")
    a11y.wait_until("the sheet closed", lambda: sheet not in app.windows(), 10)
    frame = main_window(run, app)
    a11y.wait_until("the main window active",
                    lambda: a11y.has_state(frame, pyatspi.STATE_ACTIVE), 10)
    with open(os.path.join(app.home, ".config", "Varnelo", "Varnelo.conf")) as file:
        if CONTACT not in file.read():
            raise a11y.CheckFailed("the address was not stored")


def first_use_sheet(app):
    """The first-use sheet, once it is the active window."""
    import accessibility as a11y
    import pyatspi
    return a11y.wait_until(
        "the first-use sheet as the active window",
        lambda: (lambda w: w if w is not None and w.getRole() != pyatspi.ROLE_FRAME
                 and a11y.find_all(w, a11y.LABEL, "Welcome to Varnelo") else None)(
            app.active_window()), 20)


# The Help menu's items, which the first-use sheet offers since it holds the
# window's menu bar while it asks for an address.
HELP_ITEMS = ("Varnelo Help", "Privacy Policy", "Report an Issue\u2026", "About Varnelo")


def help_reachable_from_sheet(run, app, sheet, field):
    """A user asked for an address can read the help, the policy and the
    about window first: the sheet offers the Help menu's items as enabled
    buttons; F1 typed in the sheet opens the help and its "About Varnelo"
    opens the about window, each closed by Escape back to the sheet. (The
    policy and the issue tracker are web pages: they are not opened here.)"""
    import accessibility as a11y
    import pyatspi
    offered = {}
    for name in HELP_ITEMS:
        item = a11y.find(sheet, a11y.BUTTON, name, 5)
        if not all(a11y.has_state(item, s) for s in (pyatspi.STATE_SHOWING,
                                                      pyatspi.STATE_ENABLED)):
            raise a11y.CheckFailed(f"the sheet's {name!r} is hidden or disabled")
        offered[name] = item
    run.note("the sheet offers: " + ", ".join(a11y.describe(i) for i in offered.values()))

    def leave_back_to_sheet(window):
        run.keys.key("Escape")
        a11y.wait_until(f"{window.name!r} closed", lambda: window not in app.windows(), 10)
        app.wait_active(sheet.getRole(), sheet.name)

    a11y.focus(field)
    run.keys.key("F1")
    leave_back_to_sheet(app.wait_active(pyatspi.ROLE_FRAME, "Varnelo Help"))
    a11y.press(offered["About Varnelo"])
    leave_back_to_sheet(app.wait_active(pyatspi.ROLE_FRAME, "About Varnelo"))


def no_unnamed_pictures(window, what):
    """A picture on the tree must carry a name; decoration stays off it."""
    import accessibility as a11y
    unnamed = a11y.unnamed_showing(window, a11y.PICTURE)
    if unnamed:
        raise a11y.CheckFailed(f"{what} shows unnamed pictures to a screen reader: "
                               f"{[a11y.describe(p) for p in unnamed]}")


def no_bare_lines(window, what):
    """A divider line is decoration: no unnamed, empty frame or separator
    may show inside the window for a screen reader to announce."""
    import accessibility as a11y
    import pyatspi
    lines = [line for line in a11y.unnamed_showing(
        window, frozenset({pyatspi.ROLE_FRAME, pyatspi.ROLE_SEPARATOR}))
        if line != window and line.childCount == 0]
    if lines:
        raise a11y.CheckFailed(f"{what} shows divider lines to a screen reader: "
                               f"{[a11y.describe(line) for line in lines]}")


@scenario
def typed_isbn(run):
    """A typed ISBN adds a row named by the ISBN that is renamed to the
    found title; the first book's "New rank!" card sits on the window with
    no backdrop or confetti on the tree; the lookup's outcome and "Already
    scanned" reach the bus."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    isbn, title = WEAPONS
    # The answer comes late enough to see the row while it is looked up.
    run.catalogue.fail(isbn, "slow")
    mark = run.events.mark()
    type_isbn(run, window, isbn, dismiss=False)
    card = a11y.find(window, a11y.WINDOW, "New rank!", 10)
    card_undecorated(run, window, card)
    dismiss_new_rank(run, window)
    looking = row(window, isbn)
    run.note(f"row while looking: {looking.name!r}")
    found = wait_lookup_ended(window, isbn, title)
    run.note(f"row when found: {found.name!r}")
    if not found.name.startswith(title):
        raise a11y.CheckFailed(f"the found row is named {found.name!r}, not by its title")
    spoken = report_announcement(run, title, mark)
    if f"Notification. {title}" not in spoken:
        raise a11y.CheckFailed(f"Orca would not speak the found title, only {spoken}")

    mark = run.events.mark()
    type_isbn(run, window, isbn)
    spoken = report_announcement(run, "Already scanned", mark)
    if "Notification. Already scanned" not in spoken:
        raise a11y.CheckFailed(f"Orca would not speak \"Already scanned\", only {spoken}")
    rows = a11y.find_all(window, a11y.ROW, lambda name: title in name)
    if len(rows) != 1:
        raise a11y.CheckFailed(f"a duplicate changed the list: {[r.name for r in rows]}")


def card_undecorated(run, window, card):
    """The "New rank!" card as a screen reader meets it: a child of the
    window's content (the screen it covers), not of an unnamed backdrop;
    no unnamed leaf (the confetti) beside it; no unnamed picture anywhere
    in the window."""
    import accessibility as a11y
    import pyatspi
    host = card.parent
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    if host not in a11y.ancestors(field):
        raise a11y.CheckFailed(f"the card hangs from {a11y.describe(host)}, a layer of its "
                               f"own, not from the window's content")
    beside = [host.getChildAtIndex(i) for i in range(host.childCount)]
    bare = [a11y.describe(b) for b in beside if b is not None and b != card
            and b.name == "" and b.childCount == 0
            and a11y.has_state(b, pyatspi.STATE_SHOWING)]
    if bare:
        raise a11y.CheckFailed(f"unnamed objects show beside the card: {bare}")
    no_unnamed_pictures(window, "the window with the card")
    no_bare_lines(window, "the scanning screen")
    run.note(f"the card's parent is {a11y.describe(host)}, which holds the scanning screen")


def report_announcement(run, text, mark):
    """Waits for the events that carry an announcement's text, says which
    they are, and gives what Orca would speak of them."""
    import accessibility as a11y
    run.events.wait_for_text(text, mark, 15)
    a11y.pump(0.5)  # the rest of the burst
    carrying = run.events.carrying(text, mark)
    kinds = sorted({(e["type"], e["role"], e["detail1"]) for e in carrying})
    run.note(f"{text!r} is carried by: "
             + "; ".join(f"{t} (detail1 {d}) from the announcement's {r} object, named by the text" for t, r, d in kinds))
    spoken = orca_would_speak(carrying)
    run.note(f"Orca would speak for {text!r}: {spoken!r}")
    return spoken


def orca_would_speak(events):
    """What Orca's default script (the one it uses for Qt) says for these
    events: the text of object:announcement; the role word and the name of a
    notification that starts showing. A name change is spoken only for the
    object with the focus, and an alert that is no window only by the
    toolkit scripts of other toolkits, so neither speaks here."""
    spoken = []
    for event in events:
        if event["type"] == "object:announcement" and isinstance(event["data"], str):
            spoken.append(event["data"])
        elif event["type"] == "object:state-changed:showing" and event["detail1"] \
                and event["role"] == "notification":
            spoken.append(f"Notification. {event['name']}")
    return spoken


@scenario
def unknown_isbn(run):
    """A book no catalogue knows gives a failed row whose "Retry looking up
    <ISBN>" button is reachable; after a failed answer, Retry finds it; a
    failed book is corrected by hand from the scanning screen."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    unknown = UNKNOWN[0]
    type_isbn(run, window, unknown)
    failed = wait_lookup_ended(window, unknown, "No match found")
    run.note(f"failed row: {failed.name!r}")
    retry = reach(run, window, a11y.BUTTON, f"Retry looking up {unknown}")
    asked = len(run.catalogue.asked_for(unknown))
    a11y.press(retry)
    wait_lookup_ended(window, unknown, "No match found")
    run.note(f"Retry after a not-found answer asked the catalogues "
             f"{len(run.catalogue.asked_for(unknown)) - asked} more times")

    # A catalogue that fails at first: Retry reaches it again and finds the book.
    isbn, title = MODELS
    run.catalogue.fail(isbn, "500", "500", None)
    type_isbn(run, window, isbn)
    failed = wait_lookup_ended(window, isbn, "Couldn't reach Open Library")
    run.note(f"row after HTTP 500: {failed.name!r}")
    a11y.press(reach(run, window, a11y.BUTTON, f"Retry looking up {isbn}"))
    wait_lookup_ended(window, isbn, title)
    a11y.absent(window, a11y.BUTTON, f"Retry looking up {isbn}", 5)

    # A failed book corrected on the scanning screen itself: the row's
    # "Edit" action opens the edit sheet; a typed title and Return save it,
    # and the row shows the title instead of the failure.
    corrected = UNKNOWN[3]
    type_isbn(run, window, corrected)
    failed = wait_lookup_ended(window, corrected, f"{corrected}, No match found")
    a11y.press(failed, ("Edit",))
    sheet = a11y.wait_until(
        "the edit sheet as the active window",
        lambda: (lambda w: w if w is not None and w.name == "Edit Book" else None)(
            app.active_window()), 10)
    field = a11y.find(sheet, a11y.TEXT_FIELD, "Title")
    import pyatspi
    a11y.wait_until("the focus in the title field",
                    lambda: a11y.has_state(field, pyatspi.STATE_FOCUSED), 5)
    run.keys.type("Corrected On The Scanning Screen")
    a11y.wait_until("the title typed",
                    lambda: a11y.text_of(field) == "Corrected On The Scanning Screen", 5)
    run.keys.key("Return")
    a11y.wait_until("the sheet closed", lambda: sheet not in app.windows(), 10)
    row(window, "Corrected On The Scanning Screen")
    a11y.absent(window, a11y.ROW, lambda name: name.startswith(corrected), 5)
    a11y.absent(window, a11y.BUTTON, f"Retry looking up {corrected}", 5)


@scenario
def review_export(run):
    """"Next" reaches the review screen; Export > RIS... with the file
    dialog answered over the bus writes the found rows; Back and a quick
    Next give a fresh review screen; after another export "Done" empties
    the list."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    for isbn, title in (WEAPONS, SLOW_READING):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, title)
    type_isbn(run, window, UNKNOWN[1])
    wait_lookup_ended(window, UNKNOWN[1], "No match found")

    next_button = a11y.find(window, a11y.BUTTON, "Next")
    a11y.press(next_button)
    export = export_as_ris(run, app, window, "books.ris")
    # Back, and Next again while the review screen still slides out: the
    # new visit starts afresh, without the last one's message or "Done".
    a11y.press(a11y.find(window, a11y.BUTTON, "Back"))
    a11y.wait_until("the scanning screen back",
                    lambda: a11y.has_state(next_button, pyatspi.STATE_SHOWING), 5)
    sliding = a11y.has_state(export, pyatspi.STATE_SHOWING)
    a11y.press(next_button)
    run.note("Next pressed while the last review screen "
             + ("still slid out" if sliding else "had gone (a slow machine): nothing to inherit"))
    a11y.wait_until("the review screen in place",
                    lambda: not a11y.has_state(next_button, pyatspi.STATE_SHOWING), 5)
    if export in a11y.find_showing(window, a11y.BUTTON, "Export"):
        raise a11y.CheckFailed("the last visit's review screen came back")
    no_bare_lines(window, "the review screen")
    stale = a11y.find_showing(window, a11y.BUTTON, "Done") \
        + a11y.find_showing(window, a11y.LABEL, lambda name: name.startswith("Exported"))
    if stale:
        raise a11y.CheckFailed("a new visit to the review screen shows the last one's "
                               f"{[a11y.describe(o) for o in stale]}")
    export_as_ris(run, app, window, "again.ris")

    done = a11y.find(window, a11y.BUTTON, "Done")
    a11y.press(done)
    # Back on the scanning screen with an empty list.
    a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    a11y.find(window, a11y.LABEL, "0 scanned")
    if a11y.has_state(next_button, pyatspi.STATE_ENABLED):
        raise a11y.CheckFailed("Next is enabled on an empty list")
    if a11y.find_all(window, a11y.ROW):
        raise a11y.CheckFailed("Done left rows in the list")
    a11y.find(window, a11y.LABEL, "No books scanned yet")


def export_as_ris(run, app, window, file_name):
    """Export > RIS... from the review screen into the home's file of that
    name, which must hold the two found books in order; the Export button."""
    import accessibility as a11y
    import pyatspi
    export = a11y.find(window, a11y.BUTTON, "Export")
    a11y.find(window, a11y.LABEL, lambda name: name.startswith("3 books"))
    a11y.wait_until("Export enabled", lambda: a11y.has_state(export, pyatspi.STATE_ENABLED))
    choose_from_menu(run, export, "RIS\u2026")

    target = os.path.join(app.home, file_name)
    answer_save_dialog(run, app, target)
    a11y.wait_until("the RIS file", lambda: os.path.isfile(target), 10)
    records = read_ris(target)
    titles = [r.get("TI", r.get("T1", [""]))[0] for r in records]
    if titles != [WEAPONS[1], SLOW_READING[1]]:
        raise a11y.CheckFailed(f"the RIS file holds {titles}, not the two found books in order")
    isbns = [r.get("SN", [""])[0] for r in records]
    run.note(f"RIS records in {file_name}: {titles}, SN {isbns}")
    return export


@scenario
def keyboard_export(run):
    """The whole job with the keyboard alone: two typed ISBNs, Tab to "Next"
    and Space; on the review screen Tab to "Export", Space opens its menu,
    Down to "RIS…" and Return; the path typed into the save dialog and
    Return; then Tab to "Done" and Return."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    for isbn, title in (WEAPONS, SLOW_READING):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, title)

    tab_to(run, a11y.BUTTON, "Next")
    run.keys.key("space")
    tab_to(run, a11y.BUTTON, "Export")
    mark = run.events.mark()
    run.keys.key("space")
    menu_shown(run, mark, "the Export menu")
    tab_to(run, a11y.MENU_ITEM, "RIS\u2026", 5, key="Down")
    run.keys.key("Return")

    target = os.path.join(app.home, "keyboard.ris")
    answer_save_dialog(run, app, target)
    a11y.wait_until("the RIS file", lambda: os.path.isfile(target), 10)
    titles = [r.get("TI", r.get("T1", [""]))[0] for r in read_ris(target)]
    if titles != [WEAPONS[1], SLOW_READING[1]]:
        raise a11y.CheckFailed(f"the RIS file holds {titles}")
    # After an export "Done" shows; Tab to it and Return presses it (a
    # focused button keeps its own Return): back to an empty scanning screen.
    tab_to(run, a11y.BUTTON, "Done")
    run.keys.key("Return")
    a11y.find(window, a11y.LABEL, "No books scanned yet")
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    import pyatspi
    a11y.wait_until("the focus back in the ISBN field",
                    lambda: a11y.has_state(field, pyatspi.STATE_FOCUSED), 5)


@scenario
def keyboard_edit(run):
    """A book no catalogue knows is corrected with the keyboard alone: on
    the review screen Down selects its row and Return opens "Edit Book",
    whose fields carry their labels; a typed title and Return save it, and
    the row is named by the title."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    unknown = UNKNOWN[2]
    for isbn, outcome in ((WEAPONS[0], WEAPONS[1]), (unknown, "No match found")):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, outcome)
    tab_to(run, a11y.BUTTON, "Next")
    mark = run.events.mark()
    run.keys.key("space")
    # The review list takes the focus; the last object focused is its
    # current row, the found book, so a screen reader reads a row.
    a11y.wait_until("the focus on the review list's first row", lambda: (
        lambda last: last is not None and a11y._matches(
            last, a11y.ROW, lambda name: name.startswith(WEAPONS[1])))(
        last_focused(run, mark)), 5)
    tab_to(run, a11y.ROW, lambda name: name.startswith(unknown), 3, key="Down")
    run.keys.key("Return")

    sheet = a11y.wait_until(
        "the edit sheet as the active window",
        lambda: (lambda w: w if w is not None and w.name == "Edit Book" else None)(
            app.active_window()), 10)
    title = a11y.find(sheet, a11y.TEXT_FIELD, "Title")
    for label in ("Subtitle", "Publisher", "Year", "Note"):
        a11y.find(sheet, a11y.TEXT_FIELD, label)
    if sheet.getRole() != pyatspi.ROLE_DIALOG:
        raise a11y.CheckFailed(f"the edit sheet reads as {a11y.describe(sheet)}, not a dialog")
    no_bare_lines(sheet, "the edit sheet")
    a11y.wait_until("the focus in the title field",
                    lambda: a11y.has_state(title, pyatspi.STATE_FOCUSED), 5)
    run.keys.type("Hand-Made Title")
    a11y.wait_until("the title typed", lambda: a11y.text_of(title) == "Hand-Made Title", 5)
    run.keys.key("Return")
    a11y.wait_until("the sheet closed", lambda: sheet not in app.windows(), 10)
    row(window, "Hand-Made Title")


def last_focused(run, mark):
    """The object that gained the keyboard focus last since the mark."""
    gained = [e["source"] for e in run.events.since(mark)
              if e["type"] == "object:state-changed:focused" and e["detail1"]]
    return gained[-1] if gained else None


def menu_shown(run, mark, what="the menu"):
    """The popup menu that showed since the mark: popup menus are no
    children of the application on the bus."""
    import accessibility as a11y
    return a11y.wait_until(f"{what} to show",
                           lambda: next(iter(run.events.shown(a11y.POPUP_MENU, mark)), None), 10)


def choose_from_menu(run, button, item_name):
    """Opens the button's menu and runs its item of that name."""
    import accessibility as a11y
    mark = run.events.mark()
    a11y.press(button)
    a11y.press(a11y.find(menu_shown(run, mark), a11y.MENU_ITEM, item_name, 5))


def answer_save_dialog(run, app, path):
    """Answers the save dialog over the bus: types the path into its file
    name field and presses Return."""
    import accessibility as a11y
    import pyatspi
    dialog = a11y.wait_until(
        "the save dialog as the active window",
        lambda: (lambda w: w if w is not None and w.getRole() != pyatspi.ROLE_FRAME else None)(
            app.active_window()), 15)
    run.note(f"save dialog: {a11y.describe(dialog)}")
    field = a11y.find(dialog, a11y.TEXT_FIELD, lambda name: name.startswith("File name"))
    a11y.focus(field)
    run.keys.key("ctrl+a")
    run.keys.type(path)
    a11y.wait_until("the path in the field", lambda: a11y.text_of(field) == path, 5)
    run.keys.key("Return")
    a11y.wait_until("the save dialog closed", lambda: dialog not in app.windows(), 10)


def read_ris(path):
    """The records of a RIS file, each a dict of tag -> values."""
    records, current = [], {}
    with open(path, encoding="utf-8-sig") as file:
        for line in file:
            tag, _, value = line.rstrip("\r\n").partition("  - ")
            if tag == "ER":
                records.append(current)
                current = {}
            elif value or tag:
                current.setdefault(tag.strip(), []).append(value)
    return records


@scenario
def windows(run):
    """Settings (Ctrl+,), Help (F1) and About open once each, with no
    unnamed picture on them; a second request raises the same window."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    frame = main_window(run, app)
    a11y.wait_until("the main window active",
                    lambda: a11y.has_state(frame, pyatspi.STATE_ACTIVE), 10)

    def only_window(name, predicate):
        def one():
            matching = [w for w in app.windows() if predicate(w)]
            if len(matching) > 1:
                raise a11y.CheckFailed(f"{len(matching)} {name} windows are open")
            return matching[0] if matching and \
                a11y.has_state(matching[0], pyatspi.STATE_ACTIVE) else None
        try:
            return a11y.wait_until(f"one active {name} window", one, 10)
        except a11y.CheckFailed as error:
            raise a11y.CheckFailed(f"{error}; the windows: {describe_windows(app)}") from None

    settings = lambda w: bool(a11y.find_all(w, a11y.LABEL, "Your email address"))
    help_window = lambda w: w.name == "Varnelo Help"
    about = lambda w: w.name == "About Varnelo"

    # Each window is asked for twice from the main window: the second request
    # must bring the first window back to the front, not open another.
    for kind, predicate, open_it in (
            ("settings", settings, lambda: run.keys.key("ctrl+comma")),
            ("help", help_window, lambda: run.keys.key("F1")),
            ("about", about, lambda: request_from_menu(run, app, frame, "About Varnelo"))):
        first = None
        for _ in range(2):
            activate_main(run, app, frame)
            open_it()
            window = only_window(kind, predicate)
            if first is not None and window != first:
                raise a11y.CheckFailed(f"a second {kind} window opened")
            first = window
        run.note(f"{kind}: {a11y.describe(first)}, raised again by a second request")
        if first.getRole() != pyatspi.ROLE_FRAME:
            raise a11y.CheckFailed(f"the {kind} window's role is {first.getRoleName()!r}, "
                                   f"not a frame")
        no_unnamed_pictures(first, f"the {kind} window")


def describe_windows(app):
    import accessibility as a11y
    import pyatspi
    return [f"{a11y.describe(w)}{' (active)' if a11y.has_state(w, pyatspi.STATE_ACTIVE) else ''}"
            for w in app.windows()]


def request_from_menu(run, app, frame, name):
    """Runs the menu bar's item of that name through its action, as a screen
    reader user would from the menu bar."""
    import accessibility as a11y
    a11y.press(menu_bar_item(frame, name))


def menu_bar_item(frame, name):
    """The item of that name in the window's menu bar: one of the bar's own
    ("File", "Help") or one in their menus, which are on the tree while
    closed."""
    import accessibility as a11y
    import pyatspi
    bar = a11y.find(frame, pyatspi.ROLE_MENU_BAR)
    return a11y.wait_until(
        f"the menu item {name!r}",
        lambda: next(iter(a11y.find_all(bar, a11y.MENU_ITEM, name, showing_only=False)), None))


def click_on(run, accessible):
    """A left click at the middle of the accessible's rectangle, as a user
    clicks a menu or its item."""
    import accessibility as a11y
    import pointer
    run.mouse.click(pointer.centre(a11y.extents(accessible)))


def activate_main(run, app, frame):
    """Brings the main window back to the front with Alt+Tab, as a keyboard
    user switches windows."""
    import accessibility as a11y
    import pyatspi
    if a11y.has_state(frame, pyatspi.STATE_ACTIVE):
        return
    run.keys.key("alt+Tab")
    a11y.wait_until("the main window active",
                    lambda: a11y.has_state(frame, pyatspi.STATE_ACTIVE), 10)


@scenario
def bad_input(run):
    """Garbage, an HTTP 500 and a dropped connection for three typed ISBNs:
    three failed rows with their messages, the window still answers, and
    nothing on stderr beyond Qt's own messages."""
    import accessibility as a11y
    garbage, error, dropped = UNKNOWN[1:4]
    run.catalogue.fail(garbage, "garbage")
    run.catalogue.fail(error, "500")
    run.catalogue.fail(dropped, "drop")
    app = run.launch()
    window = main_window(run, app)
    for isbn in (garbage, error, dropped):
        type_isbn(run, window, isbn)
    for isbn in (garbage, error, dropped):
        failed = a11y.find(window, a11y.ROW,
                           lambda name: isbn in name and "Couldn't reach Open Library" in name, 60)
        run.note(f"failed row: {failed.name!r}")
        reach(run, window, a11y.BUTTON, f"Retry looking up {isbn}")
    if not app.running():
        raise a11y.CheckFailed("the application ended")
    # Still answering: the next typed book is looked up and found.
    isbn, title = WEAPONS
    type_isbn(run, window, isbn)
    wait_lookup_ended(window, isbn, title)


@scenario
def click_book_list(run):
    """The scanning list with the mouse: a click on a found row, then one on
    a failed row's message select the failed row alone, and Delete removes
    that book, not the found one; a click on a found row and a Ctrl+click on
    a failed row's ISBN select both, and Delete removes both."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    failed = [f"{isbn}, No match found" for isbn in UNKNOWN[:2]]
    for isbn, outcome in ((WEAPONS[0], WEAPONS[1]), (UNKNOWN[0], failed[0]),
                          (SLOW_READING[0], SLOW_READING[1]), (UNKNOWN[1], failed[1])):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, outcome)

    def on_line(text, line):
        return pointer.book_row_line(a11y.extents(row(window, text)), line)

    run.mouse.click(on_line(WEAPONS[1], 0))
    run.mouse.click(on_line(failed[0], 1))
    delete_selection(run, window, "a click on the found book, then on the failed row's message",
                     gone=[failed[0]], kept=[WEAPONS[1], SLOW_READING[1], failed[1]])

    run.mouse.click(on_line(SLOW_READING[1], 0))
    run.mouse.click(on_line(failed[1], 0), modifiers=("ctrl",))
    delete_selection(run, window, "a click on a found book, then a Ctrl+click on a failed "
                     "row's ISBN", gone=[SLOW_READING[1], failed[1]], kept=[WEAPONS[1]])
    a11y.find(window, a11y.LABEL, "1 scanned", 5)


def delete_selection(run, window, picked, gone, kept):
    """After the rows naming `gone` were `picked` with the mouse: they are
    the rows selected, and Delete takes them and leaves those naming
    `kept`."""
    import accessibility as a11y

    def selected():
        return sorted(r.name for r in selected_rows(window))

    def names(texts):
        return sorted(r.name for r in a11y.find_all(window, a11y.ROW)
                      if any(text in r.name for text in texts))

    wanted = names(gone)
    try:
        a11y.wait_until(f"the rows {wanted} selected", lambda: selected() == wanted, 3)
        faults = []
    except a11y.CheckFailed:
        faults = [f"it selected {selected()}, not {wanted}"]
    run.note(f"{picked}: selected {selected()}")
    rows_before = len(a11y.find_all(window, a11y.ROW))
    run.keys.key("Delete")
    try:
        a11y.wait_until("a row to leave the list",
                        lambda: len(a11y.find_all(window, a11y.ROW)) < rows_before, 5)
        a11y.pump(0.5)
    except a11y.CheckFailed:
        faults.append("Delete removed nothing")
    left = [r.name for r in a11y.find_all(window, a11y.ROW)]
    removed = [text for text in gone + kept if not any(text in name for name in left)]
    if sorted(removed) != sorted(gone):
        faults.append(f"Delete removed {removed}, not {gone}")
    if faults:
        raise a11y.CheckFailed(f"{picked}: " + "; ".join(faults) + f"; the list holds {left}")


def selected_rows(window):
    import accessibility as a11y
    import pyatspi
    return [r for r in a11y.find_all(window, a11y.ROW)
            if a11y.has_state(r, pyatspi.STATE_SELECTED)]


@scenario
def click_review_list(run):
    """The review list with the mouse: a drag over a value selects part of
    its text, which Ctrl+C copies; a click on a book's title selects it and
    the buttons read "Remove Selected" and "Export Selected"; a click on a
    value of another book selects that book alone, and Delete removes it."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    for isbn, title in (WEAPONS, SLOW_READING):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, title)
    go_to_review(window)
    slow, slow_box = review_row(window, SLOW_READING[1])
    author = "Miedema, John"
    run.mouse.drag(pointer.review_row_first_value(slow_box, slow.name, 1.2),
                   pointer.review_row_first_value(slow_box, slow.name, 4.5))
    run.keys.key("ctrl+c")
    copied = a11y.wait_until("a text on the clipboard",
                             lambda: a11y.clipboard_text(run.desktop.env), 5)
    run.note(f"a drag over {author!r} and Ctrl+C copied {copied!r}")
    if copied not in author:
        raise a11y.CheckFailed(f"a drag over {author!r} and Ctrl+C copied {copied!r}")

    weapons, weapons_box = review_row(window, WEAPONS[1])
    run.mouse.click(pointer.review_row_title(weapons_box, weapons.name))
    titles_follow(window, "a click on a book's title")
    run.mouse.click(pointer.review_row_first_value(slow_box, slow.name))
    titles_follow(window, f"a click on {author!r}")
    delete_selection(run, window, f"a click on {WEAPONS[1]!r}, then on {author!r} in the row "
                     f"of {SLOW_READING[1]!r}", gone=[SLOW_READING[1]], kept=[WEAPONS[1]])
    a11y.find(window, a11y.LABEL, "1 book", 5)


def still_extents(accessible):
    """The accessible's extents once they stop changing: a screen that
    slides in moves its rows."""
    import accessibility as a11y
    return settled(f"{a11y.describe(accessible)} in place", lambda: a11y.extents(accessible))


def steady_pixels(run, box, what):
    """What the screen shows in the box once a repaint has ended."""
    return settled(f"the pixels of {what} to settle", lambda: run.desktop.pixels(box))


def settled(what, read, timeout=10):
    """What `read` gives once two readings 0.2 s apart agree."""
    import accessibility as a11y
    last = [None]

    def steady():
        now = read()
        same, last[0] = now == last[0], now
        a11y.pump(0.2)
        return now if same else None
    return a11y.wait_until(what, steady, timeout)


def titles_follow(window, picked):
    """With one row selected the remove button and the Export menu read
    "Remove Selected" and "Export Selected", and the count says so."""
    import accessibility as a11y
    try:
        a11y.find(window, a11y.BUTTON, "Remove Selected", 5)
        a11y.find(window, a11y.BUTTON, "Export Selected", 5)
        a11y.find(window, a11y.LABEL, lambda name: name.endswith(", 1 selected"), 5)
    except a11y.CheckFailed as error:
        raise a11y.CheckFailed(f"after {picked}: {error}") from None


@scenario
def return_on_link(run):
    """Return on a focused link of the first-use sheet opens the link: with
    a valid address typed, Tab to "Privacy Policy" and Return open the
    policy; the sheet stays up and the address is not stored."""
    import accessibility as a11y
    import pyatspi
    app = run.launch(contact=None)
    sheet = first_use_sheet(app)
    field = a11y.find(sheet, a11y.TEXT_FIELD, "Email address")
    submit = a11y.find(sheet, a11y.BUTTON, "Submit")
    a11y.focus(field)
    run.keys.type(CONTACT)
    a11y.wait_until("Submit enabled for a valid address",
                    lambda: a11y.has_state(submit, pyatspi.STATE_ENABLED), 5)
    tab_to(run, a11y.BUTTON, "Privacy Policy", 10)
    run.keys.key("Return")
    faults = []
    try:
        a11y.wait_until("a link opened", app.opened_links, 5)
    except a11y.CheckFailed:
        faults.append("it opened no link")
    a11y.pump(1.0)
    if sheet not in app.windows():
        faults.append("the sheet closed")
    if CONTACT in app.stored_settings():
        faults.append("the address was stored")
    run.note(f"Return on \"Privacy Policy\" opened {app.opened_links()}")
    if faults:
        raise a11y.CheckFailed("Return on the focused \"Privacy Policy\": " + "; ".join(faults))


@scenario
def return_on_cancel(run):
    """Return on a focused Cancel in Settings cancels: an address edited,
    Tab to "Cancel" and Return put the stored address back in the field and
    store nothing."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    frame = main_window(run, app)
    a11y.wait_until("the main window active",
                    lambda: a11y.has_state(frame, pyatspi.STATE_ACTIVE), 10)
    run.keys.key("ctrl+comma")
    settings = a11y.wait_until(
        "the settings window active",
        lambda: (lambda w: w if w is not None
                 and a11y.find_all(w, a11y.LABEL, "Your email address") else None)(
            app.active_window()), 10)
    field = a11y.find(settings, a11y.TEXT_FIELD, "Email address")
    submit = a11y.find(settings, a11y.BUTTON, "Submit")
    a11y.wait_until("the stored address in the field", lambda: a11y.text_of(field) == CONTACT, 5)
    edited = "someone.else@example.org"
    a11y.focus(field)
    run.keys.key("ctrl+a")
    run.keys.type(edited)
    a11y.wait_until("the edited address in the field", lambda: a11y.text_of(field) == edited, 5)
    a11y.wait_until("Submit enabled", lambda: a11y.has_state(submit, pyatspi.STATE_ENABLED), 5)
    tab_to(run, a11y.BUTTON, "Cancel", 10)
    run.keys.key("Return")
    faults = []
    try:
        a11y.wait_until("the stored address back in the field",
                        lambda: a11y.text_of(field) == CONTACT, 5)
    except a11y.CheckFailed:
        faults.append(f"the field holds {a11y.text_of(field)!r}")
    a11y.pump(1.0)
    if edited in app.stored_settings():
        faults.append("the edited address was stored")
    if faults:
        raise a11y.CheckFailed("Return on the focused \"Cancel\": " + "; ".join(faults))


def go_to_review(window):
    """Presses "Next" and waits until the review screen has slid in."""
    import accessibility as a11y
    import pyatspi
    next_button = a11y.find(window, a11y.BUTTON, "Next")
    a11y.press(next_button)
    a11y.wait_until("the review screen in place",
                    lambda: not a11y.has_state(next_button, pyatspi.STATE_SHOWING), 10)


def listed(window, texts):
    """Which of the texts a row of the window's lists names."""
    import accessibility as a11y
    names = [r.name for r in a11y.find_all(window, a11y.ROW)]
    return [text for text in texts if any(text in name for name in names)]


@scenario
def review_row_menu_edges(run):
    """The review list's menu with the mouse at a row's edges: a right click
    a few pixels inside the top, then inside the bottom edge of a failed row
    opens that row's menu, and its "Remove" removes that book, not its
    neighbour."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    unknown = f"{UNKNOWN[0]}, No match found"
    invalid = f"{NOT_AN_ISBN[0]}, {NOT_AN_ISBN[1]}"
    books = [WEAPONS[1], unknown, SLOW_READING[1], invalid]
    for isbn, outcome in ((WEAPONS[0], WEAPONS[1]), (UNKNOWN[0], unknown),
                          (SLOW_READING[0], SLOW_READING[1]), NOT_AN_ISBN):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, outcome)
    go_to_review(window)

    for text, edge in ((invalid, "top"), (unknown, "bottom")):
        x, y, width, height = still_extents(row(window, text))
        point = (x + width / 3, y + 3 if edge == "top" else y + height - 3)
        mark = run.events.mark()
        run.mouse.right_click(point)
        menu = menu_shown(run, mark, "the row's menu")
        # Chosen with the pointer, as a user does: it closes the menu too.
        click_on(run, a11y.find(menu, a11y.MENU_ITEM, "Remove", 5))
        books.remove(text)
        try:
            a11y.wait_until(f"{text!r} removed", lambda: not listed(window, [text]), 5)
            a11y.pump(0.5)
        except a11y.CheckFailed:
            pass
        left = listed(window, [WEAPONS[1], unknown, SLOW_READING[1], invalid])
        run.note(f"a right click 3 px inside the {edge} edge of {text!r}, then \"Remove\": "
                 f"the list holds {left}")
        if left != books:
            raise a11y.CheckFailed(f"\"Remove\" from the menu opened 3 px inside the {edge} "
                                   f"edge of {text!r} left {left}, not {books}")


@scenario
def review_click_while_rows_move(run):
    """A click held on a value while a lookup above it ends: the row above
    grows and moves the pressed row down under the pointer, and the release
    selects the row that was pressed; Delete then removes that book."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    isbn, title = MODELS
    # Both catalogues fail the first lookup; the retry is answered once the
    # button is down.
    run.catalogue.fail(isbn, "500", "500", "held")
    type_isbn(run, window, isbn)
    wait_lookup_ended(window, isbn, "Couldn't reach Open Library")
    type_isbn(run, window, SLOW_READING[0])
    wait_lookup_ended(window, SLOW_READING[0], SLOW_READING[1])
    a11y.press(reach(run, window, a11y.BUTTON, f"Retry looking up {isbn}"))
    go_to_review(window)

    slow = a11y.find(window, a11y.ROW,
                     lambda name: name.startswith(f"{SLOW_READING[1]}, Authors: "), 10)
    box = still_extents(slow)
    run.mouse.press(pointer.review_row_first_value(box, slow.name))
    try:
        if listed(window, [title]):
            raise a11y.CheckFailed(f"{title!r} was found before the button went down")
        run.catalogue.release(isbn)
        a11y.wait_until("the lookup above to end", lambda: listed(window, [title]), 30)
        a11y.wait_until("the pressed row moved", lambda: a11y.extents(slow) != box, 5)
    finally:
        run.mouse.release()
    run.note(f"the row of {SLOW_READING[1]!r} moved from {box} to {a11y.extents(slow)} "
             "while the button was down")
    delete_selection(run, window, f"a press on \"Miedema, John\" held while {title!r} was "
                     "found above it", gone=[SLOW_READING[1]], kept=[title])


@scenario
def isbn_burst(run):
    """Two ISBNs and their Returns typed as one burst, 60 ms a key, as a
    barcode scanner that types sends them; the first book (the first in a
    fresh home) crosses a rank: the "New rank!" card comes up, is announced
    and takes the focus, and the second ISBN still lands in the field and
    is added: both books are listed and looked up."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    (first, first_title), (second, second_title) = WEAPONS, SLOW_READING
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    a11y.focus(field)
    mark = run.events.mark()
    run.keys.burst(60, *first, "Return", *second, "Return")

    announced = ("New rank: First Page. Your first book is in! "
                 "Every library starts with one.")
    run.events.wait_for_text(announced, mark, 10)
    a11y.wait_until("the card took the focus", lambda: any(
        e["type"] == "object:state-changed:focused" and e["detail1"]
        and e["name"] == "New rank!" for e in run.events.since(mark)), 5)
    run.note("the \"New rank!\" card came up, was announced and took the focus")
    a11y.absent(window, a11y.WINDOW, "New rank!", 5)
    for isbn, title in ((first, first_title), (second, second_title)):
        wait_lookup_ended(window, isbn, title)
        if not run.catalogue.asked_for(isbn):
            raise a11y.CheckFailed(f"{isbn} was never looked up")
    rows = [r.name for r in a11y.find_all(window, a11y.ROW)]
    if len(rows) != 2:
        raise a11y.CheckFailed(f"the list holds {rows}, not the two books")
    if a11y.text_of(field) != "":
        raise a11y.CheckFailed(f"the field still holds {a11y.text_of(field)!r}")
    run.note(f"both books listed: {rows}")


@scenario
def keyboard_book_list(run):
    """The scanning list with the keyboard alone, over found and failed
    rows: from the field, Tab reaches the list, and Home, Down and Up move
    row by row through every row, failed ones included, with the focus on
    the list; Delete removes the book reached, not a failed row's. Tab from
    a failed row stops at its "Retry", where Delete removes nothing; Tab
    goes on to "Next", Shift+Tab comes back to "Retry" and to the list,
    where the failed row is still the one selected and Delete removes it."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    failed = f"{UNKNOWN[0]}, No match found"
    invalid = f"{NOT_AN_ISBN[0]}, {NOT_AN_ISBN[1]}"
    for isbn, outcome in ((WEAPONS[0], WEAPONS[1]), (UNKNOWN[0], failed),
                          (SLOW_READING[0], SLOW_READING[1]), (NOT_AN_ISBN[0], invalid)):
        type_isbn(run, window, isbn)
        wait_lookup_ended(window, isbn, outcome)

    def move_to(text, key):
        focus_by_one_key(run, key, a11y.ROW, lambda name: text in name, f"the row {text!r}")

    tab_to(run, a11y.ROW, None, 5)
    run.keys.key("Home")
    for text, key in ((failed, "Down"), (SLOW_READING[1], "Down"), (invalid, "Down"),
                      (SLOW_READING[1], "Up"), (failed, "Up"), (SLOW_READING[1], "Down")):
        move_to(text, key)
    delete_selection(run, window, "Home, then Down and Up over the failed rows",
                     gone=[SLOW_READING[1]], kept=[WEAPONS[1], failed, invalid])

    run.keys.key("Home")
    move_to(failed, "Down")
    retry = f"Retry looking up {UNKNOWN[0]}"
    tab_to(run, a11y.BUTTON, retry, 1)
    rows = sorted(r.name for r in a11y.find_all(window, a11y.ROW))
    run.keys.key("Delete")
    a11y.pump(1.0)
    left = sorted(r.name for r in a11y.find_all(window, a11y.ROW))
    if left != rows:
        raise a11y.CheckFailed(f"Delete on the focused {retry!r} removed "
                               f"{sorted(set(rows) - set(left))}")
    tab_to(run, a11y.BUTTON, "Next", 1)
    tab_to(run, a11y.BUTTON, retry, 1, key="shift+Tab")
    move_to(failed, "shift+Tab")
    delete_selection(run, window, "Tab to its Retry, Delete there, Tab and Shift+Tab back",
                     gone=[failed], kept=[WEAPONS[1], invalid])
    a11y.find(window, a11y.LABEL, "2 scanned", 5)


def rank_counts():
    """The numbers of books at which a rank is reached, from the rank table
    the application ships."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                        "Ranks.json")
    with open(path) as file:
        return {rank["books"] for rank in json.load(file)["ranks"]}


def add_books(run, window, books):
    """Types each (ISBN, outcome) of `books` and waits until every row shows
    its outcome; dismisses the "New rank!" card where the number of ISBNs
    typed (numbers that are no ISBN do not count) reaches a rank."""
    import accessibility as a11y
    ranks = rank_counts()
    counted = 0
    for isbn, outcome in books:
        counts = not outcome.endswith(NOT_AN_ISBN[1])
        counted += counts
        type_isbn(run, window, isbn, dismiss=counts and counted in ranks)
    for isbn, outcome in books:
        wait_lookup_ended(window, isbn, outcome)
    a11y.find(window, a11y.LABEL, f"{len(books)} scanned", 10)


def review_row(window, title):
    """The review list's row of the found book with that title, and its
    extents once the screen has stopped sliding."""
    import accessibility as a11y
    found_row = a11y.find(window, a11y.ROW,
                          lambda name: name.startswith(f"{title}, Authors: "), 10)
    return found_row, still_extents(found_row)


def wheel(run, listbox, notches):
    """Turns the mouse wheel over the middle of the list; positive notches
    scroll towards its end."""
    import accessibility as a11y
    import pointer
    run.mouse.scroll(pointer.centre(a11y.extents(listbox)), notches)


def scroll_away(run, listbox, target, notches, what):
    """Turns the wheel `notches` notches over the list and waits until the
    list has scrolled; fails, saying the scenario's setup does not hold, if
    the row `target` (`what`) is not then wholly out of the list's view."""
    import accessibility as a11y
    import pointer
    before = a11y.extents(target)
    wheel(run, listbox, notches)
    try:
        a11y.wait_until("the rows to move", lambda: a11y.extents(target) != before, 5)
    except a11y.CheckFailed:
        raise a11y.CheckFailed(
            f"setup: {notches} notches of the wheel over the list did not scroll it; the list "
            f"{a11y.extents(listbox)} is not longer than its rows ({before} for {what})") \
            from None
    box, frame = still_extents(target), a11y.extents(listbox)
    if pointer.overlaps(box, frame):
        raise a11y.CheckFailed(f"setup: after {notches} notches of the wheel {what} at {box} is "
                               f"still in view in the list at {frame}")
    run.note(f"{notches} {'notch' if notches == 1 else 'notches'} of the wheel put {what} "
             f"{pointer.where(box, frame)} the list ({box} against {frame})")
    return box


def focused_control(window):
    """The control inside the window that has the keyboard focus, or None.
    A container whose focus goes on to a control inside it reads as focused
    too: the innermost one is the control."""
    import accessibility as a11y
    import pyatspi
    focused = [node for node in a11y.find_showing(window)
               if node != window and a11y.has_state(node, pyatspi.STATE_FOCUSED)]
    return focused[-1] if focused else None


def focus_on_a_control(window, after):
    """A fault when, after `after`, no control in the window has the
    keyboard focus: every key typed then is lost."""
    import accessibility as a11y
    try:
        a11y.wait_until("a control with the focus", lambda: focused_control(window), 5)
    except a11y.CheckFailed:
        return [f"after {after} no control has the keyboard focus"]
    return []


def menu_faults(run, menu, listbox, target, what):
    """Where a menu opened from the keyboard must open: at the row it is for
    (`target`, `what`), which the list has scrolled into view, as a menu the
    mouse opens at the row's middle would: downwards from there, or, only
    where the screen ends below, upwards with its bottom edge at the row's
    bottom edge; across the row, and on the screen (it may reach past the
    window). The faults found, each in words."""
    import accessibility as a11y
    import pointer
    frame = a11y.extents(listbox)
    try:
        box = a11y.wait_until(f"{what} in view", lambda: (
            lambda box: box if pointer.contains(frame, box) else None)(
            a11y.extents(target)), 3)
        faults = []
    except a11y.CheckFailed:
        box = a11y.extents(target)
        faults = [f"the list did not scroll {what} into view: it lies "
                  f"{pointer.where(box, frame)} the list ({box} against {frame})"]
    menu_box, screen = a11y.extents(menu), run.desktop.screen_box()
    run.note(f"the menu opened at {menu_box}; {what} lies at {box}, the list at {frame}")
    faults += menu_beside_row(menu_box, box, screen, what)
    if not pointer.contains(screen, menu_box):
        faults.append(f"the menu at {menu_box} reaches off the screen {screen}")
    return faults


def menu_beside_row(menu_box, box, screen, what, slack=3):
    """Whether a menu at `menu_box` lies beside the row at `box` as one the
    mouse opens at its middle would; the faults, each in words."""
    mx, my, mw, mh = menu_box
    x, y, width, height = box
    middle, bottom = y + height / 2, y + height
    if middle + mh <= screen[1] + screen[3] + slack:
        placed = abs(my - middle) <= slack
        wanted = f"its top at {what}'s middle ({middle:g}), as the screen has room below"
    else:
        placed = abs(my + mh - bottom) <= slack
        wanted = f"its bottom at {what}'s bottom ({bottom}), as the screen ends below"
    faults = [] if placed else [f"the menu at {menu_box} does not open with {wanted}"]
    if not (mx < x + width and x < mx + mw):
        faults.append(f"the menu at {menu_box} lies beside no part of {what} at {box}")
    return faults


def focus_by_one_key(run, key, role, name, what):
    """One press of the key must put the keyboard focus on the control
    (`what`); else fails saying where the focus went. The control."""
    import accessibility as a11y
    mark = run.events.mark()
    try:
        return tab_to(run, role, name, 1, key=key)
    except a11y.CheckFailed:
        last = last_focused(run, mark)
        raise a11y.CheckFailed(
            f"{key} put the focus on {a11y.describe(last) if last else 'nothing new'}, "
            f"not on {what}") from None


def click_row(run, window, text, modifiers=(), selected=True):
    """A click on the second line of the scanning list's row naming `text`
    (a found book's byline, a failed row's message), with these keys held;
    waits until the row is selected, or not; the row."""
    import accessibility as a11y
    import pointer
    import pyatspi
    target = row(window, text)
    run.mouse.click(pointer.book_row_line(still_extents(target), 1), modifiers)
    a11y.wait_until(f"the row {text!r} {'selected' if selected else 'not selected'}",
                    lambda: a11y.has_state(target, pyatspi.STATE_SELECTED) == selected, 5)
    return target


def focus_row(run, window, text):
    """From the ISBN field, Tab to the scanning list, Home, then Down until
    the row naming `text` has the focus."""
    import accessibility as a11y
    tab_to(run, a11y.ROW, None, 5)
    run.keys.key("Home")
    return tab_to(run, a11y.ROW, lambda name: text in name, 5, key="Down")


def long_book_list(run, window):
    """32 books on the scanning list, more than it shows at once: a found
    book, 30 numbers that are no ISBN, another found book. The second row's
    ISBN."""
    invalid = [wrong_check_digit(f"9780000{n:02d}000") for n in range(1, 31)]
    add_books(run, window, [(WEAPONS[0], by_title(WEAPONS[1]))]
              + [(isbn, f"{isbn}, {NOT_AN_ISBN[1]}") for isbn in invalid]
              + [(SLOW_READING[0], by_title(SLOW_READING[1]))])
    return invalid[0]


@scenario
def retry_tab_into_view(run):
    """On a scanning list longer than the window, the failed second row
    current and scrolled just out of view by the wheel: Tab gives the focus
    to its "Retry", and the list scrolls it into view."""
    tab_to_retry_scrolled_away(run, focus_row, 1)


@scenario
def retry_tab_far_out_of_view(run):
    """The failed second row clicked, then scrolled far out of view by ten
    notches of the wheel: Tab still gives the focus to its "Retry", not to
    the control after the list, and the list scrolls it into view."""
    tab_to_retry_scrolled_away(run, click_row, 10)


def tab_to_retry_scrolled_away(run, make_current, notches):
    """On the long list, the failed second row made current by
    `make_current` (focus_row, click_row) and scrolled out of view by that
    many notches of the wheel: one Tab gives the focus to that row's
    "Retry", and the list scrolls it into view."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    isbn = long_book_list(run, window)
    second = make_current(run, window, f"{isbn}, ")
    listbox = second.parent
    scroll_away(run, listbox, second, notches, "the second row")
    name = f"Retry looking up {isbn}"
    retry = focus_by_one_key(run, "Tab", a11y.BUTTON, name, f"{name!r}")
    try:
        a11y.wait_until("the focused Retry in view", lambda: pointer.contains(
            a11y.extents(listbox), a11y.extents(retry)), 3)
    except a11y.CheckFailed:
        box, frame = a11y.extents(retry), a11y.extents(listbox)
        raise a11y.CheckFailed(
            f"Tab gave the focus to {name!r} at {box}, {pointer.where(box, frame)} the list "
            f"at {frame}: the list did not scroll the focused control into view") from None
    run.note(f"the focused Retry lies at {a11y.extents(retry)}, in the list at "
             f"{a11y.extents(listbox)}")


def menu_key(run, listbox, target, what):
    """The Menu key: waits for the menu it opens and checks where it opened
    (menu_faults); closes nothing. The menu and the faults."""
    mark = run.events.mark()
    run.keys.key("Menu")
    menu = menu_shown(run, mark, "the menu of the Menu key")
    return menu, menu_faults(run, menu, listbox, target, what)


@scenario
def scanning_menu_key_out_of_view(run):
    """On a scanning list longer than the window, the Menu key pressed on
    the second row's focused "Retry" once the wheel has scrolled that row
    away: the menu opens next to the row, which the list scrolls into view,
    inside the window."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    isbn = long_book_list(run, window)
    second = focus_row(run, window, f"{isbn}, ")
    listbox = second.parent
    tab_to(run, a11y.BUTTON, f"Retry looking up {isbn}", 1)
    scroll_away(run, listbox, second, 6, "the second row")
    _, faults = menu_key(run, listbox, second, "the second row")
    run.keys.key("Escape")
    if faults:
        raise a11y.CheckFailed("the Menu key on the focused Retry of the second row, scrolled "
                               "away: " + "; ".join(faults))


@scenario
def scanning_list_stays_after_menu(run):
    """On a scanning list longer than the window, the failed second row
    clicked, Tab to its "Retry" and three notches of the wheel: the menu
    bar's menus opened and closed with the mouse (Escape, a click outside)
    and with Alt leave the list where the wheel put it, the row out of
    view; the Retry has the focus again afterwards."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    isbn = long_book_list(run, window)
    second = click_row(run, window, f"{isbn}, ")
    listbox = second.parent
    retry = focus_by_one_key(run, "Tab", a11y.BUTTON, f"Retry looking up {isbn}", "its Retry")
    kept = scroll_away(run, listbox, second, 3, "the second row")
    outside = a11y.find(window, a11y.LABEL, "32 scanned")

    def opening(what, action, name):
        def step():
            mark = run.events.mark()
            action()
            menu_shown(run, mark, f"the {name} menu")
        return what, step

    def key(name, what):
        return what, lambda: run.keys.key(name)

    # Escape out of a menu of the bar leaves the bar in its keyboard mode;
    # a second Escape ends it.
    closing = (key("Escape", "Escape out of the menu"), key("Escape", "Escape out of the bar"))
    cases = (
        (opening("a click on File", lambda: click_on(run, menu_bar_item(window, "File")), "File"),
         *closing),
        (opening("a click on Help", lambda: click_on(run, menu_bar_item(window, "Help")), "Help"),
         ("a click outside the menu", lambda: click_on(run, outside))),
        (opening("Alt+F", lambda: run.keys.key("alt+f"), "File"), *closing),
        (("Alt", lambda: run.keys.tap("Alt_L")), key("Escape", "Escape")),
    )
    faults = []
    for steps in cases:
        done, moves = [], []
        for what, step in steps:
            step()
            done.append(what)
            moved = list_moved(run, listbox, second, kept, "the second row")
            if moved:
                moves.append(f"after {what} {moved}")
                kept = a11y.extents(second)
        run.note(f"{', then '.join(done)}: " + ("; ".join(moves) or "the list stayed"))
        if moves:
            faults.append(f"{', then '.join(done)}: " + "; ".join(moves))
            # The next case starts from the row out of view again.
            kept = scroll_away(run, listbox, second, 3, "the second row")
    faults += focus_faults(window, lambda: a11y.has_state(retry, pyatspi.STATE_FOCUSED),
                           "the menus", a11y.describe(retry))
    if faults:
        raise a11y.CheckFailed("the menu bar over a list scrolled away from its focused "
                               "Retry: " + "; ".join(faults))


def list_moved(run, listbox, target, kept, what):
    """Whether the list scrolled since the row `target` (`what`) lay at
    `kept`: None if it stayed, else how, in words."""
    import accessibility as a11y
    import pointer
    a11y.pump(1.0)
    box = a11y.extents(target)
    if box == kept:
        return None
    frame = a11y.extents(listbox)
    return (f"the list scrolled: {what} moved from {kept} to {box}, "
            f"{pointer.where(box, frame)} the list at {frame}")


@scenario
def scanning_list_focus_shows(run):
    """The scanning list shows its current row while it has the keyboard
    focus, selected or not: on a list of 13 books, the sixth clicked and
    Ctrl+clicked again, Ctrl+Up from the sixth to the fifth, and the sixth
    clicked; each time the current row's pixels differ from the same row's
    once the focus has moved to the ISBN field."""
    import accessibility as a11y
    import pointer
    import pyatspi
    from desktop import differing_pixels
    app = run.launch()
    window = main_window(run, app)
    books = [WEAPONS, *WEAPONS_SERIES]
    add_books(run, window, [(isbn, by_title(title)) for isbn, title in books])
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    sixth, fifth = by_title(books[5][1]), by_title(books[4][1])
    cases = (
        ("the sixth row clicked and Ctrl+clicked again", sixth, False,
         lambda: click_row(run, window, sixth, ("ctrl",), selected=False)),
        ("Ctrl+Up from the sixth row clicked", fifth, False,
         lambda: run.keys.key("ctrl+Up")),
        ("the sixth row clicked", sixth, True, lambda: None),
    )
    faults = []
    for what, text, selected, make_current in cases:
        click_row(run, window, sixth)
        make_current()
        target = row(window, text)
        a11y.wait_until(f"the list focused with {text!r} current",
                        lambda: a11y.has_state(target, pyatspi.STATE_FOCUSED), 5)
        if a11y.has_state(target, pyatspi.STATE_SELECTED) != selected:
            raise a11y.CheckFailed(f"setup: after {what} the current row is "
                                   f"{'not ' if selected else ''}selected")
        box, frame = a11y.extents(target), a11y.extents(target.parent)
        if not pointer.contains(frame, box):
            raise a11y.CheckFailed(f"setup: the row {text!r} at {box} is not wholly in view "
                                   f"in the list at {frame}")
        focused = steady_pixels(run, box, f"the row {text!r}")
        a11y.focus(field)
        unfocused = steady_pixels(run, box, f"the row {text!r}")
        changed = differing_pixels(focused, unfocused)
        run.note(f"{what}: {changed} pixels of the current row at {box} change as the "
                 f"focus moves from the list to the ISBN field")
        # A focus mark runs along the row or around its text: at least as
        # many pixels as one side of the row is high.
        if changed < box[3]:
            faults.append(f"after {what} the current row ({'' if selected else 'not '}"
                          f"selected) at {box} looks the same with the focus on the list as "
                          f"with the focus in the ISBN field ({changed} pixels differ)")
    if faults:
        raise a11y.CheckFailed("the scanning list's current row shows no focus: "
                               + "; ".join(faults))


def first_book_scrolled_away(run, window, books, notches):
    """Types the found `books` (the first is "Use of Weapons"), goes to the
    review screen, clicks the first book's title and scrolls it out of view
    with the wheel: its row and the list."""
    import pointer
    add_books(run, window, [(isbn, by_title(title)) for isbn, title in books])
    go_to_review(window)
    first, box = review_row(window, WEAPONS[1])
    listbox = first.parent
    run.mouse.click(pointer.review_row_title(box, first.name))
    titles_follow(window, "a click on the first book's title")
    scroll_away(run, listbox, first, notches, "the first book")
    return first, listbox


@scenario
def review_menu_key_out_of_view(run):
    """On a review list of 13 books, the Menu key for a book scrolled out
    of view: the first book clicked and scrolled away by the wheel, then
    the last book selected with End and the list scrolled back to the top.
    Each time the menu opens next to the book's row, which the list scrolls
    into view, inside the window; the first time its "Remove", chosen with
    the keys, removes the first book and no other."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    books = [WEAPONS, *WEAPONS_SERIES]
    first, listbox = first_book_scrolled_away(run, window, books, 15)
    _, faults = menu_key(run, listbox, first, "the first book's row")
    faults = [f"the first book: {fault}" for fault in faults]
    tab_to(run, a11y.MENU_ITEM, "Remove", 5, key="Down")
    run.keys.key("Return")
    a11y.absent(window, a11y.ROW, lambda name: name.startswith(by_title(WEAPONS[1])), 5)
    left = listed(window, [by_title(title) for _, title in books])
    if left != [by_title(title) for _, title in books[1:]]:
        faults.append(f"\"Remove\" left {left}")

    last_title = books[-1][1]
    last, _ = review_row(window, last_title)
    run.keys.key("End")
    a11y.wait_until("the last book selected",
                    lambda: [r.name for r in selected_rows(window)] == [last.name], 5)
    top, _ = review_row(window, books[1][1])
    wheel(run, listbox, -40)
    a11y.wait_until("the list at its top", lambda: pointer.contains(
        a11y.extents(listbox), a11y.extents(top)), 5)
    box, frame = still_extents(last), a11y.extents(listbox)
    if pointer.overlaps(box, frame):
        raise a11y.CheckFailed(f"setup: the last book at {box} is still in view in the list at "
                               f"{frame} with the list at its top")
    _, below = menu_key(run, listbox, last, "the last book's row")
    run.keys.key("Escape")
    faults += [f"the last book: {fault}" for fault in below]
    if faults:
        raise a11y.CheckFailed("the Menu key for a book scrolled out of view: "
                               + "; ".join(faults))


@scenario
def review_drag_selects_book(run):
    """A drag over part of a value's text selects that value's book as a
    click on it would: on a review list of eight books, the first book
    clicked and scrolled out of view by the wheel, a drag over "Iain M." in
    the Authors of a book in view makes that book the one selected (its row,
    and the footer's "8 books, 1 selected"), Ctrl+C copies the dragged
    text, and Delete removes that book, not the first one."""
    import accessibility as a11y
    import pointer
    app = run.launch()
    window = main_window(run, app)
    books = [WEAPONS, *WEAPONS_SERIES[:7]]
    _, listbox = first_book_scrolled_away(run, window, books, 3)

    frame = a11y.extents(listbox)
    in_view = ((title, *review_row(window, title)) for _, title in books[1:])
    title, target, box = next(((title, row_, box) for title, row_, box in in_view
                               if pointer.contains(frame, box)), (None, None, None))
    if target is None:
        raise a11y.CheckFailed(f"setup: no book lies wholly in view in the list at {frame}")
    author = "Banks, Iain M."
    # "Banks, " is some 3 to 3.7 ems wide: the drag runs over most of "Iain M.".
    run.mouse.drag(pointer.review_row_first_value(box, target.name, 3.2),
                   pointer.review_row_first_value(box, target.name, 6.6))
    picked = f"a click on {WEAPONS[1]!r}, three notches of the wheel and a drag over " \
             f"{author!r} of {title!r}"

    faults = []
    try:
        a11y.find(window, a11y.LABEL, f"{len(books)} books, 1 selected", 5)
    except a11y.CheckFailed as error:
        faults.append(str(error))
    run.keys.key("ctrl+c")
    try:
        copied = a11y.wait_until("a text on the clipboard",
                                 lambda: a11y.clipboard_text(run.desktop.env), 5)
        run.note(f"Ctrl+C after the drag copied {copied!r}")
        if copied not in author:
            faults.append(f"Ctrl+C after the drag copied {copied!r}, not part of {author!r}")
    except a11y.CheckFailed:
        faults.append("Ctrl+C after the drag put nothing on the clipboard")
    try:
        delete_selection(run, window, picked, gone=[by_title(title)], kept=[by_title(WEAPONS[1])])
    except a11y.CheckFailed as error:
        faults.append(str(error))
    if faults:
        raise a11y.CheckFailed("; ".join(faults))


def open_window_over_card(run, app, window):
    """Types the first book of a fresh home, which reaches the first rank,
    and while the "New rank!" card is up opens a new window with Ctrl+N;
    the new window, once it is the active one."""
    import accessibility as a11y
    import pyatspi
    type_isbn(run, window, WEAPONS[0], dismiss=False)
    a11y.find(window, pyatspi.ROLE_DIALOG, "New rank!", 10)
    return new_window(run, app)


def new_window(run, app):
    """Opens a new main window with Ctrl+N; the window, once it is the
    active one."""
    import accessibility as a11y
    import pyatspi
    before = [w for w in app.windows() if w.getRole() == pyatspi.ROLE_FRAME]
    run.keys.key("ctrl+n")
    return a11y.wait_until("a second main window, active", lambda: next(
        (w for w in app.windows() if w.getRole() == pyatspi.ROLE_FRAME and w not in before
         and a11y.has_state(w, pyatspi.STATE_ACTIVE)), None), 15)


@scenario
def rank_card_new_window(run):
    """A window opened while the "New rank!" card is up shows the card with
    the keyboard focus on it, and Escape there dismisses it; the focus then
    is on a control of that window."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    mark = run.events.mark()
    new = open_window_over_card(run, app, window)
    card = a11y.find(new, pyatspi.ROLE_DIALOG, "New rank!", 10)
    faults = []
    try:
        a11y.wait_until("the focus on the card in the new window",
                        lambda: a11y.has_state(card, pyatspi.STATE_FOCUSED), 5)
    except a11y.CheckFailed:
        holder = focused_control(new)
        faults.append("the card in the new window has no keyboard focus; "
                      + (f"{a11y.describe(holder)} has it" if holder else "no control has it"))
    run.note(f"last focused in the new window: {a11y.describe(last_focused(run, mark))}")
    run.keys.key("Escape")
    try:
        a11y.absent(new, pyatspi.ROLE_DIALOG, "New rank!", 5)
    except a11y.CheckFailed:
        faults.append("Escape left the card up in the new window")
    faults += focus_on_a_control(new, "Escape")
    if faults:
        raise a11y.CheckFailed("the \"New rank!\" card in a window opened while it was up: "
                               + "; ".join(faults))


@scenario
def rank_card_new_window_typing(run):
    """An ISBN and Return typed at once into a window opened while the "New
    rank!" card is up: the card goes, the whole ISBN lands in that window's
    ISBN field, and the book is listed; the focus then is on a control."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    new = open_window_over_card(run, app, window)
    isbn, title = SLOW_READING
    run.keys.burst(30, *isbn, "Return")
    faults = []
    try:
        a11y.absent(new, pyatspi.ROLE_DIALOG, "New rank!", 5)
    except a11y.CheckFailed:
        faults.append(f"the card stayed up while {isbn} and Return were typed")
    try:
        wait_lookup_ended(new, isbn, by_title(title), 15)
    except a11y.CheckFailed as error:
        faults.append(str(error))
    field = a11y.find(new, a11y.TEXT_FIELD, "Or type an ISBN")
    try:
        a11y.wait_until("the ISBN field emptied", lambda: a11y.text_of(field) == "", 3)
    except a11y.CheckFailed:
        faults.append(f"the new window's ISBN field holds {a11y.text_of(field)!r}")
    faults += focus_on_a_control(new, f"{isbn} and Return")
    if faults:
        raise a11y.CheckFailed(f"{isbn} and Return typed straight into a window opened while "
                               "the \"New rank!\" card was up: " + "; ".join(faults))


@scenario
def rank_card_menu_returns_focus(run):
    """The "New rank!" card leaves the menu bar, which it does not cover,
    to the user, and gives the focus back to the control that had it: the
    focus on the first window's scanning list, a book added in a second
    window crosses a rank; back in the first window, its card has the
    focus. Alt, and File clicked and its menu closed with Escape, each
    leave the keyboard to the menu bar, and Escape gives it back to the
    card; Escape then dismisses the card, and the focus is on the list,
    not in the ISBN field."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    window = main_window(run, app)
    # A number that is no ISBN counts towards no rank: the card comes up
    # only for the book added in the second window.
    invalid = f"{NOT_AN_ISBN[0]}, {NOT_AN_ISBN[1]}"
    add_books(run, window, [(NOT_AN_ISBN[0], invalid)])
    clicked = click_row(run, window, invalid)
    listbox = clicked.parent
    a11y.wait_until("the focus on the list",
                    lambda: a11y.has_state(clicked, pyatspi.STATE_FOCUSED), 5)
    second = new_window(run, app)
    type_isbn(run, second, WEAPONS[0], dismiss=False)
    a11y.find(second, pyatspi.ROLE_DIALOG, "New rank!", 10)
    activate_main(run, app, window)
    _, card_focused = focused_card(window, "the card in the first window")

    def file_closed_by_escape():
        mark = run.events.mark()
        click_on(run, menu_bar_item(window, "File"))
        menu_shown(run, mark, "the File menu")
        run.keys.key("Escape")

    faults = []
    for what, enter in (("Alt", lambda: run.keys.tap("Alt_L")),
                        ("File clicked and Escape", file_closed_by_escape)):
        faults += menu_bar_keyboard_mode_faults(run, window, card_focused, what, enter)
    run.keys.key("Escape")
    a11y.absent(window, pyatspi.ROLE_DIALOG, "New rank!", 5)
    faults += focus_faults(window, lambda: (lambda holder: holder is not None and listbox in (
        holder, holder.parent))(focused_control(window)), "the card was dismissed",
        f"{a11y.describe(listbox)}, which had it before the card")
    if faults:
        raise a11y.CheckFailed("the menu bar used while the \"New rank!\" card was up: "
                               + "; ".join(faults))


def focused_card(window, what):
    """Waits until the window's "New rank!" card (`what`) has the keyboard
    focus; the card, and a check of whether it still has it."""
    import accessibility as a11y
    import pyatspi
    card = a11y.find(window, pyatspi.ROLE_DIALOG, "New rank!", 10)
    focused = lambda: a11y.has_state(card, pyatspi.STATE_FOCUSED)
    a11y.wait_until(f"the focus on {what}", focused, 5)
    return card, focused


def menu_bar_keyboard_mode_faults(run, window, card_focused, what, enter):
    """`enter` (`what`) while the card is up: the menu bar takes the
    keyboard (its keyboard mode, as Alt or Escape out of one of its menus
    starts it) and keeps it; Escape ends that with the card focused again.
    The faults, each in words."""
    import accessibility as a11y
    import pyatspi
    bar = a11y.find(window, pyatspi.ROLE_MENU_BAR)
    mark = run.events.mark()
    enter()
    a11y.pump(1.0)
    last = last_focused(run, mark)
    run.note(f"after {what} the last object focused is {a11y.describe(last) if last else 'none'}")
    if card_focused() or last is None or bar not in (last, last.parent):
        # The card has the keyboard again: an Escape now would dismiss it.
        return [f"{what} did not leave the keyboard to the menu bar: "
                f"{a11y.describe(last) if last else 'nothing'} was focused last"
                f"{', and the card has the focus' if card_focused() else ''}"]
    run.keys.key("Escape")
    return focus_faults(window, card_focused, f"{what} and Escape", "the card")


def focus_faults(window, holds, after, wanted, timeout=3):
    """No fault once `holds` says the focus is on `wanted`; else one saying
    which control of the window has it `after` what was done."""
    import accessibility as a11y
    try:
        a11y.wait_until(f"the focus on {wanted}", holds, timeout)
        return []
    except a11y.CheckFailed:
        holder = focused_control(window)
        return [f"after {after} {a11y.describe(holder) if holder else 'no control'} has the "
                f"focus, not {wanted}"]


@scenario
def rank_card_focus_report(run):
    """A screen reader acting on a control under the "New rank!" card,
    which stays on the bus: its "focus" action on the ISBN field, its
    "press" on "Next". The card takes the focus back, and the last object
    the bus reports focused is the card, so that a screen reader reads what
    the keys go to, not the control under the backdrop."""
    import accessibility as a11y
    app = run.launch()
    window = main_window(run, app)
    type_isbn(run, window, WEAPONS[0], dismiss=False)
    card, card_focused = focused_card(window, "the card")
    field = a11y.find(window, a11y.TEXT_FIELD, "Or type an ISBN")
    next_button = a11y.find(window, a11y.BUTTON, "Next")
    faults = []
    # Not a11y.focus, which waits for the field to have the focus.
    for what, act in (("the ISBN field given the focus",
                       lambda: field.queryComponent().grabFocus()),
                      ("\"Next\" pressed", lambda: a11y.press(next_button))):
        mark = run.events.mark()
        act()
        a11y.pump(1.0)
        last = last_focused(run, mark)
        run.note(f"after {what} the last object focused is "
                 f"{a11y.describe(last) if last else 'none'}")
        if last != card:
            faults.append(f"after {what} the bus last reported "
                          f"{a11y.describe(last) if last else 'nothing'} focused, not the card")
        faults += focus_faults(window, card_focused, what, "the card")
    if faults:
        raise a11y.CheckFailed("a screen reader acting under the \"New rank!\" card: "
                               + "; ".join(faults))
