"""Starting and stopping collectors and PostgreSQL servers for the analytics tests."""
import gzip
import http.client
import json
import os
import pwd
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COLLECTOR = os.path.join(ROOT, "tools", "collector.py")
# Debian's python, which has python3-psycopg2 (another python on PATH may not).
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Collector:
    """A collector process on a loopback port; stop() ends it (kill=True: SIGKILL)."""

    def __init__(self, db, port=None, extra=()):
        self.db, self.port = db, port or free_port()
        self.proc = subprocess.Popen(
            [PYTHON, COLLECTOR, "--port", str(self.port), "--db", db, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.proc.stdout.readline()
        if "listening on" not in line:
            self.proc.kill()
            raise RuntimeError(f"the collector did not start: {line}{self.proc.stdout.read()}")
        self.url = f"http://127.0.0.1:{self.port}/events"

    def post(self, body, headers=None, timeout=30):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request("POST", "/events", body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, r.read()
        finally:
            c.close()

    def alive(self):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            c.request("GET", "/health")
            return c.getresponse().status == 200
        except OSError:
            return False
        finally:
            c.close()

    def stop(self, kill=False):
        if self.proc.poll() is None:
            self.proc.kill() if kill else self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


def lines_body(lines, compress=True):
    body = "".join(json.dumps(l, separators=(",", ":")) + "\n" for l in lines).encode()
    return (gzip.compress(body), {"Content-Encoding": "gzip"}) if compress else (body, {})


def event(install, seq, name="level_start", **params):
    return {"event": name, "params": params or {"level_number": 1}, "install": install, "seq": seq}


def rows(db, query="SELECT install, seq, line FROM events ORDER BY install, seq"):
    if db.startswith("postgresql://"):
        import psycopg2
        with psycopg2.connect(db) as c, c.cursor() as cur:
            cur.execute(query)
            return cur.fetchall()
    import sqlite3
    c = sqlite3.connect(db)
    try:
        return c.execute(query).fetchall()
    finally:
        c.close()


class Postgres:
    """A throwaway PostgreSQL server on a unix socket in a temp directory, or None when the
    package is not installed. As root it runs as the postgres user."""

    @staticmethod
    def start():
        bins = sorted(p for p in (os.path.join("/usr/lib/postgresql", v, "bin")
                                  for v in (os.listdir("/usr/lib/postgresql") if os.path.isdir("/usr/lib/postgresql") else []))
                      if os.path.exists(os.path.join(p, "initdb")))
        if not bins:
            return None
        return Postgres(bins[-1])

    def __init__(self, bindir):
        self.dir = tempfile.mkdtemp(prefix="stackrun-pg-")
        os.chmod(self.dir, 0o755)
        self.user = None
        if os.getuid() == 0:
            self.user = "postgres"
            pw = pwd.getpwnam(self.user)
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
        run_as = ["runuser", "-u", self.user, "--"] if self.user else []
        data = os.path.join(self.dir, "data")
        self.pg_ctl = run_as + [os.path.join(bindir, "pg_ctl"), "-D", data, "-s"]
        subprocess.run(run_as + [os.path.join(bindir, "initdb"), "-D", data, "-A", "trust", "-U", "stackrun",
                                 "--no-sync"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        port = free_port()
        # Unix socket only: nothing listens on the network.
        subprocess.run(self.pg_ctl + ["-w", "-l", os.path.join(self.dir, "log"), "-o",
                                      f"-k {self.dir} -p {port} -c listen_addresses='' -c fsync=off", "start"],
                       check=True)
        self.url = f"postgresql://stackrun@/postgres?host={self.dir}&port={port}"

    def stop(self):
        subprocess.run(self.pg_ctl + ["-m", "immediate", "stop"], check=False)
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_until(done, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(step)
    return done()


def strip_ids(line):
    """The line as analytics.jsonl has it: without the fields the queue adds."""
    return re.sub(r',"install":"[0-9a-f]+","seq":\d+}$', "}", line)
