"""Retakes the screenshots of docs/screenshots from the built program on Xvfb
with the demo data:  python3 tests/e2e/take_screenshots.py [BUILD_DIR]"""

import datetime
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import BUSINESS_BUTTON, MAIN, SOURCE, Database, Desktop, Program  # noqa: E402
from test_keyboard import ENTRY, INSERT_BUTTON, PC_ROOM_DATE, PC_ROOM_ITEM, SPEND  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
out = os.path.join(SOURCE, "docs", "screenshots")
server = tempfile.mkdtemp(prefix="telu-shots-db-")
db_sh = os.path.join(SOURCE, "scripts", "db.sh")
subprocess.run([db_sh, "start", server, "auto"], check=True)
try:
    with open(os.path.join(server, "port")) as f:
        db = Database(SOURCE, int(f.read()), "telu_erp", server)
    d = Desktop()
    p = Program(d, build, db)
    try:
        p.start()
        d.type("admin")
        d.screenshot(os.path.join(out, "signin.png"), "Login")
        d.keys("Tab")
        d.type("admin123")
        d.keys("Return")
        d.wait_title(MAIN)
        time.sleep(1.5)  # the blur fades in
        d.screenshot(os.path.join(out, "main-home.png"), MAIN)
        d.click(MAIN, *BUSINESS_BUTTON)
        d.screenshot(os.path.join(out, "main-business.png"), MAIN)
        # The business overview of all workplaces: this month, read when the
        # page first comes up; then its totals, its chart and its report.
        d.click(MAIN, 81, 91)
        time.sleep(1.5)
        d.screenshot(os.path.join(out, "overview-calendar.png"), MAIN)
        # A day of the first workplace opened from the calendar (yesterday,
        # or the 1st on the 1st): the sales list of exactly that cell.
        day = max(1, datetime.date.today().day - 1)
        d.click(MAIN, 280 + 26 * (day - 1), 186)
        d.xdotool("click", "--repeat", "2", "1")
        time.sleep(1)
        d.screenshot(os.path.join(out, "overview-day-list.png"), MAIN)
        d.click(MAIN, 81, 91)
        time.sleep(0.5)
        d.click(MAIN, 258, 111)
        time.sleep(0.5)
        d.screenshot(os.path.join(out, "overview-totals.png"), MAIN)
        d.click(MAIN, 330, 111)
        time.sleep(0.5)
        d.screenshot(os.path.join(out, "overview-chart.png"), MAIN)
        report = os.path.join(tempfile.mkdtemp(prefix="telu-shots-"), "report.pdf")
        d.click(MAIN, 748, 61)  # PDF로 저장
        time.sleep(1)
        d.keys("ctrl+a")
        d.type(report)
        d.keys("Return")
        if d.wait_title("확인"):
            d.keys("Escape")  # do not open it
        subprocess.run(["pdftoppm", "-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile",
                        report, os.path.join(out, "overview-report")], check=True)
        d.click(MAIN, 81, 246)  # the sales list of all workplaces
        d.click(MAIN, 710, 62)  # Search
        time.sleep(1)
        d.screenshot(os.path.join(out, "sales-total.png"), MAIN)
        d.click(MAIN, *PC_ROOM_ITEM)
        d.click(MAIN, *PC_ROOM_DATE)
        d.type((datetime.date.today() - datetime.timedelta(days=1)).isoformat())
        d.keys("shift+Tab", "shift+Tab", "shift+Tab", "Return")
        time.sleep(1)
        d.screenshot(os.path.join(out, "sales-pcroom.png"), MAIN)
        d.click(MAIN, *INSERT_BUTTON)
        d.wait_title(ENTRY)
        d.type("250000")
        d.keys("Tab")
        d.type("120000")
        d.keys("Tab")
        d.screenshot(os.path.join(out, "sales-entry.png"), ENTRY)
        d.keys("Tab", "space")  # from the coupon on to the expense list button
        d.wait_title(SPEND)
        d.type("생수")
        d.keys("Tab")
        d.type("8000")
        d.keys("Tab", "Tab")
        d.screenshot(os.path.join(out, "expense-list.png"), SPEND)
        p.stop()
        # A coffee shop's clerk: no sales list of the own type, an empty page.
        p = Program(d, build, db)
        p.start()
        p.sign_in("costaff", "co1234")
        time.sleep(1.5)
        d.click(MAIN, *BUSINESS_BUTTON)
        d.screenshot(os.path.join(out, "main-business-costaff.png"), MAIN)
    finally:
        p.stop()
        d.close()
finally:
    subprocess.run([db_sh, "stop", server], check=False)
