"""The game keeps its events while the collector is down and delivers each exactly once when it
is back, across a SIGKILL of the game in the middle of a send and a restart of both.

    python3 tests/analytics/delivery_test.py [build/release/stackrun]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import ROOT, Collector, free_port, rows, strip_ids, wait_until  # noqa: E402

STACKRUN = os.path.join(ROOT, "build", "release", "stackrun")


class Delivery(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="stackrun-delivery-")
        self.data = os.path.join(self.dir, "data")
        self.db = os.path.join(self.dir, "events.sqlite")
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}/events"
        self.collectors = []

    def tearDown(self):
        for c in self.collectors:
            c.stop(kill=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def game(self, *args):
        return [STACKRUN, "--headless", "--data-dir", self.data, "--analytics-url", self.url, *args]

    def play_a_level(self):
        log = os.path.join(self.dir, "run.log")
        done = subprocess.run(self.game("--bot", "--level", "straight", "--seconds", "30", "--log", log),
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(log) as f:
            errors = [l for l in f if l.startswith("E ")]
        self.assertEqual(errors, [])

    def collector(self, *extra):
        c = Collector(self.db, self.port, extra)
        self.collectors.append(c)
        return c

    def stored(self):
        return rows(self.db, "SELECT install, seq, line FROM events ORDER BY seq") if os.path.exists(self.db) else []

    def test_events_wait_for_the_collector_and_arrive_once_across_a_kill(self):
        # Nobody listens: the level's events wait on the device.
        self.play_a_level()
        with open(os.path.join(self.data, "analytics.jsonl")) as f:
            local = f.read().splitlines()
        self.assertGreaterEqual(len(local), 4)

        # The collector is up but holds its answers; the game is killed once the collector has
        # stored its batch and before the game hears so.
        slow = self.collector("--reply-delay", "30")
        game = subprocess.Popen(self.game("--seconds", "100000"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_until(lambda: len(self.stored()) == len(local), 20), "the batch never arrived")
        finally:
            game.send_signal(signal.SIGKILL)
            game.wait()
        slow.stop(kill=True)

        # Both start again: the batch goes a second time and is kept once; a new level adds more.
        self.collector()
        self.play_a_level()
        with open(os.path.join(self.data, "analytics.jsonl")) as f:
            local = f.read().splitlines()
        got = self.stored()
        self.assertEqual([s for _, s, _ in got], list(range(1, len(local) + 1)), "each event once, none missing")
        self.assertEqual([strip_ids(l) for _, _, l in got], local)
        with open(os.path.join(self.data, "analytics-queue", "install")) as f:
            install = f.read().strip()
        self.assertEqual({i for i, _, _ in got}, {install})
        for _, seq, line in got:
            self.assertEqual(json.loads(line)["seq"], seq)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        STACKRUN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
