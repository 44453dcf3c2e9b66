"""A server that hangs while staff search, on a real X server: the wait panel
comes up over the window, the window keeps painting (its clock ticks), Esc
on the panel gives control back at once, and once the server runs again the
next search lists.

Run by CTest with TELU_BUILD_DIR (the build folder) and TELU_TEST_DB_PORT (the
test run's MariaDB). The desktop tests run alone, so stopping the run's
server for a moment holds up no other test.
"""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import BUILD, MAIN, ProgramTest, until  # noqa: E402

SEARCH_BUTTON = (710, 62)
SALES_GRID = (500, 200)
PANEL = "TELU ERP"
# The clock pane of the status bar, in the window's client area.
CLOCK = (823, 578, 150, 16)


def server_pid():
    with open(os.path.join(BUILD, "tests", "testdb", "mysqld.pid")) as f:
        return int(f.read().strip())


class WaitTest(ProgramTest):

    DATABASE = "t_e2e_waits"

    def clock_picture(self):
        return self.desktop.region(MAIN, CLOCK, "%#")

    def wait_for(self, condition, seconds=15):
        return until(condition, seconds)

    def panel_shown(self):
        return bool(self.desktop.xdotool("search", "--onlyvisible", "--name", f"^{PANEL}$"))

    def test_hung_server_panel_clock_cancel_and_search_again(self):
        d = self.desktop
        self.signed_in()
        pid = server_pid()
        os.kill(pid, signal.SIGSTOP)
        try:
            d.click(MAIN, *SEARCH_BUTTON)
            self.assertTrue(self.wait_for(self.panel_shown), "no wait panel came up")
            before = self.clock_picture()
            self.assertTrue(self.wait_for(lambda: self.clock_picture() != before),
                            "the clock stopped while the server hung")
            d.keys("Escape")
            self.assertTrue(self.wait_for(lambda: not self.panel_shown()),
                            "Esc did not end the wait")
            self.assertTrue(d.wait_title(MAIN), "the window did not get control back")
        finally:
            os.kill(pid, signal.SIGCONT)
        d.click(MAIN, *SEARCH_BUTTON)
        self.assertTrue(self.wait_for(lambda: not self.panel_shown()))
        d.click(MAIN, *SALES_GRID)
        rows = self.grid_rows()
        self.assertGreater(len(rows), 2, rows)


if __name__ == "__main__":
    unittest.main()
