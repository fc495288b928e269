#!/usr/bin/env python3
"""Serves the browser build's folder, on loopback unless told otherwise.

Usage: web-serve.py DIR [PORT] [--host ADDRESS]
  PORT     default 8080; 0 picks a free one
  --host   the address to listen on (default 127.0.0.1, this machine only); another address,
           such as this machine's address on the local network, lets a phone on it play
Prints "serving http://HOST:PORT/" once it listens.

Files with a content hash in their name (stackrun.<hash>.wasm) are sent with a long cache; the
page and everything else are revalidated on each visit (ETag). A file is sent as its .br or .gz
neighbour when the browser accepts that encoding. Only files inside DIR are ever read: the path
of a request picks among them, nothing else, and no symbolic link is followed, not even to a
file inside DIR. A path with a part longer than 255 characters is answered 414; a connection
that has not sent a whole request 10 seconds after it began one is closed.
"""
import email.utils
import http.server
import pathlib
import re
import socket
import sys
import threading
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".json": "application/json",
         ".png": "image/png", ".ico": "image/x-icon", ".txt": "text/plain; charset=utf-8"}
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
LONGEST_PART = 255  # the longest file name a file system keeps
REQUEST_SECONDS = 10.0  # for a whole request, from its first byte or the one before's end


def plain_file(root, path):
    """Whether `path` is a regular file under `root` reached through no symbolic link."""
    try:
        relative = path.relative_to(root)
    except ValueError:
        return False
    step = root
    for part in relative.parts:
        step = step / part
        if step.is_symlink():
            return False
    return path.is_file()


def request_parts(url_path):
    """The parts of a request's path."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path)
    return [p for p in path.split("/") if p], path


def served_file(root, url_path):
    """The file under `root` a request path names, or None. Never a path outside `root`, never
    one reached through a symbolic link."""
    parts, path = request_parts(url_path)
    if "\0" in path or "\\" in path or any(len(p) > LONGEST_PART for p in parts):
        return None
    if any(p in (".", "..") or p.startswith(".") for p in parts):
        return None
    candidate = root.joinpath(*parts) if parts else root
    try:
        if candidate.is_dir() and not candidate.is_symlink():
            candidate = candidate / "index.html"
        return candidate if plain_file(root, candidate) else None
    except (OSError, RuntimeError):
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    root = pathlib.Path(".")
    protocol_version = "HTTP/1.1"

    def handle_one_request(self):
        # A client that starts a request and does not finish it holds no thread for long.
        self.connection.settimeout(REQUEST_SECONDS)
        watchdog = threading.Timer(REQUEST_SECONDS, self.cut_off)
        watchdog.daemon = True
        self.watchdog = watchdog
        watchdog.start()
        try:
            super().handle_one_request()
        except (TimeoutError, OSError):
            self.close_connection = True
        finally:
            watchdog.cancel()

    def cut_off(self):
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def parse_request(self):
        ok = super().parse_request()
        if ok:
            self.watchdog.cancel()  # the request is whole: its answer may take its time
        return ok

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body):
        if any(len(p) > LONGEST_PART for p in request_parts(self.path)[0]):
            self.send_error(414)
            return
        path = served_file(self.root, self.path)
        if path is None:
            self.send_error(404)
            return
        kind = TYPES.get(path.suffix, "application/octet-stream")
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        sent, encoding = path, None
        for name, suffix in ENCODINGS:
            packed = path.with_name(path.name + suffix)
            if name in accepted and plain_file(self.root, packed):
                sent, encoding = packed, name
                break
        stat = sent.stat()
        etag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}-{encoding or "identity"}"'
        cached = self.headers.get("If-None-Match") == etag
        self.send_response(304 if cached else 200)
        self.send_header("Content-Type", kind)
        if HASHED.search(path.name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if cached:
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    # A page asks for its script, its module, its data and its icons at once.
    request_queue_size = 128
    daemon_threads = True


def main():
    args = sys.argv[1:]
    host = "127.0.0.1"
    if "--host" in args:
        i = args.index("--host")
        if i + 1 >= len(args):
            sys.exit("web-serve: --host needs an address")
        host = args[i + 1]
        del args[i:i + 2]
    if not args:
        sys.exit(__doc__.strip())
    root = pathlib.Path(args[0]).resolve()
    port = int(args[1]) if len(args) > 1 else 8080
    if not root.is_dir():
        sys.exit(f"web-serve: {root} is not a folder")
    Handler.root = root
    with Server((host, port), Handler) as server:
        print(f"serving http://{host}:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
