"""The collector keeps each event once, refuses bad batches whole with a 4xx and stays up, and
does the same on SQLite and on PostgreSQL (a throwaway server, where the package is installed).

    python3 tests/analytics/collector_test.py
"""
import gzip
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import Collector, Postgres, event, lines_body, rows  # noqa: E402

INSTALL = "0123456789abcdef0123456789abcdef"
POSTGRES = None


class CollectorChecks:
    db = None  # set by the subclasses

    @classmethod
    def setUpClass(cls):
        cls.collector = Collector(cls.database())

    @classmethod
    def tearDownClass(cls):
        cls.collector.stop()

    def test_a_batch_is_stored_once_however_often_it_comes(self):
        install = "a" * 32
        batch = [event(install, 1), {"progression": "start", "level": "1", "score": 0, "install": install, "seq": 2}]
        body, headers = lines_body(batch)
        status, answer = self.collector.post(body, headers)
        self.assertEqual((status, json.loads(answer)), (200, {"stored": 2, "duplicates": 0}))
        # Again, and plain (the browser's beacon), with one new line: only that one is new.
        body, _ = lines_body(batch + [event(install, 3, "level_finish", win=True)], compress=False)
        status, answer = self.collector.post(body)
        self.assertEqual((status, json.loads(answer)), (200, {"stored": 1, "duplicates": 2}))
        got = rows(self.db, f"SELECT seq, event, line FROM events WHERE install = '{install}' ORDER BY seq")
        self.assertEqual([(s, e) for s, e, _ in got], [(1, "level_start"), (2, "progression_start"), (3, "level_finish")])
        # The line exactly as it was sent.
        self.assertEqual(got[2][2], json.dumps(event(install, 3, "level_finish", win=True), separators=(",", ":")))

    def test_bad_batches_are_refused_whole_and_the_collector_stays_up(self):
        install = "b" * 32
        good = event(install, 1)
        bomb = gzip.compress(b"\n" * (64 << 20))  # 64 MiB of nothing, in some 64 KB
        cases = [
            ("over a megabyte on the wire", os.urandom(1 << 20) + b"x", {}, 413),
            ("a gzip bomb", bomb, {"Content-Encoding": "gzip"}, 413),
            ("broken gzip", b"\x1f\x8b\x08\x00garbage", {}, 400),
            ("cut gzip", gzip.compress(b'{"a":1}\n' * 100)[:-8], {"Content-Encoding": "gzip"}, 400),
            ("not JSON", b"hello\n", {}, 400),
            ("an empty batch", b"", {}, 400),
            ("a JSON list", b"[1,2]\n", {}, 400),
            ("no install", lines_body([{"event": "x", "params": {}, "seq": 1}])[0], {}, 400),
            ("a boolean seq", lines_body([good | {"seq": True}])[0], {}, 400),
            ("seq 0", lines_body([good | {"seq": 0}])[0], {}, 400),
            ("an over-long text param", lines_body([good | {"params": {"a": "x" * 257}}])[0], {}, 400),
            ("a list param", lines_body([good | {"params": {"a": [1]}}])[0], {}, 400),
            ("neither event nor progression", lines_body([{"install": install, "seq": 5}])[0], {}, 400),
            ("one bad line among good ones", lines_body([good, event(install, 2), {"install": install}])[0], {}, 400),
            ("a line over 16 KiB", lines_body([good | {"pad": "x" * 20000}])[0], {}, 413),
            ("too many lines", lines_body([event(install, i) for i in range(1, 20003)])[0], {}, 413),
            ("an unknown encoding", b"x", {"Content-Encoding": "br"}, 415),
        ]
        for what, body, headers, want in cases:
            with self.subTest(what):
                status, _ = self.collector.post(body, headers)
                self.assertEqual(status, want)
        self.assertTrue(self.collector.alive())
        self.assertEqual(rows(self.db, f"SELECT count(*) FROM events WHERE install = '{install}'")[0][0], 0)


class SQLiteCollector(CollectorChecks, unittest.TestCase):
    @classmethod
    def database(cls):
        cls.dir = tempfile.mkdtemp(prefix="stackrun-collector-")
        cls.db = os.path.join(cls.dir, "deep", "events.sqlite")  # the folder is made
        return cls.db

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.dir, ignore_errors=True)


@unittest.skipUnless(os.path.isdir("/usr/lib/postgresql"), "PostgreSQL is not installed")
class PostgresCollector(CollectorChecks, unittest.TestCase):
    @classmethod
    def database(cls):
        cls.db = POSTGRES.url
        return cls.db


def setUpModule():
    global POSTGRES
    POSTGRES = Postgres.start()


def tearDownModule():
    if POSTGRES:
        POSTGRES.stop()


if __name__ == "__main__":
    unittest.main()
