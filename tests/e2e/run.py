#!/usr/bin/python3
"""Drives the built varnelo executable over the accessibility bus, as a
screen reader user would: each scenario starts a private desktop, a loopback
catalogue server and a fresh application, and finds every control by its
accessible role and name.

    run.py --app build/test/src/app/varnelo SCENARIO...

Exit status: 0 when every scenario passed, 1 when one failed, 77 (skipped)
when this machine has no X server to run them on."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

SKIPPED = 77


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True, help="the varnelo executable")
    parser.add_argument("--timeout", type=float, default=240,
                        help="seconds the whole run may take")
    parser.add_argument("--events", help="write every recorded AT-SPI event to this file")
    parser.add_argument("scenarios", nargs="+")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    if shutil.which("Xvfb") is None:
        print("SKIPPED: the X virtual frame buffer (package xvfb) is not installed; "
              "scripts/bootstrap installs it", flush=True)
        return SKIPPED

    if len(arguments.scenarios) > 1:
        return run_each(arguments)

    def out_of_time(*_):
        raise TimeoutError(f"the run took longer than {arguments.timeout:g} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.setitimer(signal.ITIMER_REAL, arguments.timeout)
    started = time.monotonic()
    failed = []
    try:
        import scenarios
        for name in arguments.scenarios:
            if not scenarios.run(name, arguments):
                failed.append(name)
    except Exception:
        traceback.print_exc()
        failed.append("the run")
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
    print(f"{len(arguments.scenarios) - len(failed)} of {len(arguments.scenarios)} "
          f"passed in {time.monotonic() - started:.1f} s", flush=True)
    return 1 if failed else 0


def run_each(arguments):
    """Each scenario in a process of its own: the accessibility library
    stays bound to the buses of the first desktop it meets."""
    failed = []
    for name in arguments.scenarios:
        argv = [sys.executable, os.path.abspath(__file__), "--app", arguments.app,
                "--timeout", str(arguments.timeout)]
        if arguments.events:
            argv += ["--events", f"{arguments.events}.{name}"]
        status = subprocess.run(argv + [name]).returncode
        if status == SKIPPED:
            return SKIPPED
        if status:
            failed.append(name)
    print(f"{len(arguments.scenarios) - len(failed)} of {len(arguments.scenarios)} passed",
          flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
