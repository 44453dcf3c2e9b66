#!/usr/bin/env python3
"""A month of the business overview against the mariadb client running the
same statement, alternating; prints the fastest of each, the ratio of every
round (min / median / max) against the goal, and the PDF report's time.

usage: overview.py BUILD_DIR PORT DATABASE [ROUNDS]"""
import datetime
import os
import statistics
import subprocess
import sys
import time

GOAL = 1.0


def main():
    build, port, database = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    # The last whole month: every day of it is past.
    first = datetime.date.today().replace(day=1) - datetime.timedelta(days=1)
    month = first.strftime("%Y-%m")
    bench = [f"{build}/bench/bench_overview", database, port, month]
    sql = subprocess.run(bench + ["--sql"], check=True, capture_output=True,
                         text=True).stdout.strip()
    client = ["mariadb", "--no-defaults", "--protocol=tcp", "-h127.0.0.1", f"-P{port}",
              "-uroot", f"-p{os.environ['TELU_ROOT_PASSWORD']}", "--batch", database, "-e", sql]
    ours, theirs, pdf = [], [], []
    for _ in range(rounds):
        out = subprocess.run(bench, check=True, capture_output=True, text=True).stdout.split()
        figures = dict(zip(out[::2], out[1::2]))
        ours.append(int(figures["refresh_ms"]) / 1000)
        pdf.append(int(figures["pdf_ms"]) / 1000)
        start = time.perf_counter()
        subprocess.run(client, check=True, stdout=subprocess.DEVNULL)
        theirs.append(time.perf_counter() - start)
    ratios = sorted(o / t for o, t in zip(ours, theirs))
    print(f"month {month} of {database}: {figures['workplaces']} workplaces, "
          f"{figures['records']} records")
    print(f"refresh to painted calendar {min(ours):.3f} s, client {min(theirs):.3f} s "
          f"(fastest of {rounds}); ratio per round {ratios[0]:.2f} / "
          f"{statistics.median(ratios):.2f} / {ratios[-1]:.2f} min / median / max "
          f"(goal at most {GOAL:.1f})")
    print(f"PDF report {min(pdf):.3f} s (target under 1 s)")


if __name__ == "__main__":
    main()
