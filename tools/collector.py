#!/usr/bin/env python3
"""The analytics collector: takes the game's batches of events over HTTP and keeps each event
once, in SQLite (default build/collector/events.sqlite) or PostgreSQL (--db postgresql://...).

    ./run collector [--port N] [--host ADDR] [--db FILE|URL]

POST /events with a body of JSON lines, gzip-compressed (Content-Encoding: gzip, or a body that
starts with gzip's magic bytes) or plain. Every line must be a JSON object with "install" (the
install's random id) and "seq" (its event number), and either "event" with "params", or
"progression" with "level" and "score". A batch is checked whole before anything is stored:
one bad line refuses the batch (400), too big a body 413, and nothing of it is kept. A line
already held (same install and seq) is not stored again. Answers 200 with
{"stored": N, "duplicates": M}. GET /health answers "ok". docs/analytics.md has the schema.
"""
import argparse
import datetime
import json
import os
import re
import signal
import sqlite3
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_BODY = 1 << 20  # bytes on the wire
MAX_LINES_BYTES = 8 << 20  # bytes once unpacked: a gzip bomb stops here
MAX_LINES = 20000
MAX_LINE = 16 << 10
MAX_CONNECTIONS = 64  # handled at once; more wait in the listen queue or get 503
READ_TIMEOUT = 10.0  # seconds a client may take to send its request

INSTALL_RE = re.compile(r"^[A-Za-z0-9_-]{8,64}$")
NAME_RE = re.compile(r"^[A-Za-z0-9_.:-]{1,64}$")
PROGRESSIONS = {"start", "complete", "fail"}
SEQ_MAX = (1 << 63) - 1

SCHEMA = """CREATE TABLE IF NOT EXISTS events (
    install TEXT NOT NULL,
    seq BIGINT NOT NULL,
    received_at TEXT NOT NULL,
    event TEXT NOT NULL,
    line TEXT NOT NULL,
    UNIQUE (install, seq)
)"""
INSERT = ("INSERT INTO events (install, seq, received_at, event, line) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT (install, seq) DO NOTHING")


class Refused(Exception):
    def __init__(self, status, why):
        super().__init__(why)
        self.status = status


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def check_line(raw, n):
    """The (install, seq, event name) of one line, or Refused."""
    if len(raw) > MAX_LINE:
        raise Refused(413, f"line {n}: longer than {MAX_LINE} bytes")
    try:
        text = raw.decode("utf-8")
        obj = json.loads(text)
    except (UnicodeDecodeError, ValueError) as e:
        raise Refused(400, f"line {n}: not JSON ({e})")
    if not isinstance(obj, dict):
        raise Refused(400, f"line {n}: not a JSON object")
    install, seq = obj.get("install"), obj.get("seq")
    if not isinstance(install, str) or not INSTALL_RE.match(install):
        raise Refused(400, f"line {n}: no install id (8 to 64 letters, digits, - or _)")
    if not is_int(seq) or not 1 <= seq <= SEQ_MAX:
        raise Refused(400, f"line {n}: no seq (a whole number from 1)")
    if "event" in obj:
        name, params = obj["event"], obj.get("params")
        if not isinstance(name, str) or not NAME_RE.match(name):
            raise Refused(400, f"line {n}: bad event name")
        if not isinstance(params, dict) or len(params) > 64 or not all(
                isinstance(k, str) and len(k) <= 64 and
                (is_int(v) or isinstance(v, bool) or (isinstance(v, str) and len(v) <= 256))
                for k, v in params.items()):
            raise Refused(400, f"line {n}: params must map names to whole numbers, booleans or "
                               "short texts")
        return install, seq, name
    status = obj.get("progression")
    if status in PROGRESSIONS:
        if not isinstance(obj.get("level"), str) or len(obj["level"]) > 64 or not is_int(obj.get("score")):
            raise Refused(400, f"line {n}: a progression needs a level text and a whole score")
        return install, seq, "progression_" + status
    raise Refused(400, f"line {n}: neither an event nor a progression")


def unpack(body, gzipped):
    if not gzipped:
        if len(body) > MAX_LINES_BYTES:
            raise Refused(413, "batch too big")
        return body
    d = zlib.decompressobj(16 + zlib.MAX_WBITS)
    try:
        out = d.decompress(body, MAX_LINES_BYTES + 1)
        if len(out) > MAX_LINES_BYTES or d.unconsumed_tail:
            raise Refused(413, f"batch unpacks to more than {MAX_LINES_BYTES} bytes")
        out += d.flush()
    except zlib.error as e:
        raise Refused(400, f"bad gzip ({e})")
    if not d.eof:
        raise Refused(400, "gzip stream cut short")
    if len(out) > MAX_LINES_BYTES:
        raise Refused(413, f"batch unpacks to more than {MAX_LINES_BYTES} bytes")
    return out


def parse_batch(body, gzipped):
    lines = unpack(body, gzipped).split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    if not lines:
        raise Refused(400, "empty batch")
    if len(lines) > MAX_LINES:
        raise Refused(413, f"more than {MAX_LINES} lines")
    rows = []
    for n, raw in enumerate(lines, 1):
        install, seq, name = check_line(raw, n)
        rows.append((install, seq, name, raw.decode("utf-8")))
    return rows


class Store:
    """Each batch is one transaction. SQLite: one connection, one writer at a time. PostgreSQL:
    a pool of connections, so batches are stored side by side."""

    POOL = 8

    def __init__(self, db):
        self.lock = threading.Lock()
        if db.startswith(("postgresql://", "postgres://")):
            import psycopg2.pool  # Debian's python3-psycopg2
            self.pool = psycopg2.pool.ThreadedConnectionPool(1, self.POOL, db)
            self.slots = threading.BoundedSemaphore(self.POOL)  # the pool refuses beyond, never waits
            self.insert = INSERT.replace("?", "%s")
            self.kind = "postgresql"
        else:
            os.makedirs(os.path.dirname(os.path.abspath(db)), exist_ok=True)
            self.conn = sqlite3.connect(db, check_same_thread=False, isolation_level=None)
            self.conn.execute("PRAGMA journal_mode=WAL")
            self.conn.execute("PRAGMA busy_timeout=5000")
            self.insert = INSERT
            self.kind = "sqlite"
        self.transaction(lambda cur: cur.execute(SCHEMA))

    def transaction(self, work):
        if self.kind == "sqlite":
            with self.lock:
                cur = self.conn.cursor()
                try:
                    cur.execute("BEGIN IMMEDIATE")
                    result = work(cur)
                    cur.execute("COMMIT")
                    return result
                except BaseException:
                    self.conn.rollback()
                    raise
                finally:
                    cur.close()
        with self.slots:
            conn = self.pool.getconn()
            try:
                with conn, conn.cursor() as cur:  # commits, or rolls back on an error
                    return work(cur)
            except Exception:
                self.pool.putconn(conn, close=True)  # it may be broken: a fresh one next time
                conn = None
                raise
            finally:
                if conn is not None:
                    self.pool.putconn(conn)

    def add(self, rows):
        now = datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="milliseconds")

        def work(cur):
            stored = 0
            for install, seq, name, line in rows:
                cur.execute(self.insert, (install, seq, now, name, line))
                stored += cur.rowcount
            return stored
        return self.transaction(work)


class Handler(BaseHTTPRequestHandler):
    server_version = "stackrun-collector"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet: a busy game would fill the terminal
        if self.server.verbose:
            super().log_message(fmt, *args)

    def setup(self):
        super().setup()
        self.connection.settimeout(READ_TIMEOUT)

    def answer(self, status, obj):
        body = (json.dumps(obj) + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        # The browser build posts from the game's own page, another origin.
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(body)

    def do_OPTIONS(self):
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "POST")
        self.send_header("Access-Control-Allow-Headers", "Content-Type, Content-Encoding")
        self.send_header("Access-Control-Max-Age", "86400")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        if self.path == "/health":
            self.answer(200, {"ok": True, "db": self.server.store.kind})
        else:
            self.answer(404, {"error": "not here: POST /events"})

    def do_POST(self):
        if not self.server.slots.acquire(blocking=False):
            self.close_connection = True
            return self.answer(503, {"error": "busy"})
        try:
            self.take_batch()
        finally:
            self.server.slots.release()

    def take_batch(self):
        if self.path.split("?", 1)[0] not in ("/events", "/"):
            self.close_connection = True
            return self.answer(404, {"error": "not here: POST /events"})
        length = self.headers.get("Content-Length")
        if self.headers.get("Transfer-Encoding") or length is None or not length.isdigit():
            self.close_connection = True
            return self.answer(411, {"error": "a Content-Length is needed"})
        length = int(length)
        if length > MAX_BODY:
            self.close_connection = True  # the body is not read
            return self.answer(413, {"error": f"body over {MAX_BODY} bytes"})
        try:
            body = self.rfile.read(length)
        except OSError:
            self.close_connection = True
            return
        if len(body) < length:
            self.close_connection = True
            return self.answer(400, {"error": "body cut short"})
        encoding = (self.headers.get("Content-Encoding") or "").strip().lower()
        if encoding not in ("", "gzip", "identity"):
            return self.answer(415, {"error": f"unknown Content-Encoding {encoding}"})
        try:
            rows = parse_batch(body, encoding == "gzip" or body[:2] == b"\x1f\x8b")
        except Refused as r:
            return self.answer(r.status, {"error": str(r)})
        try:
            stored = self.server.store.add(rows)
        except Exception as e:  # the database is down or full: the game tries again later
            print(f"collector: could not store a batch: {e}", file=sys.stderr, flush=True)
            return self.answer(503, {"error": "could not store the batch"})
        if self.server.reply_delay:
            time.sleep(self.server.reply_delay)
        self.answer(200, {"stored": stored, "duplicates": len(rows) - stored})


def main(argv=None):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(prog="./run collector", description=__doc__.split("\n\n")[0])
    p.add_argument("--port", type=int, default=8090, help="port (default 8090; 0 picks a free one)")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--db", default=os.path.join(root, "build/collector/events.sqlite"),
                   help="SQLite file, or a postgresql:// URL (default build/collector/events.sqlite)")
    p.add_argument("--verbose", action="store_true", help="log each request")
    # For the delivery test: hold each answer after storing, so a sender can be killed mid-send.
    p.add_argument("--reply-delay", type=float, default=0.0, help=argparse.SUPPRESS)
    a = p.parse_args(argv)
    if not 0 <= a.port <= 65535:
        p.error("--port must be from 0 to 65535")
    try:
        store = Store(a.db)
    except Exception as e:
        print(f"collector: cannot open the database: {e}", file=sys.stderr)
        return 1
    server = ThreadingHTTPServer((a.host, a.port), Handler)
    server.daemon_threads = True
    server.request_queue_size = 128
    server.store, server.verbose, server.reply_delay = store, a.verbose, a.reply_delay
    server.slots = threading.BoundedSemaphore(MAX_CONNECTIONS)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    where = a.db if store.kind == "sqlite" else re.sub(r"//[^@/]*@", "//", a.db)  # no password
    print(f"collector: listening on http://{a.host}:{server.server_address[1]}/events", flush=True)
    print(f"collector: storing in {store.kind} {where}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
