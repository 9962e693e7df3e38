"""A loopback stand-in for the catalogues an English-language ISBN is
looked up in: Open Library's books API, then the NDL's OpenSearch. It answers
from the small answers kept beside it in answers/, in each catalogue's own
format; a test can make any ISBN fail in a chosen way."""

import http.server
import os
import threading
import time
import urllib.parse

ANSWERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "answers")
GARBAGE_SIZE = 50 * 1024 * 1024
# How long a "slow" answer waits: long enough to see a row being looked up.
SLOW_SECONDS = 8.0


class Catalogue:
    """One catalogue's request path, where its answers are kept and how its
    request names the ISBN. answers/<folder>/<ISBN><suffix> holds a book it
    knows; answers/<folder>/no-match<suffix> its answer for any other."""

    def __init__(self, folder, suffix, content_type, isbn_of):
        self.folder = folder
        self.suffix = suffix
        self.content_type = content_type
        self.isbn_of = isbn_of

    def answer(self, isbn):
        path = os.path.join(ANSWERS, self.folder, isbn + self.suffix)
        if not (isbn.isalnum() and os.path.isfile(path)):
            path = os.path.join(ANSWERS, self.folder, "no-match" + self.suffix)
        with open(path, "rb") as file:
            return file.read()


CATALOGUES = {
    "/api/books": Catalogue("openlibrary", ".json", "application/json",
                            lambda query: query.get("bibkeys", "").removeprefix("ISBN:")),
    "/api/opensearch": Catalogue("ndl", ".xml", "application/xml",
                                 lambda query: query.get("isbn", "")),
}


class CatalogueServer:
    """Runs on 127.0.0.1 on a free port in a thread of its own."""

    def __init__(self):
        self.requests = []  # (path, query dict, User-Agent)
        self._faults = {}  # ISBN -> list of faults, used up in order; the last one stays
        self._released = {}  # ISBN -> the event that ends its "held" answers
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
        turn ("garbage", "500", "drop", "slow" for the kept answer late,
        "held" for the kept answer once `release` is called, or None for the
        kept answer); the last one repeats."""
        with self._lock:
            self._faults[isbn] = list(faults)
            self._released[isbn] = threading.Event()

    def release(self, isbn):
        """Lets the "held" answers for `isbn` go."""
        with self._lock:
            released = self._released.get(isbn)
        if released:
            released.set()

    def wait_released(self, isbn):
        """Until `release` for `isbn`, or as long as a "slow" answer waits:
        a client gives up on an answer that stays silent for 10 s."""
        with self._lock:
            released = self._released.get(isbn)
        if released:
            released.wait(SLOW_SECONDS)

    def fault_for(self, isbn):
        with self._lock:
            faults = self._faults.get(isbn)
            if not faults:
                return None
            return faults.pop(0) if len(faults) > 1 else faults[0]

    def asked_for(self, isbn):
        with self._lock:
            return [r for r in self.requests if isbn in str(r[1])]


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
        answering = CATALOGUES.get(url.path)
        if answering is None:
            self._send(404, "text/plain", b"Not Found")
            return
        isbn = answering.isbn_of(query)
        fault = catalogue.fault_for(isbn)
        if fault == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if fault == "slow":
            time.sleep(SLOW_SECONDS)
            fault = None
        elif fault == "held":
            catalogue.wait_released(isbn)
            fault = None
        if fault == "500":
            self._send(500, "text/plain", b"Internal Server Error")
        elif fault == "garbage":
            self._send_garbage(answering.content_type)
        else:
            self._send(200, answering.content_type, answering.answer(isbn))

    def _send(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _send_garbage(self, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(GARBAGE_SIZE))
        self.end_headers()
        chunk = bytes(range(256)) * 4096  # 1 MB of every byte value
        try:
            for _ in range(GARBAGE_SIZE // len(chunk)):
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the reader stopped early, as it should past its limit
        self.close_connection = True
