#!/usr/bin/env python3
"""The longest stall of the window's event loop per case (bench/stall.sh),
beside the list's time ratio against the mariadb client in the same run.

usage: stall.py BUILD_DIR PORT DATABASE SERVER_PID"""
import os
import sys

import compare

HOLD_MS = 3000    # how long the server stays stopped in the hang case
CANCEL_MS = 1000  # how long into the stop the cancel comes


def stopped_search(db, pid, kind, hold_ms):
    """One run of bench_stall: its figures by name."""
    _, _, out = compare.run([os.path.join(compare.build, "bench", "bench_stall"), db,
                             compare.port, pid, kind, str(hold_ms)], keep_output=True)
    fields = out.split()
    figures = dict(zip(fields[0::2], fields[1::2]))
    if int(figures["stopped_ms"]) < 0:
        sys.exit(f"{kind}: the search ended before its server could be stopped")
    return figures


def main():
    compare.build, compare.port, db, pid = sys.argv[1:5]
    print(f"database {db}")
    ratio, stall = compare.page_vs_client(db, "no filter")
    hang = stopped_search(db, pid, "hang", HOLD_MS)
    cancel = stopped_search(db, pid, "cancel", CANCEL_MS)
    if cancel["failure"] != "9001" or cancel["rows"] != "0":
        sys.exit(f"cancel: the search ended with failure {cancel['failure']} and "
                 f"{cancel['rows']} rows, not as cancelled")
    print()
    print(f"{'case':40} {'longest stall':>13}  {'list ratio':>10}")
    print(f"{'search, no filter':40} {stall:10.0f} ms  {ratio:10.2f}")
    print(f"{'server stopped 3 s during the search':40} {float(hang['stall_ms']):10.0f} ms  "
          f"{'-':>10}   while stopped {float(hang['stall_stopped_ms']):.0f} ms, "
          f"{hang['ticks_stopped']} ticks in {hang['stopped_ms']} ms, rows {hang['rows']}")
    print(f"{'cancel 1 s into a stop':40} {float(cancel['stall_ms']):10.0f} ms  "
          f"{'-':>10}   while stopped {float(cancel['stall_stopped_ms']):.0f} ms, "
          f"cancel to control back {float(cancel['cancel_ms']):.1f} ms")


if __name__ == "__main__":
    main()
