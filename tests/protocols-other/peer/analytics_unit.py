"""A scripted analytics unit: HTTP/1.1 with JSON bodies on loopback.

Usage: analytics_unit.py PORT SCRIPT LOG

SCRIPT is a JSON object {"METHOD PATH": [answer, ...]}; each answer is
{"status": code, "body": JSON value} (no "body": an empty body). Requests
take the answers of their route in turn and the last one repeats; a route
without answers gets 404. Every request is appended to LOG as one JSON line
{"method", "path", "authorization", "connection", "csrf", "body"} (the body
parsed, or null), written before the answer goes out.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, SCRIPT, LOG = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(SCRIPT, encoding="utf-8") as f:
    ROUTES = json.load(f)
USED = {}


class Unit(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length) if length else b""
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            body = {"unparsable": raw.decode("latin-1")}
        key = self.command + " " + self.path
        record = {
            "method": self.command,
            "path": self.path,
            "authorization": self.headers.get("Authorization"),
            "connection": self.headers.get("Connection"),
            "csrf": self.headers.get("X-Not-CSRF"),
            "type": self.headers.get("Content-Type"),
            "body": body,
        }
        with open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        answers = ROUTES.get(key, [])
        if not answers:
            self.send_error(404)
            return
        n = USED.get(key, 0)
        USED[key] = n + 1
        reply = answers[min(n, len(answers) - 1)]
        data = json.dumps(reply["body"]).encode("utf-8") if "body" in reply else b""
        self.send_response(reply.get("status", 200))
        if data:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = answer


ThreadingHTTPServer(("127.0.0.1", PORT), Unit).serve_forever()
