#!/usr/bin/env python3
"""Tests of web-serve.py: run by ./test (python3 tools/web_serve_test.py). The server runs in
this process, on loopback, on a port of its own."""
import http.client
import importlib.util
import os
import pathlib
import socket
import tempfile
import threading
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
spec = importlib.util.spec_from_file_location("web_serve", HERE / "web-serve.py")
web_serve = importlib.util.module_from_spec(spec)
spec.loader.exec_module(web_serve)


class WebServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        base = pathlib.Path(cls.tmp.name)
        root = base / "site"
        root.mkdir()
        (root / "index.html").write_text("page")
        (root / "game.js").write_text("plain script")
        (base / "secret.txt").write_text("not to be sent")
        (root / "game.js.br").symlink_to(base / "secret.txt")  # a linked neighbour
        (root / "inside.js").write_text("inside")
        (root / "linked.js").symlink_to(root / "inside.js")  # a link, even one inside
        (root / "out.js").symlink_to(base / "secret.txt")
        web_serve.Handler.root = root.resolve()
        web_serve.REQUEST_SECONDS = 1.0
        cls.server = web_serve.Server(("127.0.0.1", 0), web_serve.Handler)
        cls.port = cls.server.server_address[1]
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    def get(self, path, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        c.request("GET", path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, r.getheader("Content-Encoding"), body

    def test_files_inside_are_sent_and_no_link_is_followed(self):
        self.assertEqual(self.get("/"), (200, None, b"page"))
        # The .br neighbour is a link: the plain file goes instead.
        self.assertEqual(self.get("/game.js", {"Accept-Encoding": "br, gzip"}),
                         (200, None, b"plain script"))
        for path in ("/out.js", "/linked.js", "/../secret.txt", "/%2e%2e/secret.txt"):
            self.assertEqual(self.get(path)[0], 404, path)

    def test_an_over_long_path_part_is_414(self):
        self.assertEqual(self.get("/" + "a" * 256 + ".js")[0], 414)
        self.assertEqual(self.get("/dir/" + "b" * 300)[0], 414)
        self.assertEqual(self.get("/" + "a" * 255)[0], 404, "255 is a name a disk keeps")

    def test_a_client_that_never_finishes_its_request_is_cut_off(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        start = time.monotonic()
        s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
        # A byte at a time, never the blank line that ends the request.
        closed = False
        while time.monotonic() - start < 4:
            try:
                s.sendall(b"X")
                time.sleep(0.2)
                s.settimeout(0.01)
                if s.recv(1024) == b"":
                    closed = True
                    break
            except socket.timeout:
                continue
            except OSError:
                closed = True
                break
        s.close()
        self.assertTrue(closed, "the connection stayed open")
        self.assertLess(time.monotonic() - start, 3)
        self.assertEqual(self.get("/")[0], 200, "the server goes on")

    def test_many_parallel_requests_are_all_answered(self):
        self.assertGreaterEqual(web_serve.Server.request_queue_size, 64)
        results = []

        def one():
            results.append(self.get("/game.js")[0])

        threads = [threading.Thread(target=one) for _ in range(40)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, [200] * 40)


if __name__ == "__main__":
    unittest.main()
