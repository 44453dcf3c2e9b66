"""The real program on a real X server, driven as a person drives it.

Xvfb with the openbox window manager, keys and clicks sent through X by
xdotool, the clipboard read with xclip, and the database checked with the
mariadb client. The offscreen platform of the other tests skips window
activation and focus hand-over, where Tab traps and lost keys hide.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("TELU_BUILD_DIR", os.path.join(SOURCE, "build"))
PORT = os.environ.get("TELU_TEST_DB_PORT")
# The test server's folder (scripts/db.sh), where its CA lies.
SERVER_DIR = os.environ.get("TELU_TEST_DB_DIR")

MAIN = "TELU ERP System"
# Client-area place of the main window's business button (fixed layout).
BUSINESS_BUTTON = (162, 22)


def root_password():
    """Root's password on the servers scripts/db.sh starts, where it is written."""
    with open(os.path.join(SOURCE, "scripts", "root-password.sh"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("TELU_ROOT_PASSWORD="):
                return line.split("=", 1)[1].strip()
    raise RuntimeError("scripts/root-password.sh names no TELU_ROOT_PASSWORD")


PASSWORD = root_password()
APP_USER = "telu_app"
# The account is the server's: every test program of the run gives it this one.
APP_PASSWORD = "telu-app-test"


def run(*args, check=True, env=None, input=None):
    return subprocess.run(args, check=check, capture_output=True, text=True, env=env,
                          input=input)


def until(condition, seconds=10):
    """Polls condition() until it holds or the bound passes; its last value."""
    end = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() >= end:
            return value
        time.sleep(0.05)


class Database:
    """A database of its own on the test run's MariaDB, with the demo data."""

    def __init__(self, source, port, name, folder=None):
        self.port = port
        self.name = name
        # The CA of a server that speaks TLS (db.sh leaves tls-on beside it).
        self.ca = None
        if folder and os.path.exists(os.path.join(folder, "tls-on")):
            self.ca = os.path.join(folder, "ca.pem")
        self.sql(f"DROP DATABASE IF EXISTS {name}; CREATE DATABASE {name} CHARACTER SET utf8mb4",
                 database=None)
        for script in ("store/schema.sql", "store/demo-data.sql"):
            with open(os.path.join(source, script), encoding="utf-8") as f:
                self.sql(f.read())
        # The program runs under its own account, as installed.
        with open(os.path.join(source, "store/accounts.sql"), encoding="utf-8") as f:
            self.sql(f"SET @telu_app_password = '{APP_PASSWORD}';\n" + f.read())

    def sql(self, statements, database=""):
        db = self.name if database == "" else database
        args = ["mariadb", "--no-defaults", "--protocol=tcp", "-h127.0.0.1", f"-P{self.port}",
                "-uroot", f"-p{PASSWORD}", "--default-character-set=utf8mb4", "-N", "-B"]
        if self.ca:
            args += ["--ssl", "--skip-ssl-verify-server-cert"]
        if db:
            args.append(db)
        return run(*args, input=statements).stdout

    def value(self, query):
        return self.sql(query).split("\n")[0]


class Desktop:
    """Xvfb + openbox on a free display."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-ac", "-nolisten",
             "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # A window mapped before the window manager runs gets no frame and no
        # focus: wait until it has announced itself on the root window.
        if not until(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                env=self.env, check=False).stdout, 20):
            raise RuntimeError("openbox did not come up")

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def xdotool(self, *args):
        return run("xdotool", *args, env=self.env, check=False).stdout.strip()

    def keys(self, *names):
        for name in names:
            self.xdotool("key", "--clearmodifiers", name)

    def type(self, text, delay_ms=40):
        """Types the text, a key every delay_ms milliseconds."""
        if not text.isascii():
            # xdotool types a character missing from the keymap by mapping it
            # onto a spare key for a moment; a program that reads the key late,
            # on a busy machine, finds the key mapped back and loses it. Text
            # beyond ASCII arrives through the clipboard instead (the Korean
            # input tests type through a real input method).
            subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                           env=self.env, check=True)
            self.keys("ctrl+v")
            return
        self.xdotool("type", "--delay", str(delay_ms), text)

    def active_title(self):
        return self.xdotool("getactivewindow", "getwindowname")

    def wait_changed_from(self, title, seconds=10):
        return until(lambda: self.active_title() not in (title, ""), seconds)

    def wait_title(self, title, seconds=10):
        return until(lambda: self.active_title() == title, seconds)

    def click(self, title, x, y):
        """Clicks at (x, y) inside the client area of the window with this title."""
        wid = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$").split("\n")[0]
        self.xdotool("mousemove", "--window", wid, str(x), str(y), "click", "1")

    def clipboard(self):
        return run("xclip", "-selection", "clipboard", "-o", env=self.env, check=False).stdout

    def copied(self, *keys, seconds=3):
        """Sends the keys that copy something and returns the clipboard once it
        has changed, or as it is after the bound (a copy of the same text).
        The clipboard is not overwritten first: a paste still on its way
        would take that text instead of the one type() offered."""
        before = self.clipboard()
        self.keys(*keys)
        until(lambda: self.clipboard() != before, seconds)
        return self.clipboard()

    def region(self, title, rect, fmt):
        """ImageMagick's `-format` of a rectangle (x, y, w, h) of the window with
        this title: "%k" counts its colours, "%#" gives a hash of its pixels."""
        with tempfile.TemporaryDirectory() as folder:
            shot = os.path.join(folder, "window.png")
            self.screenshot(shot, title)
            x, y, w, h = rect
            return run("convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-format", fmt,
                       "info:").stdout.strip()

    def screenshot(self, path, title=None):
        """The whole screen, or the window with this title."""
        target = "root"
        if title:
            target = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$").split("\n")[0]
        # import with no window waits for a click: never let it.
        run("import", "-window", target or "root", path, env=self.env, check=False)


class Program:
    """A copy of the built program in a folder of its own, with a settings file
    that points it at the test database, so that its User.ini stays there."""

    def __init__(self, desktop, build, database):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="telu-e2e-")
        shutil.copy(os.path.join(build, "telu-erp"), self.folder)
        conf = os.path.join(self.folder, "telu-erp.conf")
        with open(os.open(conf, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w",
                  encoding="utf-8") as f:
            f.write(f"[database]\nhost = 127.0.0.1\nport = {database.port}\n"
                    f"user = {APP_USER}\npassword = {APP_PASSWORD}\nname = {database.name}\n")
            # The server's certificate is checked as on a shop's network; the
            # CA lies beside the settings, named relative to them, so that a
            # program run as another user reads it too.
            if database.ca:
                shutil.copy(database.ca, os.path.join(self.folder, "ca.pem"))
                f.write("tls = verify\nca = ca.pem\n")
        self.conf = conf
        self.process = None

    def start(self, user=None):
        cmd = [os.path.join(self.folder, "telu-erp")]
        if user:
            # The settings file, holding a password, is its reader's own.
            shutil.chown(self.conf, user=user)
            cmd = ["runuser", "-u", user, "--"] + cmd
        self.process = subprocess.Popen(cmd, env=self.desktop.env, cwd=self.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return self.desktop.wait_title("Login")

    def sign_in(self, user, password):
        d = self.desktop
        d.type(user)
        d.keys("Tab")
        d.type(password)
        d.keys("Return")
        return d.wait_title(MAIN)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None and self.process.stderr:
            self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def missing_tools():
    return [t for t in ("Xvfb", "openbox", "xdotool", "xclip", "mariadb")
            if shutil.which(t) is None]


@unittest.skipIf(missing_tools() or not PORT,
                 f"needs {missing_tools() or 'TELU_TEST_DB_PORT'}")
class ProgramTest(unittest.TestCase):
    """One desktop and one database (named DATABASE) per class, the program
    started afresh at its sign-in dialog for every test."""

    DATABASE = None

    @classmethod
    def setUpClass(cls):
        cls.db = Database(SOURCE, int(PORT), cls.DATABASE, SERVER_DIR)
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.program = Program(self.desktop, BUILD, self.db)
        self.assertTrue(self.program.start(), "the sign-in dialog did not come up")

    def tearDown(self):
        self.program.stop()

    def signed_in(self):
        """Signs in as the demo's manager and opens the business screen."""
        self.assertTrue(self.program.sign_in("admin", "admin123"), "sign-in failed")
        self.desktop.click(MAIN, *BUSINESS_BUTTON)

    def grid_rows(self, count=None):
        """Selects every row of the grid that has the focus and copies them;
        with count, again until the grid holds that many (a search may still
        be filling it)."""
        found = []

        def copy():
            text = self.desktop.copied("ctrl+a", "ctrl+c") or ""
            found[:] = [r for r in text.split("\n") if r.strip()]
            return count is None or len(found) == count
        until(copy)
        return found
