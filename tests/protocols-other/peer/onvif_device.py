"""A fake ONVIF PTZ service for the tests: answers each SOAP request with the
empty response of its operation in the request's namespace and records one
line per request: the path, the operation's namespace and local name, and the
request body. Usage: onvif_device.py PORT RECORD"""
import sys
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, HTTPServer

SOAP = "http://www.w3.org/2003/05/soap-envelope"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        envelope = ET.fromstring(body)
        operation = envelope.find("{%s}Body" % SOAP)[0]
        ns, name = operation.tag[1:].split("}")
        with open(self.server.record, "a") as out:
            out.write("%s %s %s %s %s\n" % (self.path, ns, name,
                                            self.headers.get("Content-Type"),
                                            body.decode("utf-8")))
        reply = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                 '<env:Envelope xmlns:env="%s"><env:Body>'
                 '<r:%sResponse xmlns:r="%s"/></env:Body></env:Envelope>\n'
                 % (SOAP, name, ns)).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


server = HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
server.record = sys.argv[2]
server.serve_forever()
