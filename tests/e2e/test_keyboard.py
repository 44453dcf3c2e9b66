"""The keyboard paths staff use all day, on a real X server: the tab order of the
sign-in dialog, the sales entry dialog and a sales list page, dates typed into
every date field, and Enter in an amount field.

Run by CTest with TELU_BUILD_DIR (the build folder) and TELU_TEST_DB_PORT (the
test run's MariaDB).
"""

import datetime
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import BUILD, MAIN, Program, ProgramTest  # noqa: E402

ENTRY = "매출관리"
# Client-area places of the main window's mouse targets (fixed layout).
INSERT_BUTTON = (766, 62)
PC_ROOM_ITEM = (83, 265)
PC_ROOM_DATE = (440, 62)
# Client-area places in the sales entry and expense list dialogs.
SPEND = "지출내역"
SPEND_AMOUNT_ROW_1 = (220, 36)
SPEND_OK = (144, 263)
ENTRY_OK = (208, 242)


class KeyboardTest(ProgramTest):

    DATABASE = "t_e2e_keyboard"

    def test_sign_in_tab_order(self):
        # ID, password, OK, Cancel, the remember box: ticked with Space, then
        # back to OK with Shift+Tab.
        d = self.desktop
        d.type("admin")
        d.keys("Tab")
        d.type("admin123")
        d.keys("Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "Return")
        self.assertTrue(d.wait_title("저장"), "no question whether to remember")
        d.keys("Return")  # OK
        self.assertTrue(d.wait_title(MAIN), "OK did not sign in")
        with open(os.path.join(self.program.folder, "User.ini"), encoding="utf-8") as f:
            self.assertIn("[admin]", f.read())

    def test_sales_entry_tab_order_typed_date_and_enter_in_an_amount(self):
        self.signed_in()
        d = self.desktop
        d.click(MAIN, *INSERT_BUTTON)
        self.assertTrue(d.wait_title(ENTRY))
        # A new record opens on the card amount; back to the workplace, then
        # every field in tab order. The last amount ends with Enter, which
        # saves with totals computed from the fields as they stand.
        d.keys(*["shift+Tab"] * 5)
        d.keys("Tab")
        d.type("2014-01-17")
        d.keys("Tab")
        d.type("pcstaff")
        d.keys("Tab")
        d.type("0800")
        d.keys("Tab")
        d.type("1700")
        d.keys("Tab")
        d.type("700")
        d.keys("Tab")
        d.type("300")
        d.keys("Tab")
        d.type("5")
        d.keys("Return")
        self.assertTrue(d.wait_title(MAIN), "OK did not close the dialog")
        self.assertEqual(
            self.db.value("SELECT CONCAT_WS('|', WORK_ID, SALE_DATE, MEMBER_ID, BEGIN_TIME, "
                          "END_TIME, CARD_AMT, CASH_AMT, ETC_AMT, SALE_AMT, CLOSING_AMT) FROM "
                          "sales ORDER BY ID DESC LIMIT 1"),
            "PC01|2014-01-17|pcstaff|08:00:00|17:00:00|700|300|5|1000|1000")

    def test_expense_list_loses_no_key(self):
        self.signed_in()
        d = self.desktop
        d.click(MAIN, *INSERT_BUTTON)
        self.assertTrue(d.wait_title(ENTRY))
        d.type("9000")
        d.keys("Tab", "Tab", "Tab", "space")
        self.assertTrue(d.wait_title(SPEND))
        # Typed at once: the list opens with its first content cell current.
        d.type("water")
        d.keys("Tab")
        d.type("100")
        d.keys("Tab")
        # A click on the cell that is already current, and typing at once.
        d.click(SPEND, *SPEND_AMOUNT_ROW_1)
        d.click(SPEND, *SPEND_AMOUNT_ROW_1)
        d.type("8000")
        d.keys("Tab")
        d.click(SPEND, *SPEND_OK)
        self.assertTrue(d.wait_title(ENTRY))
        d.click(ENTRY, *ENTRY_OK)
        self.assertTrue(d.wait_title(MAIN), "OK did not close the dialog")
        self.assertEqual(
            self.db.value("SELECT CONCAT_WS('|', r.CARD_AMT, r.SPEND_HIST, s.SPEND_CONTENT, "
                          "s.SPEND_AMT) FROM sales r JOIN spend s ON s.SALES_ID = r.ID "
                          "ORDER BY r.ID DESC LIMIT 1"),
            "9000|water/|water|8000")

    @unittest.skipIf(os.geteuid() != 0, "needs root to run the program as another user")
    def test_sign_in_from_a_folder_the_user_cannot_write(self):
        # Run as nobody from a folder it may not write, with no configuration
        # folder either: remembering the sign-in fails, and the dialog must
        # stay for the user to untick the box and sign in.
        self.program.stop()
        self.program = Program(self.desktop, BUILD, self.db)
        os.chmod(self.program.folder, 0o755)
        self.assertTrue(self.program.start(user="nobody"))
        d = self.desktop
        d.type("admin")
        d.keys("Tab")
        d.type("admin123")
        d.keys("Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "Return")
        self.assertTrue(d.wait_title("저장"), "no question whether to remember")
        d.keys("Return")  # OK
        # The failure to write, in a box of the dialog's own: OK.
        self.assertTrue(d.wait_changed_from("저장"), "the question stayed")
        self.assertNotEqual(d.active_title(), "Login", "no failure shown")
        d.keys("Return")
        self.assertTrue(d.wait_title("Login"), "the sign-in dialog went away")
        self.assertTrue(self.program.running(), "the program ended")
        d.keys("Tab", "Tab", "space", "shift+Tab", "shift+Tab", "Return")
        self.assertTrue(d.wait_title(MAIN), "could not sign in without remembering")

    def test_list_page_date_filter_and_tab_order(self):
        self.signed_in()
        d = self.desktop
        d.click(MAIN, *PC_ROOM_ITEM)
        day = datetime.date.today() - datetime.timedelta(days=1)
        # The PC room page's order: grid, Search, staff, Insert, Delete, date.
        d.click(MAIN, *PC_ROOM_DATE)
        d.type(day.isoformat())
        d.keys("shift+Tab", "shift+Tab", "shift+Tab")
        d.type("이피")
        d.keys("Return")
        d.keys("shift+Tab", "shift+Tab")
        rows = self.grid_rows(2)
        self.assertEqual(len(rows), 2, rows)  # the record and the total row
        self.assertIn(day.isoformat(), rows[0])
        self.assertIn("이피씨", rows[0])
        # Tab leaves the date filter, the last control of the page, and
        # Shift+Tab comes back to it: a trapped Tab would land Shift+Tab on
        # Delete, where the typed date goes nowhere.
        d.click(MAIN, *PC_ROOM_DATE)
        d.keys("Tab", "shift+Tab")
        earlier = day - datetime.timedelta(days=1)
        d.type(earlier.isoformat())
        # Enter searches from the staff field (this page's date field keeps it).
        d.keys("shift+Tab", "shift+Tab", "shift+Tab", "Return")
        d.keys("shift+Tab", "shift+Tab")
        rows = self.grid_rows(2)
        self.assertEqual(len(rows), 2, rows)
        self.assertIn(earlier.isoformat(), rows[0])


    def test_list_page_date_filter_takes_a_pasted_date(self):
        # A pasted date showed, then the search ran without it and the field
        # emptied. Typed or pasted, the same date finds the same rows.
        self.signed_in()
        d = self.desktop
        d.click(MAIN, *PC_ROOM_ITEM)
        day = datetime.date.today() - datetime.timedelta(days=1)
        found = {}
        for how in ("typed", "pasted", "pasted, digits only"):
            d.click(MAIN, *PC_ROOM_DATE)
            d.keys("ctrl+a", "Delete")
            if how == "typed":
                d.type(day.isoformat())
            else:
                text = day.isoformat() if how == "pasted" else day.strftime("%Y%m%d")
                subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                               env=d.env, check=True)
                d.keys("ctrl+v")
            # Enter in the staff field searches; the keys after it wait for
            # the search, so the copy reads its rows.
            d.keys("shift+Tab", "shift+Tab", "shift+Tab", "Return")
            d.keys("shift+Tab", "shift+Tab")
            found[how] = self.grid_rows(len(found["typed"]) if found else None)
        typed = found["typed"]
        self.assertTrue(typed and all(day.isoformat() in r for r in typed[:-1]), typed)
        self.assertEqual(found["pasted"], typed)
        self.assertEqual(found["pasted, digits only"], typed)


if __name__ == "__main__":
    unittest.main()
