#!/usr/bin/env python3
"""Times the four search shapes with the mariadb client on two databases that
hold the same rows under different collations, alternating the two, and
prints the ratio per shape with its spread over the rounds. Given the server's
pid file, it also prints the ratio of the CPU time the server spent (median
over the rounds), which a busy machine disturbs less than the wall time.

usage: collation.py PORT DATABASE COLLATION PEER_DATABASE PEER_COLLATION [ROUNDS [PID_FILE]]"""
import os
import statistics
import sys

import compare


def main():
    compare.port = sys.argv[1]
    db, coll, db_peer, coll_peer = sys.argv[2:6]
    rounds = int(sys.argv[6]) if len(sys.argv) > 6 else 7
    pid = open(sys.argv[7]).read().strip() if len(sys.argv) > 7 else None

    def timed(database, statement):
        before = server_cpu(pid)
        wall = compare.client(database, statement)[0]
        return wall, server_cpu(pid) - before

    print(f"client time per search shape, fastest of {rounds} alternating rounds: "
          f"{coll} ({db}) against {coll_peer} ({db_peer})")
    print(f"  {'shape':18} {'rows':>8} {'ours':>7} {'peer':>7} {'ratio':>6}   "
          f"ratio per round: median (range)   spread ours, peer   server CPU ratio")
    for shape, (_, _, _, tail) in compare.SHAPES.items():
        statement = compare.HEAD + tail
        # Warms the caches of both, and makes sure both answer alike.
        out = compare.run(compare.client_cmd(db, statement), keep_output=True)[2]
        out_peer = compare.run(compare.client_cmd(db_peer, statement), keep_output=True)[2]
        if out != out_peer:
            sys.exit(f"{shape}: {db} and {db_peer} list different rows")
        rows = max(out.count("\n") - 1, 0)  # the header line, when there are rows
        ours, peer, cpu_ours, cpu_peer = [], [], [], []
        for i in range(rounds):
            # Alternate which goes first, so that neither always meets the
            # other's leftovers or a busy moment of the machine.
            pair = [(db, ours, cpu_ours), (db_peer, peer, cpu_peer)]
            for database, times, cpu in pair if i % 2 == 0 else reversed(pair):
                wall, used = timed(database, statement)
                times.append(wall)
                cpu.append(used)
        per_round = [a / b for a, b in zip(ours, peer)]
        cpu_ratio = (f"{statistics.median(cpu_ours) / statistics.median(cpu_peer):4.2f}"
                     if pid and statistics.median(cpu_peer) >= 0.1 else "   -")
        print(f"  {shape:18} {rows:>8} {min(ours):6.3f}s {min(peer):6.3f}s {min(ours) / min(peer):6.2f}"
              f"   {statistics.median(per_round):4.2f} ({min(per_round):4.2f}-{max(per_round):4.2f})"
              f"              {max(ours) / min(ours):4.2f}, {max(peer) / min(peer):4.2f}"
              f"         {cpu_ratio}")


def server_cpu(pid):
    """User and system seconds the server has used so far (0 without its pid)."""
    if not pid:
        return 0.0
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


if __name__ == "__main__":
    main()
