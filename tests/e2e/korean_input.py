"""A Korean input method on the test desktop, as a Korean user runs one.

Each desktop gets its own home folder and its own D-Bus session bus, so the
input method daemon of one test never answers another's program. The daemon is
set up for Hangul 2-set (dubeolsik) and is in Hangul mode from the start:

- ibus with ibus-hangul, Debian's usual choice (settings through GSettings'
  keyfile back end, so no dconf service is needed);
- fcitx5 with fcitx5-hangul (its profile and configuration files).

Keys still go through X (xdotool), so the program sees exactly what a person's
keyboard would give it: preedit, commits and all.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from desktop import Desktop, run

QT_PLUGINS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforminputcontexts"

METHODS = {
    "ibus": {
        "programs": ["ibus-daemon", "ibus"],
        "files": ["/usr/libexec/ibus-engine-hangul",
                  os.path.join(QT_PLUGINS, "libibusplatforminputcontextplugin.so")],
        "qt": "ibus",
    },
    "fcitx5": {
        "programs": ["fcitx5", "fcitx5-remote"],
        "files": ["/usr/lib/x86_64-linux-gnu/fcitx5/hangul.so",
                  os.path.join(QT_PLUGINS, "libfcitx5platforminputcontextplugin.so")],
        "qt": "fcitx",
    },
}

COMMON_PROGRAMS = ["Xvfb", "openbox", "xdotool", "dbus-daemon", "mariadb"]


def missing(method):
    """What this machine lacks to run the method's tests, or None."""
    need = METHODS[method]
    lacking = [p for p in COMMON_PROGRAMS + need["programs"] if not shutil.which(p)]
    lacking += [f for f in need["files"] if not os.path.exists(f)]
    return ", ".join(lacking) if lacking else None


# The keys a person presses on a 2-set keyboard for these words.
TWO_SET = {"홍길동": "ghdrlfehd", "이두병": "dlenqud", "생수": "todtn", "두병": "enqud",
           "물": "anf"}


class KoreanDesktop(Desktop):
    """Xvfb + openbox + a session bus + a Hangul input method in Hangul mode."""

    def __init__(self, method):
        super().__init__()
        self.method = method
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="telu-im-")
        try:
            self._start(method)
        except BaseException:
            self.close()
            raise

    # The input method hears of keys and of focus changes over its own bus,
    # after X has delivered them, and nothing outside it tells when it is done
    # with one: a key sent too early passes it by ("t" instead of "ㅅ") or
    # lands beside the syllable being composed. Keys, clicks and windows
    # coming up are paced for it here, the only fixed pauses of the desktop
    # tests.
    KEY_PACE, SETTLE = 0.08, 0.3

    def keys(self, *names):
        for name in names:
            super().keys(name)
            time.sleep(self.KEY_PACE)

    def type(self, text, delay_ms=40):
        super().type(text, delay_ms)
        time.sleep(self.KEY_PACE)

    def click(self, title, x, y):
        super().click(title, x, y)
        time.sleep(self.SETTLE)

    def wait_title(self, title, seconds=10):
        found = super().wait_title(title, seconds)
        if found:
            time.sleep(self.SETTLE)
        return found

    def _start(self, method):
        home = self.home
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
        for var in ("DBUS_SESSION_BUS_ADDRESS", "IBUS_ADDRESS_FILE", "GTK_IM_MODULE",
                    "QT_IM_MODULES", "SDL_IM_MODULE"):
            self.env.pop(var, None)
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if method == "ibus":
            self._start_ibus()
        else:
            self._start_fcitx5()
        self.env["QT_IM_MODULE"] = METHODS[method]["qt"]
        self.env["XMODIFIERS"] = "@im=" + METHODS[method]["qt"]

    def _spawn(self, args, **kwargs):
        # A session of its own, so that the daemon's helpers go with it.
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        p = subprocess.Popen(args, env=self.env, stderr=subprocess.DEVNULL,
                             start_new_session=True, **kwargs)
        self.processes.append(p)
        return p

    def _start_ibus(self):
        config = self.env["XDG_CONFIG_HOME"]
        settings = os.path.join(config, "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w", encoding="utf-8") as f:
            f.write("[org/freedesktop/ibus/engine/hangul]\n"
                    "hangul-keyboard='2'\ninitial-input-mode='hangul'\n\n"
                    "[desktop/ibus/general]\npreload-engines=['hangul']\n")
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        self._spawn(["ibus-daemon", "--xim=false", "--panel=disable", "--replace"])
        address = os.path.join(config, "ibus", "bus")
        end = time.time() + 20
        while time.time() < end:
            if os.path.isdir(address) and os.listdir(address):
                if run("ibus", "engine", "hangul", env=self.env, check=False).returncode == 0:
                    if run("ibus", "engine", env=self.env, check=False).stdout.strip() == "hangul":
                        return
            time.sleep(0.2)
        raise RuntimeError("ibus-daemon did not take the hangul engine")

    def _start_fcitx5(self):
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "fcitx5")
        os.makedirs(folder)
        with open(os.path.join(folder, "profile"), "w", encoding="utf-8") as f:
            f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=hangul\n\n"
                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                    "[Groups/0/Items/1]\nName=hangul\nLayout=\n\n"
                    "[GroupOrder]\n0=Default\n")
        with open(os.path.join(folder, "config"), "w", encoding="utf-8") as f:
            f.write("[Behavior]\nActiveByDefault=True\nShareInputState=All\n")
        os.makedirs(os.path.join(folder, "conf"))
        with open(os.path.join(folder, "conf", "hangul.conf"), "w", encoding="utf-8") as f:
            f.write("Keyboard=Dubeolsik\n")
        self._spawn(["fcitx5", "--disable=all",
                     "--enable=dbus,dbusfrontend,hangul,keyboard,xcb"])
        end = time.time() + 20
        while time.time() < end:
            # fcitx5-remote answers 0 (closed), 1 (inactive) or 2 (active).
            if run("fcitx5-remote", env=self.env, check=False).stdout.strip() in ("1", "2"):
                return
            time.sleep(0.2)
        raise RuntimeError("fcitx5 did not come up on the session bus")

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
            if p.stdout:
                p.stdout.close()
        self.processes = []
        super().close()
        shutil.rmtree(self.home, ignore_errors=True)
