"""The business overview on a real X server: a manager opens the overview of
all workplaces, narrows it to one workplace from the keyboard, walks the
calendar with the arrow keys and opens a day with Enter, which shows that
workplace's day in the sales list.

Run by CTest with TELU_BUILD_DIR (the build folder) and TELU_TEST_DB_PORT (the
test run's MariaDB).
"""

import datetime
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import Database, Desktop, Program  # noqa: E402
from test_keyboard import BUILD, BUSINESS_BUTTON, MAIN, PORT, SOURCE, missing_tools  # noqa: E402

OVERVIEW_ALL_ITEM = (81, 91)
WORK_FILTER = (397, 61)
FIRST_ROW_DAYS = (300, 186)
SALES_GRID = (500, 200)


@unittest.skipIf(missing_tools() or not PORT,
                 f"needs {missing_tools() or 'TELU_TEST_DB_PORT'}")
class OverviewTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.db = Database(SOURCE, int(PORT), "t_e2e_overview")
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.program = Program(self.desktop, BUILD, self.db)
        self.assertTrue(self.program.start(), "the sign-in dialog did not come up")

    def tearDown(self):
        self.program.stop()

    def test_filter_walk_the_calendar_and_open_a_day(self):
        yesterday = datetime.date.today() - datetime.timedelta(days=1)
        if yesterday.month != datetime.date.today().month:
            self.skipTest("on the 1st the month shown has no past day")
        d = self.desktop
        self.assertTrue(self.program.sign_in("admin", "admin123"), "sign-in failed")
        d.click(MAIN, *BUSINESS_BUTTON)
        d.click(MAIN, *OVERVIEW_ALL_ITEM)
        time.sleep(1)
        # Only PC02: the workplace filter and Enter, no mouse on the button.
        d.click(MAIN, *WORK_FILTER)
        d.type("PC02")
        d.keys("Return")
        time.sleep(1)
        # Into the calendar's first row, to its first day, then to yesterday.
        d.click(MAIN, *FIRST_ROW_DAYS)
        d.keys("Home", *["Right"] * (yesterday.day - 1), "Return")
        time.sleep(1)
        d.click(MAIN, *SALES_GRID)
        d.keys("ctrl+a", "ctrl+c")
        time.sleep(0.3)
        rows = [r for r in d.clipboard().split("\n") if r.strip()]
        self.assertEqual(len(rows), 2, rows)  # the day's record and the total row
        self.assertIn("신촌 PC방", rows[0])
        self.assertIn(yesterday.isoformat(), rows[0])


if __name__ == "__main__":
    unittest.main()
