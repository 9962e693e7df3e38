"""A loopback stand-in for the catalogues: Open Library's books API and the
NDL's OpenSearch answer with the real answers stored in the shared fixtures;
a test can make any ISBN fail in a chosen way."""

import http.server
import os
import threading
import time
import urllib.parse

GARBAGE_SIZE = 50 * 1024 * 1024
# How long a "slow" answer waits: long enough to see a row being looked up.
SLOW_SECONDS = 8.0


class CatalogueServer:
    """Runs on 127.0.0.1 on a free port in a thread of its own."""

    def __init__(self, fixtures):
        self.fixtures = os.path.join(fixtures, "catalogues")
        self.requests = []  # (path, query dict, User-Agent)
        self._faults = {}  # ISBN -> list of faults, used up in order; the last one stays
        self._lock = threading.Lock()
        handler = type("Handler", (_Handler,), {"catalogue": self})
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    @property
    def url(self):
        host, port = self._server.server_address
        return f"http://{host}:{port}"

    def fail(self, isbn, *faults):
        """Every catalogue answers requests for `isbn` with these faults in
        turn ("garbage", "500", "drop", "slow" for the real answer late, or
        None for the real answer); the last one repeats."""
        with self._lock:
            self._faults[isbn] = list(faults)

    def fault_for(self, isbn):
        with self._lock:
            faults = self._faults.get(isbn)
            if not faults:
                return None
            return faults.pop(0) if len(faults) > 1 else faults[0]

    def asked_for(self, isbn):
        with self._lock:
            return [r for r in self.requests if isbn in str(r[1])]

    def answer(self, path, query):
        """The status and body of a real answer for this request."""
        if path == "/api/books":
            isbn = query.get("bibkeys", "").removeprefix("ISBN:")
            body = self._read("openlibrary", isbn + ".json")
            return 200, body if body is not None else b"{}"
        if path == "/api/opensearch":
            body = self._read("ndl", query.get("isbn", "") + ".xml")
            if body is None:
                body = self._read("ndl", "zero_results_title_search.xml")
            return 200, body
        return 404, b"Not Found"

    def _read(self, folder, name):
        path = os.path.join(self.fixtures, folder, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as file:
            return file.read()


class _Handler(http.server.BaseHTTPRequestHandler):
    catalogue = None
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        catalogue = self.catalogue
        with catalogue._lock:
            catalogue.requests.append((url.path, query, self.headers.get("User-Agent", "")))
        isbn = query.get("isbn") or query.get("bibkeys", "").removeprefix("ISBN:")
        fault = catalogue.fault_for(isbn)
        if fault == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if fault == "slow":
            time.sleep(SLOW_SECONDS)
            fault = None
        if fault == "500":
            self._send(500, b"Internal Server Error")
        elif fault == "garbage":
            self._send_garbage()
        else:
            self._send(*catalogue.answer(url.path, query))

    def _send(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _send_garbage(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(GARBAGE_SIZE))
        self.end_headers()
        chunk = bytes(range(256)) * 4096  # 1 MB of every byte value
        try:
            for _ in range(GARBAGE_SIZE // len(chunk)):
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the reader stopped early, as it should past its limit
        self.close_connection = True
