"""Korean typed through a real input method stays in the field it was typed in.

The last syllable of a word is still being composed when the user leaves the
field. Whether the field is left by Enter, Tab, a click into the next field,
a click on a button or a switch to another program's window, the syllable must
end up in that field, once, and nowhere else. Checked through what the
program does with the text: whether the sign-in succeeds, and what a saved
sales record holds in the database.

Runs with TELU_BUILD_DIR (the folder holding telu-erp) and TELU_TEST_DB_PORT
(a MariaDB started by scripts/db.sh) under ibus + ibus-hangul and under
fcitx5 + fcitx5-hangul; a method whose programs are missing is skipped.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import SOURCE, Database, Program  # noqa: E402
from korean_input import TWO_SET, KoreanDesktop, missing  # noqa: E402

# Client-area positions of the controls (the windows have fixed layouts).
LOGIN_ID, LOGIN_PASSWORD, LOGIN_OK = (188, 31), (188, 63), (101, 132)
MAIN_BUSINESS, MAIN_INSERT = (160, 22), (764, 62)
SALES_MEMBER, SALES_BEGIN, SALES_OK = (171, 70), (352, 70), (208, 242)


class KoreanInput:
    """The tests; a subclass per input method names it in METHOD."""

    METHOD = None

    @classmethod
    def setUpClass(cls):
        build = os.environ.get("TELU_BUILD_DIR")
        port = os.environ.get("TELU_TEST_DB_PORT")
        if not build or not port:
            raise unittest.SkipTest("TELU_BUILD_DIR and TELU_TEST_DB_PORT are not set")
        lacking = missing(cls.METHOD)
        if lacking:
            raise unittest.SkipTest(f"{cls.METHOD}: not installed: {lacking}")
        cls.build = build
        cls.db = Database(SOURCE, int(port), f"telu_e2e_korean_{cls.METHOD}")
        cls.db.sql("INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, "
                   "WORK_END, LEVEL_ID) VALUES "
                   "('홍길동', PASSWORD('1234'), '홍길동', 'PC01', '본사', "
                   "'1899-12-30 09:00:00', '1899-12-30 18:00:00', 1), "
                   "('이두병', PASSWORD('5678'), '이두병', 'PC01', 'PC방', "
                   "'1899-12-30 09:00:00', '1899-12-30 18:00:00', 4)")
        cls.desktop = KoreanDesktop(cls.METHOD)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.db.sql(f"DROP DATABASE {cls.db.name}", database=None)

    def setUp(self):
        self.program = Program(self.desktop, self.build, self.db)
        self.addCleanup(self.close_output)
        self.addCleanup(self.program.stop)
        self.assertTrue(self.program.start(), "the sign-in dialog did not open")
        # The first click also gives the input method time to set up its
        # context for the window; keys typed before would bypass it.
        self.desktop.click("Login", *LOGIN_ID)
        time.sleep(1)

    def close_output(self):
        if self.program.process and self.program.process.stderr:
            self.program.process.stderr.close()

    def korean(self, word):
        self.desktop.type(TWO_SET[word])

    def sign_in(self, leave_id):
        """Types the Korean ID, leaves the field with leave_id(), then types
        the password."""
        d = self.desktop
        self.korean("홍길동")
        leave_id()
        d.type("1234")
        d.keys("Return")
        self.assertTrue(self.signed_in())

    def signed_in(self):
        return self.desktop.wait_title("TELU ERP System", 10)

    def test_enter_in_the_id_field(self):
        # Enter with an ID and no password asks for the password there.
        self.sign_in(lambda: self.desktop.keys("Return"))

    def test_tab_to_the_password(self):
        self.sign_in(lambda: self.desktop.keys("Tab"))

    def test_click_into_the_password(self):
        # ibus used to put the ID's last syllable in front of the password.
        self.sign_in(lambda: self.desktop.click("Login", *LOGIN_PASSWORD))

    def test_click_inside_the_id_field(self):
        # ibus used to double the syllable in the field itself: "홍길동동".
        def click_then_tab():
            self.desktop.click("Login", *LOGIN_ID)
            self.desktop.keys("Tab")

        self.sign_in(click_then_tab)

    def test_click_on_the_ok_button(self):
        d = self.desktop
        d.click("Login", *LOGIN_PASSWORD)
        d.type("1234")
        d.click("Login", *LOGIN_ID)
        self.korean("홍길동")
        d.click("Login", *LOGIN_OK)
        self.assertTrue(self.signed_in())

    def test_switch_to_another_window_and_back(self):
        if not shutil.which("xmessage"):
            self.skipTest("xmessage (x11-utils) is not installed")
        self.sign_in(self.switch_away_and_back)

    def switch_away_and_back(self):
        d = self.desktop
        # A window of another program comes up and takes the focus.
        other = subprocess.Popen(["xmessage", "-geometry", "200x60+20+20", "other"],
                                 env=d.env, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(d.wait_title("xmessage"), "the other window did not get the focus")
            d.keys("x")
        finally:
            other.terminate()
            other.wait()
        login = d.xdotool("search", "--onlyvisible", "--name", "^Login$").split("\n")[0]
        d.xdotool("windowactivate", login)
        self.assertTrue(d.wait_title("Login"))
        d.keys("Tab")

    def test_saved_record_after_a_click_into_the_begin_time(self):
        # ibus used to put the staff ID's last syllable into the begin time
        # (then "병900", refused), or wherever the click went.
        d = self.desktop
        self.sign_in(lambda: d.keys("Tab"))
        time.sleep(1.5)  # the main window's fade-in
        d.click("TELU ERP System", *MAIN_BUSINESS)
        time.sleep(1)
        d.click("TELU ERP System", *MAIN_INSERT)
        self.assertTrue(d.wait_title("매출관리"), "the sales entry did not open")
        before = self.db.value("SELECT COALESCE(MAX(ID), 0) FROM sales")
        d.click("매출관리", *SALES_MEMBER)
        d.keys("ctrl+a", "BackSpace")
        self.korean("이두병")
        d.click("매출관리", *SALES_BEGIN)
        d.click("매출관리", *SALES_OK)
        self.assertTrue(d.wait_title("TELU ERP System"), "the record was not saved")
        saved = self.db.sql(f"SELECT MEMBER_ID, BEGIN_TIME, END_TIME FROM sales WHERE ID > {before}")
        self.assertEqual(saved, "이두병\t09:00:00\t18:00:00\n")


class IBusHangul(KoreanInput, unittest.TestCase):
    METHOD = "ibus"


class Fcitx5Hangul(KoreanInput, unittest.TestCase):
    METHOD = "fcitx5"


if __name__ == "__main__":
    unittest.main()
