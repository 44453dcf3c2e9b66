#!/usr/bin/env python3
"""Times the sales search through the page code against the mariadb client
running the same statement, in one run, and prints their ratios.

usage: compare.py BUILD_DIR PORT DATABASE

Other scripts import it for its search shapes and its client runs."""
import os
import statistics
import subprocess
import sys
import time
import datetime

# Set by main(), or by the script that imports this one.
build, port = None, "3306"

HEAD = ("SELECT sales.ID, work.WORK_NAME, sales.SALE_DATE, sales.BEGIN_TIME, sales.END_TIME, "
        "member.NAME, sales.SALE_AMT, sales.CARD_AMT, sales.CASH_AMT, sales.ETC_AMT, "
        "sales.SPEND_HIST, sales.SPEND_AMT, sales.CLOSING_AMT FROM member, sales LEFT OUTER JOIN "
        "work ON sales.WORK_ID = work.ID WHERE 1=1 AND sales.MEMBER_ID = member.ID")
one_day = (datetime.date.today() - datetime.timedelta(days=100)).strftime("%Y%m%d")
SHAPES = {
    "no filter": ("", "", "", " ORDER BY ID;"),
    "one date": ("", one_day, "", f" AND sales.SALE_DATE = '{one_day}' ORDER BY ID;"),
    "workplace type": ("PC방", "", "", " AND sales.WORK_ID like 'PC%' ORDER BY ID;"),
    "staff-name prefix": ("", "", "김민", " AND member.NAME like '김민%' ORDER BY ID;"),
}


def run(cmd, keep_output=False):
    """Wall time in seconds, peak RSS in KiB and the output of one child.
    The client's rows go to /dev/null, as in `mariadb --batch -e ... > /dev/null`."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE if keep_output else subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    out = p.stdout.read() if keep_output else b""
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{err.decode()}")
    return elapsed, usage.ru_maxrss, out.decode()


def client_cmd(database, statement):
    return ["mariadb", "--no-defaults", "--protocol=tcp", "-h127.0.0.1", f"-P{port}",
            "-uroot", f"-p{os.environ['TELU_ROOT_PASSWORD']}", "--batch", database, "-e", statement]


def client(database, statement):
    return run(client_cmd(database, statement))


def ours(database, work, date, name):
    _, _, out = run([os.path.join(build, "bench", "bench_ledger"), database, port, work, date, name],
                    keep_output=True)
    fields = out.split()
    values = dict(zip(fields[0::2], fields[1::2]))
    return (int(values["rows"]), int(values["ms"]) / 1000.0, int(values["peak_kb"]),
            int(values["scroll_ms"]), float(values["stall_ms"]))


def best(f, times=3):
    """The fastest of a few client runs: the least disturbed by the rest of the machine."""
    return min((f() for _ in range(times)), key=lambda r: r[0])


def page_vs_client(db, shape):
    """Prints the page against the client; gives the ratio of their times and
    the longest stall of the page's event loop."""
    work, date, name, tail = SHAPES[shape]
    client(db, HEAD + tail)  # warm the server's caches for both
    runs = [ours(db, work, date, name) for _ in range(3)]
    rows, t_ours, mem_ours, scroll, _ = min(runs, key=lambda r: r[1])
    # The stall is the worst of the runs: a window that froze once froze.
    stall = max(r[4] for r in runs)
    t_client, mem_client, _ = best(lambda: client(db, HEAD + tail))
    print(f"  {shape:18} rows {rows:>8}  page {t_ours:6.2f} s  client {t_client:6.2f} s  "
          f"ratio {t_ours / t_client:4.2f}   peak page {mem_ours / 1024:7.1f} MiB  "
          f"client {mem_client / 1024:7.1f} MiB  ratio {mem_ours / mem_client:4.2f}   "
          f"scroll to end {scroll} ms   longest stall {stall:.0f} ms")
    return t_ours / t_client, stall


# The search shapes whose time is guarded: the page's filters (the workplace
# as chosen or typed), the workplace value the page then searches, date, staff.
TIME_SHAPES = {
    "no filter": ("", "", "", ""),
    "one date": ("", "", one_day, ""),
    "workplace type": ("PC방", "PC", "", ""),
    "workplace id": ("PC004", "PC004", "", ""),
    "staff-name prefix": ("", "", "", "김민"),
    "name and date": ("", "", one_day, "김"),
}
# What the staff-name prefix may take at this size, through the page.
PREFIX_GOAL = (1000000, 0.1)
# Two runs of one plan differ by this much on a shared machine.
NOISE = 1.05


def statement(work, date, name):
    """The program's own search statement (bench_statement)."""
    return subprocess.run([os.path.join(build, "bench", "bench_statement"), work, date, name],
                          check=True, capture_output=True, text=True).stdout


def previous_statement(sql):
    """The statement as it was before the join-order hint (member and sales in
    any order), on the schema as it was: the name indexes ignored, so that both
    statements read the same pages of one database."""
    before = " FROM member IGNORE INDEX (member_name), sales IGNORE INDEX (sales_member_id) "
    return sql.replace(" FROM sales STRAIGHT_JOIN member ", before).replace(
        " FROM member, sales ", before)


def records_of(db):
    return int(run(client_cmd(db, "SELECT COUNT(*) FROM sales"), keep_output=True)[2].split()[-1])


def shape_times(db, rounds=8):
    """Per shape: the page against the client running its statement, and the
    statement now against the previous one on the schema before the name
    indexes (the client on both, alternating), with the goal beside it."""
    records = records_of(db)
    print(f"time per search shape, {records:,} records of {db}: the page against the client, "
          f"and now against before (the previous statement, the name indexes ignored); fastest "
          f"of {rounds} alternating rounds, noise taken as {NOISE - 1:.0%}")
    for shape, (page_work, work, date, name) in TIME_SHAPES.items():
        now = statement(work, date, name)
        before = previous_statement(now)
        client(db, now)
        client(db, before)
        # Each round runs both, the first of the pair changing from round to round.
        rounds_now, rounds_before = [], []
        for i in range(rounds):
            if i % 2:
                rounds_before.append(client(db, before)[0])
            rounds_now.append(client(db, now)[0])
            if not i % 2:
                rounds_before.append(client(db, before)[0])
        t_now, t_before = min(rounds_now), min(rounds_before)
        per_round = statistics.median(a / b for a, b in zip(rounds_now, rounds_before))
        rows, t_page = min(((r[0], r[1]) for r in (ours(db, page_work, date, name)
                                                    for _ in range(3))), key=lambda r: r[1])
        ratio = t_now / t_before
        if shape == "staff-name prefix" and records == PREFIX_GOAL[0]:
            goal = (f"goal page <= {PREFIX_GOAL[1]:.2f} s: "
                    + ("met" if t_page <= PREFIX_GOAL[1] else "NOT met"))
        else:
            goal = "goal now <= before: " + (
                "met" if ratio <= 1 else "met within noise" if ratio <= NOISE else "NOT met")
        print(f"  {shape:18} rows {rows:>8}  page {t_page:6.3f} s  client {t_now:6.3f} s  "
              f"ratio {t_page / t_now:4.2f}   before {t_before:6.3f} s  now/before {ratio:4.2f} "
              f"(median per round {per_round:4.2f})   {goal}")


def main():
    global build, port
    build, port, db = sys.argv[1], sys.argv[2], sys.argv[3]
    print(f"database {db}")
    page_vs_client(db, "no filter")
    page_vs_client(db, "one date")
    shape_times(db)


if __name__ == "__main__":
    main()
