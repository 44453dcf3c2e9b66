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
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import MAIN, ProgramTest  # noqa: E402

OVERVIEW_ALL_ITEM = (81, 91)
WORK_FILTER = (397, 61)
FIRST_ROW_DAYS = (300, 186)
SALES_GRID = (500, 200)


class OverviewTest(ProgramTest):

    DATABASE = "t_e2e_overview"

    def test_filter_walk_the_calendar_and_open_a_day(self):
        yesterday = datetime.date.today() - datetime.timedelta(days=1)
        if yesterday.month != datetime.date.today().month:
            self.skipTest("on the 1st the month shown has no past day")
        self.signed_in()
        d = self.desktop
        d.click(MAIN, *OVERVIEW_ALL_ITEM)
        # Only PC02: the workplace filter and Enter, no mouse on the button.
        d.click(MAIN, *WORK_FILTER)
        d.type("PC02")
        d.keys("Return")
        # Into the calendar's first row, to its first day, then to yesterday.
        d.click(MAIN, *FIRST_ROW_DAYS)
        d.keys("Home", *["Right"] * (yesterday.day - 1), "Return")
        d.click(MAIN, *SALES_GRID)
        rows = self.grid_rows(2)
        self.assertEqual(len(rows), 2, rows)  # the day's record and the total row
        self.assertIn("신촌 PC방", rows[0])
        self.assertIn(yesterday.isoformat(), rows[0])


if __name__ == "__main__":
    unittest.main()
