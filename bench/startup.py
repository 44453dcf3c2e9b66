#!/usr/bin/env python3
"""Start-up: the time from starting the program to the first expose of its
sign-in dialog (the first window it shows, painted as it is exposed), on an X
server: the one of DISPLAY, or else Xvfb with openbox started for the run.
Qt logs the X events it handles (qt.qpa.events) with a wall-clock time; the
first XCB_EXPOSE is the dialog's. Prints min / median / max over the rounds
against the goal.

usage: startup.py BUILD_DIR [ROUNDS]

Other scripts import it for startup_line()."""
import contextlib
import datetime
import os
import statistics
import subprocess
import sys
import time

GOAL_S = 0.15


@contextlib.contextmanager
def x_display():
    """The environment of an X server with a window manager."""
    if os.environ.get("DISPLAY"):
        yield dict(os.environ)
        return
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24",
                             "-ac", "-nolisten", "tcp"], pass_fds=(write,),
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        env = dict(os.environ, DISPLAY=":" + f.readline().strip())
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    try:
        yield env
    finally:
        for p in (wm, xvfb):
            p.terminate()
            p.wait()


def one_start(program, env):
    """Seconds from the start of the program to its first expose."""
    env = dict(env, QT_LOGGING_RULES="qt.qpa.events=true",
               QT_MESSAGE_PATTERN="%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}")
    env.pop("QT_QPA_PLATFORM", None)
    start = time.time()
    p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    try:
        for line in p.stderr:
            if "XCB_EXPOSE" in line:
                return datetime.datetime.fromisoformat(line.split()[0]).timestamp() - start
        sys.exit(f"{program} ended without showing a window")
    finally:
        p.terminate()
        p.wait()


def startup_line(build, rounds=7):
    """One line: the start-up times against the goal."""
    program = os.path.join(build, "telu-erp")
    with x_display() as env:
        one_start(program, env)  # the libraries into the page cache
        times = sorted(one_start(program, env) for _ in range(rounds))
    return (f"start-up to the sign-in dialog: {times[0]:.3f} / {statistics.median(times):.3f} / "
            f"{times[-1]:.3f} s min / median / max of {rounds} (goal at most {GOAL_S:.2f} s)")


if __name__ == "__main__":
    print(startup_line(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 7))
