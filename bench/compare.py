#!/usr/bin/env python3
"""Times the sales search through the page code against the mariadb client
running the same statement, in one run, and prints their ratios.

usage: compare.py BUILD_DIR PORT DATABASE [DATABASE_PK]

Other scripts import it for its search shapes and its client runs."""
import os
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


def main():
    global build, port
    build, port, db = sys.argv[1], sys.argv[2], sys.argv[3]
    db_pk = sys.argv[4] if len(sys.argv) > 4 else None
    print(f"database {db}")
    page_vs_client(db, "no filter")
    page_vs_client(db, "one date")

    if db_pk:
        print(f"client time per search shape: our schema ({db}) against primary keys only ({db_pk})")
        for shape, (_, _, _, tail) in SHAPES.items():
            client(db, HEAD + tail)
            client(db_pk, HEAD + tail)
            # Alternate the two so that a busy moment of the machine hits both alike.
            t_ours, t_pk = float("inf"), float("inf")
            for _ in range(5):
                t_ours = min(t_ours, client(db, HEAD + tail)[0])
                t_pk = min(t_pk, client(db_pk, HEAD + tail)[0])
            print(f"  {shape:18} ours {t_ours:6.2f} s  primary keys only {t_pk:6.2f} s  "
                  f"ratio {t_ours / t_pk:4.2f}")


if __name__ == "__main__":
    main()
