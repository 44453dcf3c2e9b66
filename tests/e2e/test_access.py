"""A coffee-shop clerk (level 4, CO01) on a real X server: the business screen
shows an empty page, and no click, key or window move leads from it to an
overview page or to the sales list of all workplaces.

Run by CTest with TELU_BUILD_DIR (the build folder) and TELU_TEST_DB_PORT (the
test run's MariaDB).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import BUSINESS_BUTTON, MAIN, ProgramTest  # noqa: E402

# Client-area places of the main window (fixed layout) with the group
# "진행사업" closed, as a clerk's window has it.
HR_BUTTON = (101, 22)
BUSINESSES_HEADER = (80, 65)
SALES_ITEMS = {"전체": (82, 123), "PC방": (82, 142), "멀티방": (82, 161), "커피숍": (82, 180),
               "마트": (82, 199)}
# The page area right of the group bar; an empty page is one plain colour.
PAGE = (170, 50, 790, 510)


class AccessTest(ProgramTest):

    DATABASE = "t_e2e_access"

    def page_colours(self):
        return int(self.desktop.region(MAIN, PAGE, "%k"))

    def assertEmptyPage(self, after):
        # The window fades in from a blur: the page counts once it has
        # stopped changing.
        last = None
        for _ in range(50):
            colours = self.page_colours()
            if colours == last:
                break
            last = colours
        self.assertEqual(colours, 1, f"a page with content after {after}")

    def test_clerk_reaches_no_overview_and_no_list_of_all_workplaces(self):
        d = self.desktop
        self.assertTrue(self.program.sign_in("costaff", "co1234"), "sign-in failed")
        d.click(MAIN, *BUSINESS_BUTTON)
        self.assertEmptyPage("opening the business screen")

        d.click(MAIN, *HR_BUTTON)
        d.click(MAIN, *BUSINESSES_HEADER)
        self.assertEmptyPage("the HR button and the header of 진행사업")
        for name, place in SALES_ITEMS.items():
            d.click(MAIN, *place)
            self.assertEmptyPage(f"the item {name}")

        # The keys with which tab widgets step through their pages, from
        # wherever Tab puts the focus.
        for _ in range(4):
            d.keys("Tab", *["ctrl+Tab"] * 3, *["ctrl+shift+Tab"] * 3, "ctrl+Next", "ctrl+Prior")
            self.assertEmptyPage("Ctrl+Tab and Ctrl+PageDown")
        d.click(MAIN, 500, 300)
        d.xdotool("click", "--repeat", "2", "1")
        d.keys("Return")
        self.assertEmptyPage("a double-click and Enter on the page")

        wid = d.xdotool("search", "--onlyvisible", "--name", f"^{MAIN}$").split("\n")[0]
        d.xdotool("windowminimize", "--sync", wid)
        d.xdotool("windowactivate", "--sync", wid)
        self.assertTrue(d.wait_title(MAIN), "the window did not come back")
        self.assertEmptyPage("the window minimised and restored")


if __name__ == "__main__":
    unittest.main()
