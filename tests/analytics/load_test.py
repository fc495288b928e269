"""Many senders at once on loopback: the collector keeps every event once and loses none.
Each sender is one install sending its batches in order, each batch once more after it went
(as a game that was killed before it heard the answer does), and trying a batch again after a
busy answer or a dropped connection, as the game does.

    python3 tests/analytics/load_test.py [--senders 50] [--batches 4] [--lines 100] [--db URL]

./test runs the small default; a longer run: --batches 200 (a million events).
"""
import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import Collector, Postgres, event, lines_body, rows  # noqa: E402


def sender(collector, n, batches, lines, failures):
    install = f"load{n:04d}" + "0" * 24
    for b in range(batches):
        body, headers = lines_body([event(install, b * lines + i + 1, level_number=i) for i in range(lines)])
        for _ in (0, 1):  # the second time, as after a kill
            for attempt in range(100):  # bounded: a collector that never answers fails the test
                try:
                    status, _ = collector.post(body, headers)
                except OSError:
                    status = 0
                if status == 200:
                    break
                time.sleep(min(0.05 * (attempt + 1), 1.0))
            else:
                failures.append(f"sender {n} batch {b}: never taken")
                return


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--senders", type=int, default=50)
    p.add_argument("--batches", type=int, default=4)
    p.add_argument("--lines", type=int, default=100)
    p.add_argument("--db", help="a postgresql:// URL, or 'postgresql' for a throwaway server (default: SQLite)")
    a = p.parse_args()
    tmp = tempfile.mkdtemp(prefix="stackrun-load-")
    pg = Postgres.start() if a.db == "postgresql" else None
    if a.db == "postgresql" and not pg:
        print("load test: PostgreSQL is not installed")
        return 1
    db = pg.url if pg else a.db or os.path.join(tmp, "events.sqlite")
    collector = Collector(db)
    failures = []
    try:
        start = time.monotonic()
        threads = [threading.Thread(target=sender, args=(collector, n, a.batches, a.lines, failures))
                   for n in range(a.senders)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        took = time.monotonic() - start
        want = a.senders * a.batches * a.lines
        count, installs = rows(db, "SELECT count(*), count(DISTINCT install) FROM events")[0]
        ok = not failures and count == want and installs == a.senders and collector.alive()
        print(f"load test ({'postgresql' if db.startswith('postgresql') else 'sqlite'}): {a.senders} senders, {want} events sent twice in {took:.1f} s: "
              f"{count} stored from {installs} installs{'' if ok else ' -- FAILED'}")
        for f in failures[:10]:
            print("  " + f)
        return 0 if ok else 1
    finally:
        collector.stop()
        if pg:
            pg.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
