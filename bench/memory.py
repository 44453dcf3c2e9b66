#!/usr/bin/env python3
"""The unfiltered sales list's memory against the mariadb client running the
same statement, and what a small search after the list gives back, each
against its goal.

usage: memory.py BUILD_DIR PORT DATABASE

Other scripts import it for memory_line()."""
import os
import statistics
import subprocess
import sys

import compare

PEAK_GOAL = 0.7  # of the client's peak
AFTER_GOAL_MIB = 10  # above where a small search left the program before the list


def memory_line(build, db, rounds=3):
    """One line: the page's peak and what stays after the list, against the goals."""
    out = subprocess.run([os.path.join(build, "bench", "bench_memory"), db, compare.port,
                          compare.one_day, str(rounds)], check=True, capture_output=True,
                         text=True).stdout.split()
    figures = {k: int(v) for k, v in zip(out[0::2], out[1::2])}
    tail = compare.SHAPES["no filter"][3]
    client = statistics.median(compare.client(db, compare.HEAD + tail)[1] for _ in range(3))
    ratio = figures["peak_kb"] / client
    kept = (figures["after_kb"] - figures["before_kb"]) / 1024
    return (f"  memory, no filter: {figures['rows']} rows, peak page "
            f"{figures['peak_kb'] / 1024:.1f} MiB, client {client / 1024:.1f} MiB, ratio "
            f"{ratio:.2f} (goal at most {PEAK_GOAL}); a small search after {rounds} lists "
            f"{figures['after_kb'] / 1024:.1f} MiB, before them {figures['before_kb'] / 1024:.1f} "
            f"MiB: {kept:+.1f} MiB (goal within {AFTER_GOAL_MIB} MiB)")


if __name__ == "__main__":
    compare.build, compare.port = sys.argv[1], sys.argv[2]
    print(memory_line(sys.argv[1], sys.argv[3]))
