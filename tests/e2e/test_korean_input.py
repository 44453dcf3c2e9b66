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

from desktop import SOURCE, Database, Program, until  # noqa: E402
from korean_input import TWO_SET, KoreanDesktop, missing  # noqa: E402

MAIN, ENTRY, SPEND = "TELU ERP System", "매출관리", "지출내역"
# Client-area positions of the controls (the windows have fixed layouts).
LOGIN_ID, LOGIN_PASSWORD, LOGIN_OK = (188, 31), (188, 63), (101, 132)
MAIN_BUSINESS, MAIN_INSERT = (160, 22), (764, 62)
# The sales list of all workplaces: its item, date filter, Search, first row.
MAIN_ALL_SALES, LIST_DATE, LIST_SEARCH, LIST_ROW_1 = (81, 246), (443, 63), (708, 62), (228, 113)
SALES_MEMBER, SALES_BEGIN, SALES_OK = (171, 70), (352, 70), (208, 242)
SALES_SPEND = (514, 103)
SPEND_OK = (144, 263)


def spend_cell(row, col):
    """Client-area centre of an expense list cell (columns 1 to 3, rows 1 to 9)."""
    return (100 + 120 * (col - 1), 36 + 24 * (row - 1))


# The stored record of the "stored" cases: one line, whose remark is replaced.
STORED_LINE = ("라면", 500, "old remark")

# Ways an edit of the expense list starts with Korean typed through the input
# method: the record whose list is opened (a new one, or a stored one with
# STORED_LINE), the steps (a Korean word or digits typed, a key, a click on a
# cell) and the lines then stored, as (content, amount, remark).
EXPENSE_CASES = {
    "typed_as_the_list_opens": ("new", [("type", "생수"), ("key", "Tab"), ("type", "3000")],
                                [("생수", 3000, "")]),
    "typed_after_tab": ("new", [("key", "Tab"), ("key", "Tab"), ("type", "물"),
                                ("key", "shift+Tab"), ("key", "shift+Tab"), ("type", "두병"),
                                ("key", "Tab"), ("type", "700")],
                        [("두병", 700, "물")]),
    "typed_after_a_click": ("new", [("click", (2, 1)), ("type", "생수"), ("click", (2, 2)),
                                    ("type", "1500")],
                            [("생수", 1500, "")]),
    "replacing_a_stored_remark": ("stored", [("click", (1, 3)), ("type", "두병")],
                                  [("라면", 500, "두병")]),
}
# Milliseconds between keys: a person's pace, and a fast typist's.
TYPING_SPEEDS = {"at_human_speed": 300, "fast": 30}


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
        self.attend_to_the_id()

    def attend_to_the_id(self, window=None):
        """Clicks into the ID field of the sign-in window (this one, when two
        share the title)."""
        if window:
            self.click_in(window, LOGIN_ID)
        else:
            self.desktop.click("Login", *LOGIN_ID)
        # The click also gives the input method time to set up its context
        # for the window; keys typed before would bypass it.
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

    def test_click_into_another_program_that_takes_korean(self):
        # A click into a window of another program that itself takes Korean
        # input took the syllable being composed with it: the ID read "홍길".
        d = self.desktop
        login = self.window_of(self.program)
        other = Program(d, self.build, self.db)
        self.addCleanup(other.stop)
        other.start()
        elsewhere = self.window_of(other)
        d.xdotool("windowmove", elsewhere, "900", "650")
        # Back to this program's ID field, the other window clear of it.
        self.assertTrue(self.wait_active(elsewhere), "the other program took no focus")
        d.xdotool("windowactivate", login)
        self.assertTrue(self.wait_active(login), "the sign-in did not come back")
        self.attend_to_the_id(login)

        def click_into_the_other_program():
            # Its ID field takes the focus and the input method's attention.
            self.click_in(elsewhere, LOGIN_ID)
            self.assertTrue(self.wait_active(elsewhere), "the click took no focus")
            d.xdotool("windowactivate", login)
            self.assertTrue(self.wait_active(login), "the sign-in did not come back")
            d.keys("Tab")

        self.sign_in(click_into_the_other_program)

    def click_in(self, window, place):
        """Clicks at a client-area place of this window (two share a title)."""
        self.desktop.xdotool("mousemove", "--window", window, *map(str, place), "click", "1")

    def window_of(self, program, seconds=10):
        """The sign-in window of this program, once it is shown."""
        end = time.time() + seconds
        while time.time() < end:
            found = self.desktop.xdotool("search", "--all", "--pid", str(program.process.pid),
                                         "--onlyvisible", "--name", "^Login$")
            if found:
                return found.split("\n")[0]
            time.sleep(0.1)
        self.fail("the sign-in window did not show")

    def wait_active(self, window, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if self.desktop.xdotool("getactivewindow") == window:
                return True
            time.sleep(0.1)
        return False

    def test_saved_record_after_a_click_into_the_begin_time(self):
        # ibus used to put the staff ID's last syllable into the begin time
        # (then "병900", refused), or wherever the click went.
        d = self.desktop
        self.sign_in(lambda: d.keys("Tab"))
        d.click("TELU ERP System", *MAIN_BUSINESS)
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


    def expense_list(self, record, steps, lines, pace_ms):
        """Opens the expense list of a new or a stored record, follows the
        steps at the pace given, confirms both dialogs and compares the lines
        stored, and the record's expense history, byte for byte."""
        d = self.desktop
        self.sign_in(lambda: d.keys("Tab"))
        if record == "new":
            before = self.db.value("SELECT COALESCE(MAX(ID), 0) FROM sales")
            d.click(MAIN, *MAIN_BUSINESS)
            d.click(MAIN, *MAIN_INSERT)
            self.assertTrue(d.wait_title(ENTRY), "the sales entry did not open")
        else:
            sales_id = self.stored_record()
            day = self.db.value(f"SELECT SALE_DATE FROM sales WHERE ID = {sales_id}")
            d.click(MAIN, *MAIN_BUSINESS)
            d.click(MAIN, *MAIN_ALL_SALES)
            d.click(MAIN, *LIST_DATE)
            d.type(day)
            d.click(MAIN, *LIST_SEARCH)
            self.open_first_row()
        d.click(ENTRY, *SALES_SPEND)
        self.assertTrue(d.wait_title(SPEND), "the expense list did not open")
        for kind, what in steps:
            if kind == "type":
                d.type(TWO_SET.get(what, what), pace_ms)
            elif kind == "key":
                d.keys(what)
            else:
                d.click(SPEND, *spend_cell(*what))
            time.sleep(pace_ms / 1000)
        d.click(SPEND, *SPEND_OK)
        self.assertTrue(d.wait_title(ENTRY), "OK did not close the expense list")
        d.click(ENTRY, *SALES_OK)
        self.assertTrue(d.wait_title(MAIN), "the record was not saved")
        if record == "new":
            sales_id = self.wait_value(f"SELECT MAX(ID) FROM sales WHERE ID > {before}")
        self.wait_value(f"SELECT SALES_ID FROM spend WHERE SALES_ID = {sales_id} LIMIT 1")
        stored = [tuple(row.split("\t")) for row in self.db.sql(
            "SELECT HEX(SPEND_CONTENT), SPEND_AMT, HEX(SPEND_ETC) FROM spend "
            f"WHERE SALES_ID = {sales_id} ORDER BY ID").splitlines()]
        expected = [(hexed(c), str(a), hexed(e)) for c, a, e in lines]
        self.assertEqual(stored, expected, f"stored {readable(stored)}, expected {lines}")
        history = self.db.value(f"SELECT HEX(SPEND_HIST) FROM sales WHERE ID = {sales_id}")
        self.assertEqual(history, hexed("".join(c + "/" for c, _, _ in lines)),
                         bytes.fromhex(history).decode("utf-8", "replace"))

    def stored_record(self):
        """A record of its own day with STORED_LINE as its one expense line."""
        content, amount, remark = STORED_LINE
        self.db.sql(
            "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE) "
            "SELECT 'PC01', COALESCE(MAX(SALE_DATE), '2030-12-31') + INTERVAL 1 DAY, "
            f"'09:00:00', '18:00:00', '홍길동', 10000, 10000, 0, 0, '{content}/', {amount}, "
            f"{10000 - amount}, CURDATE() FROM sales WHERE SALE_DATE > '2030-12-31';"
            "INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, "
            f"REG_MEMBER_ID, REG_DATE) SELECT ID, SALE_DATE, '{content}', {amount}, '{remark}', "
            "MEMBER_ID, REG_DATE FROM sales WHERE ID = LAST_INSERT_ID()")
        return self.db.value("SELECT MAX(ID) FROM sales")

    def open_first_row(self):
        """Double-clicks the list's first row until the record opens: the
        click may come while the search is still running."""
        d = self.desktop
        main = d.xdotool("search", "--onlyvisible", "--name", f"^{MAIN}$").split("\n")[0]
        for _ in range(5):
            d.xdotool("mousemove", "--window", main, *map(str, LIST_ROW_1), "click",
                      "--repeat", "2", "1")
            if d.wait_title(ENTRY, 3):
                return
        self.fail("the stored record did not open")

    def wait_value(self, query, seconds=10):
        if not until(lambda: self.db.value(query) not in ("", "NULL"), seconds):
            self.fail(f"nothing in the database for {query}")
        return self.db.value(query)


def hexed(text):
    return text.encode("utf-8").hex().upper()


def readable(rows):
    return [tuple(bytes.fromhex(v).decode("utf-8", "replace") if i != 1 else v
                  for i, v in enumerate(row)) for row in rows]


def add_expense_cases():
    for name, (record, steps, lines) in EXPENSE_CASES.items():
        for speed, pace_ms in TYPING_SPEEDS.items():
            def test(self, record=record, steps=steps, lines=lines, pace_ms=pace_ms):
                self.expense_list(record, steps, lines, pace_ms)
            setattr(KoreanInput, f"test_expense_list_{name}_{speed}", test)


add_expense_cases()


class IBusHangul(KoreanInput, unittest.TestCase):
    METHOD = "ibus"


class Fcitx5Hangul(KoreanInput, unittest.TestCase):
    METHOD = "fcitx5"


if __name__ == "__main__":
    unittest.main()
