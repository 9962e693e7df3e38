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

    def __init__(self, name, arguments, desktop, catalogue, events, keyboard):
        self.name = name
        self.arguments = arguments
        self.desktop = desktop
        self.catalogue = catalogue
        self.events = events
        self.keys = keyboard
        self.apps = []
        self.notes = []
        self.expected_failures = []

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

    def expect_failure(self, why, check):
        """Runs a check that is known to fail for a fault outside this test,
        said in `why`; its failure is reported, not fatal."""
        try:
            check()
        except AssertionError as error:
            print(f"  XFAIL: {why}: {error}", flush=True)
            self.expected_failures.append(why)
        else:
            print(f"  XPASS: {why} (the mark can go)", flush=True)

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
        with CatalogueServer(arguments.fixtures) as catalogue:
            events = a11y.EventRecorder()
            context = Run(name, arguments, desktop, catalogue, events,
                          a11y.Keyboard(desktop.env))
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
                        json.dump(events.events, file, indent=1, ensure_ascii=False)
    print(f"scenario {name}: {'passed' if passed else 'FAILED'} "
          f"in {time.monotonic() - started:.1f} s", flush=True)
    return passed


def check_stderr(app):
    from accessibility import CheckFailed
    foreign = app.foreign_stderr()
    if foreign:
        raise CheckFailed("stderr holds more than Qt's own messages:\n" + "\n".join(foreign))


@scenario
def placeholder(run):
    """The window before the screens exist: its frame and label by name."""
    import accessibility as a11y
    import pyatspi
    app = run.launch()
    frame = a11y.find(app.root, pyatspi.ROLE_FRAME, "Varnelo")
    a11y.find(frame, pyatspi.ROLE_LABEL, "The scanning screen comes later.")
