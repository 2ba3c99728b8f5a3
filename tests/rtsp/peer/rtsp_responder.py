#!/usr/bin/python3
"""A scripted RTSP 1.0 server for the client tests (standard library only).

It answers OPTIONS, DESCRIBE, SETUP, PLAY and TEARDOWN for one H.264 clip
(Annex B), streams it through its own packetiser (single NAL units and FU-A)
over UDP or interleaved on the connection, sends sender reports, and records
every request and every RTCP packet it receives, one line each:
"R<TAB>method<TAB>url<TAB>name: value..." (header names in lower case) and
"C<TAB>udp|tcp<TAB>hex bytes".

    rtsp_responder.py --port P --clip clip.h264 --record record.txt
        [--auth none|basic|digest|digest-qop|both] [--user U --password P]
        [--split] [--bye-after-report] [--refuse METHOD:CODE] [--timeout S]
        [--ignore-teardown] [--withhold-every N]

--split writes every reply in pieces of a few bytes; --bye-after-report sends
an RTCP BYE once a receiver report has come in; --refuse answers the method
with the status code; --timeout is the Session header's timeout (60);
--ignore-teardown leaves TEARDOWN unanswered; --withhold-every N sends no
UDP RTP packet whose number is a multiple of N.
"""
import argparse
import base64
import hashlib
import os
import socket
import struct
import sys
import threading
import time

REALM = "Scripted RTSP"
NONCE = "5e1f0c2b9a774d1e"
SSRC = 0x1A2B3C4D
PT = 96


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def nal_units(data):
    """The NAL units of an Annex B stream, without start codes."""
    units, at = [], 0
    starts = []
    i = 0
    while i + 3 <= len(data):
        if data[i:i + 3] == b"\x00\x00\x01":
            starts.append(i + 3)
            i += 3
        else:
            i += 1
    for n, start in enumerate(starts):
        end = starts[n + 1] - 3 if n + 1 < len(starts) else len(data)
        unit = data[start:end]
        while unit.endswith(b"\x00"):
            unit = unit[:-1]
        units.append(unit)
    return units


class Server:
    def __init__(self, args):
        self.args = args
        self.units = nal_units(open(args.clip, "rb").read())
        self.sps = next(u for u in self.units if u[0] & 0x1F == 7)
        self.pps = next(u for u in self.units if u[0] & 0x1F == 8)
        self.record = open(args.record, "a")
        self.lock = threading.Lock()
        self.rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rtp.bind(("127.0.0.1", 0))
        self.rtcp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rtcp.bind(("127.0.0.1", 0))
        self.reported = threading.Event()
        threading.Thread(target=self.read_udp_rtcp, daemon=True).start()

    def log(self, fields):
        with self.lock:
            self.record.write("\t".join(fields) + "\n")
            self.record.flush()

    def on_rtcp(self, data, path):
        self.log(["C", path, data.hex()])
        if len(data) >= 8 and data[1] == 201:
            self.reported.set()

    def read_udp_rtcp(self):
        while True:
            data, _ = self.rtcp.recvfrom(2048)
            self.on_rtcp(data, "udp")

    # ---- authentication

    def authorised(self, method, headers):
        kind = self.args.auth
        if kind == "none":
            return True
        value = headers.get("authorization", "")
        if value.startswith("Basic ") and kind in ("basic", "both"):
            wanted = base64.b64encode(
                ("%s:%s" % (self.args.user, self.args.password)).encode()).decode()
            return value[6:] == wanted
        if value.startswith("Digest ") and kind in ("digest", "digest-qop", "both"):
            fields = {}
            for part in value[7:].split(","):
                if "=" in part:
                    k, v = part.split("=", 1)
                    fields[k.strip()] = v.strip().strip('"')
            ha1 = md5("%s:%s:%s" % (self.args.user, REALM, self.args.password))
            ha2 = md5("%s:%s" % (method, fields.get("uri", "")))
            if "qop" in fields:
                expected = md5(":".join([ha1, NONCE, fields.get("nc", ""),
                                         fields.get("cnonce", ""), fields["qop"], ha2]))
            else:
                expected = md5("%s:%s:%s" % (ha1, NONCE, ha2))
            return fields.get("username") == self.args.user and \
                fields.get("response") == expected
        return False

    def challenges(self):
        kind = self.args.auth
        basic = 'WWW-Authenticate: Basic realm="%s"\r\n' % REALM
        digest = 'WWW-Authenticate: Digest realm="%s", nonce="%s"' % (REALM, NONCE)
        if kind == "digest-qop":
            digest += ', qop="auth", algorithm=MD5'
        digest += "\r\n"
        return {"basic": basic, "digest": digest, "digest-qop": digest,
                "both": basic + digest}[kind]

    # ---- the connection

    def serve(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.args.port))
        listener.listen(4)
        while True:
            connection, _ = listener.accept()
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Session(self, connection).run, daemon=True).start()


class Session:
    def __init__(self, server, connection):
        self.server = server
        self.connection = connection
        self.write_lock = threading.Lock()
        self.playing = threading.Event()
        self.stopped = threading.Event()
        self.tcp = False
        self.client = None  # (address, rtp port, rtcp port) over UDP

    def send(self, data):
        with self.write_lock:
            if self.server.args.split and not data.startswith(b"$"):
                for i in range(0, len(data), 7):
                    self.connection.sendall(data[i:i + 7])
                    time.sleep(0.002)
            else:
                self.connection.sendall(data)

    def reply(self, cseq, status="200 OK", headers="", body=b""):
        text = "RTSP/1.0 %s\r\nCSeq: %s\r\n%s" % (status, cseq, headers)
        if body:
            text += "Content-Length: %d\r\n" % len(body)
        self.send(text.encode() + b"\r\n" + body)

    def run(self):
        buffer = b""
        try:
            while True:
                data = self.connection.recv(65536)
                if not data:
                    break
                buffer += data
                while True:
                    if buffer.startswith(b"$"):
                        if len(buffer) < 4:
                            break
                        length = struct.unpack(">H", buffer[2:4])[0]
                        if len(buffer) < 4 + length:
                            break
                        if buffer[1] == 1:
                            self.server.on_rtcp(buffer[4:4 + length], "tcp")
                        buffer = buffer[4 + length:]
                        continue
                    end = buffer.find(b"\r\n\r\n")
                    if end < 0:
                        break
                    head, buffer = buffer[:end].decode(), buffer[end + 4:]
                    self.request(head)
        except OSError:
            pass
        self.stopped.set()

    def request(self, head):
        lines = head.split("\r\n")
        method, url, _ = lines[0].split(" ")
        headers = {}
        for line in lines[1:]:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
        self.server.log(["R", method, url] + ["%s: %s" % kv for kv in headers.items()])
        cseq = headers.get("cseq", "0")
        if method != "OPTIONS" and not self.server.authorised(method, headers):
            self.reply(cseq, "401 Unauthorized", self.server.challenges())
            return
        for refusal in self.server.args.refuse:
            name, code = refusal.split(":")
            if name == method:
                self.reply(cseq, "%s Refused" % code)
                return
        getattr(self, "on_" + method.lower())(cseq, url, headers)

    def on_options(self, cseq, url, headers):
        self.reply(cseq, headers="Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n")

    def on_describe(self, cseq, url, headers):
        sprop = ",".join(base64.b64encode(u).decode() for u in (self.server.sps, self.server.pps))
        sdp = ("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Scripted\r\nc=IN IP4 0.0.0.0\r\n"
               "t=0 0\r\na=control:*\r\n"
               "m=audio 0 RTP/AVP 0\r\na=control:audio\r\n"
               "m=video 0 RTP/AVP %d\r\nb=AS:500\r\na=rtpmap:%d H264/90000\r\n"
               "a=fmtp:%d packetization-mode=1;sprop-parameter-sets=%s\r\n"
               "a=control:video\r\n") % (PT, PT, PT, sprop)
        self.reply(cseq, headers="Content-Base: %s/\r\nContent-Type: application/sdp\r\n" % url,
                   body=sdp.encode())

    def on_setup(self, cseq, url, headers):
        transport = headers.get("transport", "")
        params = dict(p.split("=", 1) if "=" in p else (p, "") for p in transport.split(";"))
        if "interleaved" in params:
            self.tcp = True
            answer = "RTP/AVP/TCP;unicast;interleaved=%s;ssrc=%08X" % (params["interleaved"], SSRC)
        else:
            first, second = params["client_port"].split("-")
            self.client = ("127.0.0.1", int(first), int(second))
            answer = "RTP/AVP;unicast;client_port=%s;server_port=%d-%d;ssrc=%08X" % (
                params["client_port"], self.server.rtp.getsockname()[1],
                self.server.rtcp.getsockname()[1], SSRC)
        self.reply(cseq, headers="Transport: %s\r\nSession: 4F3E2D1C;timeout=%d\r\n" % (
            answer, self.server.args.timeout))

    def on_play(self, cseq, url, headers):
        self.reply(cseq, headers="Session: 4F3E2D1C\r\nRTP-Info: url=%svideo;seq=1000\r\n" % url)
        if not self.playing.is_set():
            self.playing.set()
            threading.Thread(target=self.stream, daemon=True).start()

    def on_teardown(self, cseq, url, headers):
        self.stopped.set()
        if self.server.args.ignore_teardown:
            return
        self.reply(cseq, headers="Session: 4F3E2D1C\r\n")

    # ---- the stream

    def send_rtp(self, packet, rtcp=False):
        if self.tcp:
            self.send(b"$" + bytes([1 if rtcp else 0]) + struct.pack(">H", len(packet)) + packet)
        elif rtcp:
            self.server.rtcp.sendto(packet, (self.client[0], self.client[2]))
        else:
            self.sent_udp = getattr(self, "sent_udp", 0) + 1
            every = self.server.args.withhold_every
            if every and self.sent_udp % every == 0:
                return
            self.server.rtp.sendto(packet, (self.client[0], self.client[1]))

    def stream(self):
        # one slice a picture: the marker goes on each slice
        sequence, timestamp, sent, pictures, bye = 1000, 0, 0, 0, False
        while not self.stopped.is_set():
            for unit in self.server.units:
                if self.stopped.is_set():
                    return
                slice_unit = unit[0] & 0x1F in (1, 5)
                for payload, marker in self.packetise(unit, slice_unit):
                    header = struct.pack(">BBHII", 0x80, (0x80 if marker else 0) | PT,
                                         sequence & 0xFFFF, timestamp, SSRC)
                    self.send_rtp(header + payload)
                    sequence += 1
                    sent += 1
                if not slice_unit:
                    continue
                timestamp += 3600  # 25 pictures a second
                pictures += 1
                if pictures % 10 == 0:
                    self.sender_report(timestamp, sent)
                if self.server.args.bye_after_report and self.server.reported.is_set() \
                        and not bye:
                    bye = True
                    self.send_rtp(struct.pack(">BBHI", 0x81, 203, 1, SSRC), rtcp=True)
                time.sleep(0.02)

    def sender_report(self, timestamp, sent):
        now = time.time() + 2208988800
        seconds = int(now)
        fraction = int((now - seconds) * (1 << 32))
        packet = struct.pack(">BBHIIIIII", 0x80, 200, 6, SSRC, seconds, fraction, timestamp,
                             sent, 0)
        self.send_rtp(packet, rtcp=True)

    @staticmethod
    def packetise(unit, last):
        if len(unit) <= 1200:
            return [(unit, last)]
        header, body = unit[0], unit[1:]
        pieces = [body[i:i + 1000] for i in range(0, len(body), 1000)]
        out = []
        for i, piece in enumerate(pieces):
            fu = (header & 0x1F) | (0x80 if i == 0 else 0) | (0x40 if i + 1 == len(pieces) else 0)
            out.append((bytes([(header & 0xE0) | 28, fu]) + piece, last and i + 1 == len(pieces)))
        return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--clip", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--auth", default="none")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--split", action="store_true")
    parser.add_argument("--bye-after-report", action="store_true")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--ignore-teardown", action="store_true")
    parser.add_argument("--withhold-every", type=int, default=0)
    args = parser.parse_args()
    server = Server(args)
    print("rtsp responder ready", flush=True)
    server.serve()


main()
