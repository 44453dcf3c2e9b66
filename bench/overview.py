#!/usr/bin/env python3
"""A month of the business overview against the mariadb client running the
same statement, alternating, fastest of five each; prints the ratio.

usage: overview.py BUILD_DIR PORT DATABASE"""
import datetime
import os
import subprocess
import sys
import time


def main():
    build, port, database = sys.argv[1:4]
    # The last whole month: every day of it is past.
    first = datetime.date.today().replace(day=1) - datetime.timedelta(days=1)
    month = first.strftime("%Y-%m")
    bench = [f"{build}/bench/bench_overview", database, port, month]
    sql = subprocess.run(bench + ["--sql"], check=True, capture_output=True,
                         text=True).stdout.strip()
    client = ["mariadb", "--no-defaults", "--protocol=tcp", "-h127.0.0.1", f"-P{port}",
              "-uroot", f"-p{os.environ['TELU_ROOT_PASSWORD']}", "--batch", database, "-e", sql]
    ours, theirs, pdf = [], [], []
    for _ in range(5):
        out = subprocess.run(bench, check=True, capture_output=True, text=True).stdout.split()
        figures = dict(zip(out[::2], out[1::2]))
        ours.append(int(figures["refresh_ms"]) / 1000)
        pdf.append(int(figures["pdf_ms"]) / 1000)
        start = time.perf_counter()
        subprocess.run(client, check=True, stdout=subprocess.DEVNULL)
        theirs.append(time.perf_counter() - start)
    print(f"month {month} of {database}: {figures['workplaces']} workplaces, "
          f"{figures['records']} records")
    print(f"refresh to painted calendar {min(ours):.3f} s, client {min(theirs):.3f} s, "
          f"ratio {min(ours) / min(theirs):.2f} (target at most 1.5 and under 1 s)")
    print(f"PDF report {min(pdf):.3f} s (target under 1 s)")


if __name__ == "__main__":
    main()
