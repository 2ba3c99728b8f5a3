#!/usr/bin/env python3
"""Gathers the fuzz targets' seed corpora from the tests' own inputs.

For each target it takes the string literals of the tests that feed the same
parser (and whole golden files), keeps those that look like the format, puts
the target's selector byte in front where the target has one, and writes each
as one file named after its digest into fuzz/corpus/<target>/. Run it again
after new tests; inputs already there stay. Names given on the command line
gather only those targets.
"""
import ast
import hashlib
import pathlib
import re
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
LITERAL = re.compile(r'(?:u8|L)?"((?:[^"\\\n]|\\.)*)"')


def literals(path):
    """The string literals of a C++ file, adjacent pieces joined."""
    text = (TOP / path).read_text(errors="replace")
    out = []
    for match in re.finditer(r'((?:(?:u8|L)?"(?:[^"\\\n]|\\.)*"\s*)+)', text):
        pieces = LITERAL.findall(match.group(1))
        joined = "".join(pieces)
        try:
            value = ast.literal_eval('"' + joined + '"')
        except (SyntaxError, ValueError):
            continue
        out.append(value.encode("utf-8", errors="replace"))
    return out


def files(pattern):
    return [p.read_bytes() for p in sorted(TOP.glob(pattern))]


def looks(regex):
    compiled = re.compile(regex)
    return lambda data: compiled.search(data) is not None


# A WS-Discovery probe as a camera's discovery sends it.
PROBE = (b'<?xml version="1.0" encoding="UTF-8"?>'
         b'<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"'
         b' xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"'
         b' xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery">'
         b'<s:Header><a:Action s:mustUnderstand="1">'
         b'http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>'
         b'<a:MessageID>urn:uuid:0a6dc791-2be6-4991-9af1-454778a1917a</a:MessageID>'
         b'<a:To s:mustUnderstand="1">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>'
         b'<d:AppSequence InstanceId="7" MessageNumber="3"/></s:Header>'
         b'<s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types>'
         b'<d:Scopes>onvif://www.onvif.org/type/video_encoder</d:Scopes></d:Probe></s:Body>'
         b'</s:Envelope>')

def frames(path, header=b""):
    """The byte frames a test writes as hexadecimal texts ("3C 4B 56") or
    lists ({0x90, 0x50}); a text that starts with a space follows the
    header its test puts in front."""
    text = (TOP / path).read_text(errors="replace")
    out = []
    for match in re.finditer(r'"( ?[0-9A-F]{2}(?: [0-9A-F]{2})+)"', text):
        data = bytes.fromhex(match.group(1))
        out.append(header + data if match.group(1).startswith(" ") else data)
    byte = r"(?:0x[0-9A-Fa-f]{1,2}|[0-9]{1,3})"
    for match in re.finditer(r"\{\s*(" + byte + r"(?:\s*,\s*" + byte + r"){2,})\s*\}", text):
        values = [int(v, 16 if v.startswith("0x") else 10)
                  for v in re.split(r"\s*,\s*", match.group(1))]
        if all(v < 256 for v in values):
            out.append(bytes(values))
    return out


def can_frames(path):
    """The CAN bridge's frames of a test: its whole hexadecimal texts, and the
    frames it writes as CanFrame("...") (the length and header go in front)."""
    out = frames(path)
    text = (TOP / path).read_text(errors="replace")
    for match in re.finditer(r'CanFrame\("([0-9A-F]{2}(?: [0-9A-F]{2})*) ?"', text):
        rest = bytes.fromhex(match.group(1))
        n = 7 + len(rest)
        out.append(b"<KVX>" + bytes([n >> 8, n & 0xFF]) + rest)
    return out


def pelco_requests():
    """Pelco D and Pelco P requests to the first cameras and to all: a stop,
    pans, a preset, the extended query and a configuration command, alone
    and two in a row."""
    out = []
    for address in (0, 1, 254, 255):
        for c1, c2, d1, d2 in ((0, 0, 0, 0), (0, 4, 0x20, 0), (0, 7, 0, 3), (0, 0x45, 0, 0),
                               (0, 0x0F, 0, 1), (0x88, 0, 0, 0)):
            d = bytes([0xFF, address, c1, c2, d1, d2, (address + c1 + c2 + d1 + d2) & 0xFF])
            p = bytes([0xA0, address, c1, c2, d1, d2, 0xAF])
            p += bytes([p[0] ^ p[1] ^ p[2] ^ p[3] ^ p[4] ^ p[5] ^ p[6]])
            out += [d, p, d + d, p + p]
    return out


def saved_devices():
    """The root contents of the saved-device tests in the document of the
    internal format, the device element filled in, and the stored element of
    each product line."""
    head = (b"<?KVX internal XML format version 1.0?>\r\n<kvx>\r\n"
            b"<softwareversion>3.10.0.r</softwareversion>\r\n")
    out = []
    for line in (b"quillarbor", b"quillarborii"):
        device = b"<device><" + line + b"><camera></camera></" + line + b"></device>"
        for root in literals("tests/camera/ConfigSavedDevice_test.cpp"):
            if root.startswith(b"<kvxconfiguration"):
                out.append(head + root.replace(b"%D", device) + b"\r\n</kvx>\r\n")
        out.append(b"<kvx><" + line + b"><camera></camera></" + line + b"></kvx>")
    return out


def device_lists():
    """The device entries of the device-list tests, each in a document of the
    internal format, and an empty list."""
    head = (b"<?KVX internal XML format version 1.0?>\r\n<kvx>\r\n"
            b"<softwareversion>3.10.0.r</softwareversion>\r\n<vostrane><devicelist>")
    tail = b"</devicelist></vostrane>\r\n</kvx>\r\n"
    entries = [b""] + [b"<device>" + text + b"</device>"
                       for text in literals("tests/manager/Config_test.cpp")
                       if text.startswith(b"<")]
    return [head + entry + tail for entry in entries]


def configfile_selectors(data):
    """The kind and family byte of fuzz/configfile.cpp."""
    if b"<kvxconfiguration" not in data:
        return [b"\x05", b"\x85"]
    return [bytes([kind]) for kind in range(5)] + [b"\x80"]


def rtp_streams():
    """Short streams of each payload format: whole units, fragments and
    aggregates, each packet after its two-byte length (fuzz/rtp.cpp)."""
    import struct

    def packet(sequence, marker, payload):
        return struct.pack(">BBHII", 0x80, (0x80 if marker else 0) | 96, sequence, 3000,
                           0x12345678) + payload

    def stream(selector, payloads):
        out = bytes([selector])
        for sequence, (marker, payload) in enumerate(payloads):
            data = packet(sequence, marker, payload)
            out += struct.pack(">H", len(data)) + data
        return out

    h264 = [[(True, b"\x65\x88\x80\x10")],
            [(False, b"\x7c\x85\x01\x02"), (False, b"\x7c\x05\x03"), (True, b"\x7c\x45\x04")],
            [(True, b"\x78\x00\x02\x67\x42\x00\x02\x68\xce")]]
    h265 = [[(True, b"\x26\x01\xaf\x00")],
            [(False, b"\x62\x01\x93\x01"), (True, b"\x62\x01\x53\x02")],
            [(True, b"\x60\x01\x00\x03\x40\x01\x0c\x00\x02\x42\x01")]]
    mpeg4 = [[(False, b"\x00\x00\x01\xb6\x10"), (True, b"\x20\x30")]]
    return ([stream(0x30, s) for s in h264] + [stream(0x31, s) for s in h265] +
            [stream(0x32, s) for s in mpeg4])


def rtsp_connections():
    """Replies of the client's tests, and a reply between interleaved RTP
    and RTCP frames (fuzz/rtsp.cpp takes a piece size in front)."""
    replies = [data for data in literals("tests/rtsp/RtspClient_test.cpp")
               if data.startswith(b"RTSP/")]
    frames = b"$\x00\x00\x0c" + bytes(range(12)) + b"$\x01\x00\x04\x81\xc9\x00\x00"
    return replies + [frames + b"RTSP/1.0 200 OK\r\nCSeq: 5\r\nSession: 12345678\r\n\r\n" +
                      frames]


def rtcp_packets():
    """A sender report, a BYE and a receiver report with its SDES, alone and
    compound."""
    import struct
    sender = struct.pack(">BBHIIIIII", 0x80, 200, 6, 0x12345678, 0xE1000000, 0x80000000, 90000,
                         10, 1000)
    bye = struct.pack(">BBHII", 0x82, 203, 2, 0x12345678, 0x9ABCDEF0)
    receiver = struct.pack(">BBHIIIIIII", 0x81, 201, 7, 1, 0x12345678, 0, 100, 5, 0, 0)
    sdes = struct.pack(">BBHIBB", 0x81, 202, 2, 1, 1, 2) + b"ab\x00\x00"
    return [sender, bye, receiver + sdes, sender + sdes + bye]


def jpeg_streams():
    """JPEG pictures in one packet and in two fragments, with scaled tables,
    in-band tables and restart markers, each packet after its two-byte
    length (fuzz/jpeg.cpp)."""
    import struct

    def payload(offset, kind, q, rest):
        return struct.pack(">I", offset)[0:4] + bytes([kind, q, 4, 3]) + rest

    def stream(payloads):
        out = b"\x40"
        for sequence, (marker, data) in enumerate(payloads):
            packet = struct.pack(">BBHII", 0x80, (0x80 if marker else 0) | 26, sequence, 3000,
                                 0x12345678) + data
            out += struct.pack(">H", len(packet)) + packet
        return out

    scan = b"\x12\x34\x56\xff\xd9"
    tables = b"\x00\x00\x00\x80" + bytes(range(1, 129))
    return [stream([(True, payload(0, 0, 50, scan))]),
            stream([(True, payload(0, 1, 255, tables + scan))]),
            stream([(True, payload(0, 65, 80, b"\x00\x10\xff\xff" + scan))]),
            stream([(False, payload(0, 0, 50, b"\x12\x34")), (True, payload(2, 0, 50, b"\x56"))])]


def wsnotification_selectors(data):
    """The root byte of fuzz/wsnotification.cpp."""
    return [b"\x01"] if data.startswith(b"<n:Filter") else [b"\x00"]


def pem_objects():
    """An EC key and a certificate of it made by openssl, in PEM and DER, each
    after the byte of fuzz/pem.cpp that picks it."""
    import subprocess
    import tempfile
    out = []
    with tempfile.TemporaryDirectory() as folder:
        def run(*args):
            subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
        run("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "key.pem")
        run("pkey", "-in", "key.pem", "-outform", "DER", "-out", "key.der")
        run("req", "-new", "-x509", "-key", "key.pem", "-subj", "/CN=camera", "-days", "30",
            "-out", "cert.pem")
        run("x509", "-in", "cert.pem", "-outform", "DER", "-out", "cert.der")
        for name, selector in (("cert.pem", 0), ("key.pem", 1), ("cert.der", 2), ("key.der", 3)):
            out.append(bytes([selector]) + (pathlib.Path(folder) / name).read_bytes())
    return out


def requests(*ids):
    """The request prefix of fuzz/MessageFuzz.h: the identifier, no arguments."""
    return [bytes([i & 0xFF, i >> 8 & 0xFF, 0]) for i in ids]


def ber(tag, contents):
    """One BER element with a short, 0x81 or 0x82 length."""
    n = len(contents)
    if n < 128:
        length = bytes([n])
    elif n < 256:
        length = bytes([0x81, n])
    else:
        length = bytes([0x82, n >> 8, n & 0xFF])
    return bytes([tag]) + length + contents


def ber_int(value):
    return ber(0x02, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def ntcip_name(tail, index):
    """1.3.6.1.4.1.1206.4.2.<tail>.<index> as an OBJECT IDENTIFIER."""
    arcs = [1, 3, 6, 1, 4, 1, 1206, 4, 2] + [int(a) for a in tail.split(".")] + [index]
    out = bytearray([arcs[0] * 40 + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.insert(0, 0x80 | (arc & 0x7F))
            arc >>= 7
        out += bytes(chunk)
    return ber(0x06, bytes(out))


def snmp(pdu, bindings, request_id=48, community=b"tarvok", error=(0, 0)):
    """An SNMPv1 message with (name, value) bindings."""
    listed = b"".join(ber(0x30, name + value) for name, value in bindings)
    body = ber_int(request_id) + ber_int(error[0]) + ber_int(error[1]) + ber(0x30, listed)
    return ber(0x30, ber_int(0) + ber(0x04, community) + ber(pdu, body))


def hdlc(payload, station=1):
    """The message in an HDLC frame to a one-byte station: control 0x13,
    protocol 0xC1, CRC-16/X-25 low byte first, 0x7E and 0x7D stuffed."""
    body = bytes([station * 4 + 1, 0x13, 0xC1]) + payload
    crc = 0xFFFF
    for byte in body:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    crc ^= 0xFFFF
    body += bytes([crc & 0xFF, crc >> 8])
    stuffed = b"".join(bytes([0x7D, b ^ 0x20]) if b in (0x7D, 0x7E) else bytes([b]) for b in body)
    return b"\x7e" + stuffed + b"\x7e"


def ntcip_messages():
    """Get and Set requests and GetResponses with the bindings of the
    tests (zoom, pan, presets), a noSuchName answer and a GetNext."""
    null = b"\x05\x00"
    names = [ntcip_name("7.1.8", 0), ntcip_name("7.1.4", 1), ntcip_name("7.2.1", 3)]
    return [
        snmp(0xA2, [(names[0], ber_int(1200))]),
        snmp(0xA2, [(names[1], ber_int(-3)), (names[2], ber(0x04, b"Gate"))]),
        snmp(0xA2, [(names[0], null)], error=(2, 1)),
        snmp(0xA0, [(names[0], null), (names[1], null)], request_id=7),
        snmp(0xA1, [(names[2], null)], request_id=9),
        snmp(0xA3, [(names[1], ber_int(250))], request_id=11),
    ]


def ntcip_replies():
    """The replies over IP (selector 0) and in HDLC frames (selector 1),
    each after the request prefix of a range, a power and a preset read."""
    out = []
    for message in ntcip_messages():
        for prefix in requests(39, 64, 174):
            out.append(b"\x00" + prefix + message)
            out.append(b"\x01" + prefix + hdlc(message))
    return out


def ntcip_requests():
    """Requests as a datagram (selector 0) and as HDLC frames read in pieces
    of one and of eight bytes (selectors 1 and 15), also to every station."""
    out = []
    for message in ntcip_messages():
        out.append(b"\x00" + message)
        for selector in (b"\x01", b"\x0f"):
            out.append(selector + hdlc(message))
            out.append(selector + hdlc(message, station=63) + hdlc(message))
    return out


def hitachi_lines():
    """The tests' frames on a line, with noise before them, brought in
    pieces of one, three and all bytes."""
    frames_ = [data for data in literals("tests/protocols-other/MessageHitachi454R_test.cpp")
               if re.match(rb"^:[RrWwM][0-9A-Fa-f]{4,8}$", data)]
    line = b"x\x00:" + b"".join(frames_[:6]) + b":Q" + b"".join(frames_[6:12])
    return [bytes([piece]) + data for piece in (0, 2, 255) for data in [line] + frames_[:4]]


def lines(frames_, selectors):
    """Frames as a line brings them: each alone, all in a row with noise
    before them, after the selector bytes of the target."""
    run = b"\x00\x42" + b"".join(frames_)
    return [selector + data for selector in selectors for data in frames_ + [run]]


def cohu_frame(text, address=1):
    """F8, the address, the text, the checksum of address and text."""
    body = bytes([address]) + text
    x = 0
    for byte in body:
        x ^= byte & 0x0F
    return b"\xf8" + body + bytes([0x80 | x])


def cohu_texts(path):
    """The texts a Cohu test puts in frames: Frame("...") and Process("...")."""
    text = (TOP / path).read_text(errors="replace")
    out = []
    for match in re.finditer(r'(?:Frame|Process|DataReply)\("((?:[^"\\\n]|\\.)*)"', text):
        try:
            out.append(ast.literal_eval('"' + match.group(1) + '"').encode("latin-1"))
        except (SyntaxError, ValueError, UnicodeEncodeError):
            continue
    return out


def cohu_replies():
    """The replies of the Cohu tests, with and without their ACK, a lone ACK
    and NAK, each after the request prefix of the reads they answer."""
    texts = (cohu_texts("tests/protocols-cohu-pelco-ntcip/CohuRequests_test.cpp")
             + cohu_texts("tests/protocols-cohu-pelco-ntcip/CohuMessage_test.cpp"))
    replies = [b"\x06", b"\x15"]
    for text in texts:
        replies += [cohu_frame(text), b"\x06" + cohu_frame(text)]
    prefixes = requests(41, 68, 131, 214, 0x5002)
    return [prefix + reply for prefix in prefixes for reply in replies]


def cohu_requests():
    """The requests of the device tests to its address and to all."""
    texts = cohu_texts("tests/protocols-cohu-pelco-ntcip/CohuDevice_test.cpp")
    out = []
    for selector in (b"\x01", b"\x00", b"\x1c"):
        for text in texts:
            out.append(selector + cohu_frame(text))
        out.append(selector + b"".join(cohu_frame(t, a) for t in texts[:8] for a in (1, 255)))
    return out


def javelin_response(code, payload):
    """FF, the length, the code and payload, the checksum that sums to 0."""
    frame = bytes([0xFF, len(payload) + 2, code]) + payload
    return frame + bytes([(0x100 - sum(frame[1:]) % 256) % 256])


def javelin_replies():
    """ACK, NAK and the inquiry, status and plain responses, after the
    prefixes of the status reads, the serial protocol set and the raw
    inquiry and status commands."""
    inquiry = b"Wh" + bytes(4) + b"\x3c" + bytes(8)
    responses = [javelin_response(0x82, inquiry), javelin_response(0x83, b"\x00" * 5 + b"\x48"),
                 javelin_response(0x80, b"\x00" * 3)]
    replies = [b"\x06", b"\x15"] + responses + [b"\x06" + r for r in responses]
    prefixes = requests(84, 100, 174, 225) + [bytes([0x02, 0x64, 2, c, 0, 0, 0]) for c in (1, 3)]
    return [prefix + reply for prefix in prefixes for reply in replies]


def javelin_requests():
    """The device tests' request frames, the "JC2" frame and a camera
    command, as datagrams and streams, with the camera passed through."""
    frames_ = [f for f in frames("tests/protocols-other/MessageJavelin_test.cpp")
               if f[:1] in (b"\xff", b"\xf8")] + [b"\x81\x01\x04"]
    return lines(frames_, [b"\x01", b"\x03", b"\x00", b"\x1e"])


def xmodem(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021 if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc


def fast_frames(sequence=None):
    """The FAST tests' Frame({...}) bodies with their length and CRC filled
    in (the sequence number replaced when given)."""
    text = (TOP / "tests/protocols-other/MessageNvdotFast_test.cpp").read_text(errors="replace")
    out = []
    for match in re.finditer(r"Frame\(\{([0-9A-Fa-fx,\s]+)\}\)", text):
        values = [int(v, 0) for v in re.split(r"\s*,\s*", match.group(1).strip())]
        if len(values) < 8 or any(v > 255 for v in values):
            continue
        frame = bytearray(values)
        if sequence is not None:
            frame[5] = sequence
        n = len(frame) + 2
        frame[6:8] = bytes([n >> 8, n & 0xFF])
        crc = xmodem(frame)
        out.append(bytes(frame) + bytes([crc >> 8, crc & 0xFF]))
    return out


def fast_replies():
    """The replies of the FAST tests numbered as the target's request, after
    the prefixes of the reads they answer."""
    replies = fast_frames(48)
    return [prefix + reply for prefix in requests(37, 49, 73, 84, 166, 174, 192, 194, 226)
            for reply in replies]


def onvif_replies():
    """HTTP answers of an ONVIF device: the status envelopes of the message
    tests for the position reads, their other envelopes for the preset and
    the services, read whole and in reads of 138 bytes (fuzz/onvifreply.cpp)."""
    def http(body):
        return (b"HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                b"Content-Length: %d\r\n\r\n" % len(body)) + body
    texts = literals("tests/protocols-other/MessageOnvif_test.cpp")
    status = [t for t in texts if t.startswith(b"<tt:")]
    envelopes = [t for t in texts if t.startswith(b"<env:Envelope")]
    out = []
    for piece in (0xF8, 0x08):
        for text in status:
            body = (b'<?xml version="1.0" encoding="UTF-8"?>\n<env:Envelope xmlns:env='
                    b'"http://www.w3.org/2003/05/soap-envelope" xmlns:tptz='
                    b'"http://www.onvif.org/ver10/ptz/wsdl" xmlns:tt='
                    b'"http://www.onvif.org/ver10/schema"><env:Body><tptz:GetStatusResponse>'
                    b"<tptz:PTZStatus>" + text + b"</tptz:PTZStatus></tptz:GetStatusResponse>"
                    b"</env:Body></env:Envelope>\n")
            out += [bytes([piece | axis]) + http(body) for axis in (0, 1, 2)]
        for body in envelopes:
            out += [bytes([piece | kind]) + http(body) for kind in (3, 4, 5, 6)]
        out.append(bytes([piece | 6]) + b"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n")
    return out


# An event and a subscription filter as ONVIF devices and clients send them.
WSN = b' xmlns:n="http://docs.oasis-open.org/wsn/b-2" xmlns:tns1="http://www.onvif.org/ver10/topics"'
NOTIFICATIONS = [
    b"<n:Notify" + WSN + b' xmlns:a="http://www.w3.org/2005/08/addressing">'
    b"<n:NotificationMessage><n:SubscriptionReference><a:Address>http://10.0.0.2/events</a:Address>"
    b'</n:SubscriptionReference><n:Topic Dialect="http://www.onvif.org/ver10/tev/topicExpression/'
    b'ConcreteSet">tns1:VideoSource/MotionAlarm</n:Topic><n:Message><tt:Message '
    b'xmlns:tt="http://www.onvif.org/ver10/schema" UtcTime="2026-08-24T10:00:00Z"><tt:Source>'
    b'<tt:SimpleItem Name="Source" Value="vs0"/></tt:Source><tt:Data><tt:SimpleItem Name="State" '
    b'Value="true"/></tt:Data></tt:Message></n:Message></n:NotificationMessage></n:Notify>',
    b"<n:Filter" + WSN + b'><n:TopicExpression Dialect="urn:concrete">tns1:VideoSource/MotionAlarm'
    b'</n:TopicExpression><n:MessageContent Dialect="urn:xpath">boolean(//Data[@Name=\'State\'])'
    b"</n:MessageContent></n:Filter>",
]

# target: (inputs, keep, selector bytes put in front)
TARGETS = {
    "xml": (lambda: literals("tests/xml/XmlReader_test.cpp") + files("tests/deviceprops/fixtures/*.xml"),
            looks(rb"<"), [b"\x00", b"\x03"]),
    "base64": (lambda: literals("tests/core/Checksums_test.cpp") + literals("tests/core/StringConvert_test.cpp"),
               looks(rb"^[A-Za-z0-9+/=]{2,}$"), [b""]),
    "address": (lambda: literals("tests/core/Address_test.cpp"),
                looks(rb"^[\x20-\x7e]{1,80}$"), [b""]),
    "timestamp": (lambda: literals("tests/core/Timestamp_test.cpp"),
                  looks(rb"^[\x20-\x7e]{4,40}$"), None),
    "oid": (lambda: literals("tests/core/ObjectIdentifier_test.cpp"),
            looks(rb"^[0-9.]+$"), [b"\x01"]),
    "http": (lambda: literals("tests/comms/HttpCodec_test.cpp") + literals("tests/comms/MessageHttp_test.cpp"),
             looks(rb"^(HTTP/1\.[01] |GET |POST |PUT |HEAD )"), None),
    "url": (lambda: literals("tests/comms/Url_test.cpp"), looks(rb"^[\x21-\x7e]{3,}$"), [b""]),
    "timezone": (lambda: literals("tests/xml/TimeZone_test.cpp"),
                 looks(rb"^[<A-Za-z][^ ]{2,60}$"), [b"\x00", b"\x01"]),
    "soap": (lambda: literals("tests/soap/SoapDocument_test.cpp") + literals("tests/soap/WsTypes_test.cpp") + [PROBE],
             looks(rb"Envelope"), [b""]),
    "settingsstore": (lambda: literals("tests/core/SettingsStore_test.cpp"), looks(rb"(\[|=)"), [b""]),
    "config": (lambda: files("tests/deviceprops/fixtures/*.xml"), looks(rb"<properties"), [b"\x01"]),
    "bmp": (lambda: bitmaps(), looks(rb"^BM"), [b""]),
    "onvif": (lambda: files("tests/onvif-types/fixtures/*.xml"), looks(rb"<"), None),
    "kvx": (lambda: frames("tests/kvxprotocol/MessageKvx_test.cpp", b"<KVX>\x00\x30"),
            looks(rb"^<KVX>"), requests(16, 37, 0x2003, 0x2004, 0x2007)),
    "kvxframe": (lambda: frames("tests/kvxprotocol/MessageKvx_test.cpp", b"<KVX>\x00\x30"),
                 looks(rb"^<KVX>"), [b""]),
    "pelcod": (lambda: frames("tests/protocols-cohu-pelco-ntcip/PelcoDReplies_test.cpp"),
               looks(rb"^[\xff\xa0]"), requests(16, 37, 49, 128, 145, 0x4004, 0x4005)),
    "visca": (lambda: frames("tests/protocols-other/MessageSonyVisca_test.cpp"),
              looks(rb"^[\x90-\xf0]"), requests(66, 71, 73, 84, 100, 174, 205, 28418, 28419)),
    "serialboot": (lambda: frames("tests/kvxprotocol/MessageTivaSerial_test.cpp")
                   + frames("tests/kvxprotocol/MessageKvxQza_test.cpp"), looks(rb""),
                   [b"\x00" + r for r in requests(0x2404, 0x2405, 0x2407, 0x2409, 229)]
                   + [b"\x01" + r for r in requests(0x8003, 0x8004)]
                   + [b"\x02" + r for r in requests(0x7002)]),
    "kvxcan": (lambda: can_frames("tests/kvxprotocol/MessageKvxCan_test.cpp"),
               looks(rb"^<KVX>"), requests(16, 0x2003, 0x2004, 0x2007, 0x2203, 0x2204, 0x2205,
                                           0x6F03)),
    "configfile": (lambda: saved_devices(), looks(rb"<kvx"), None),
    "vostranedoc": (lambda: device_lists(), looks(rb"<vostrane"), None),
    "displayconfig": (lambda: literals("tests/display/ConfigDisplay_test.cpp"),
                      looks(rb"<view"), None),
    "dockstate": (lambda: literals("tests/uiframework/DockState_test.cpp"),
                  looks(rb"<dockstate"), None),
    "presetfile": (lambda: literals("tests/devtest/PresetPositionFile_test.cpp"),
                   looks(rb"^-?[0-9]"), None),
    "script": (lambda: [data for test in sorted(TOP.glob("tests/script/*_test.cpp"))
                        for data in literals(test.relative_to(TOP))] + files("tests/script/fixtures/*"),
               looks(rb"^[\x09-\x7e]{2,}$"), [b""]),
    "httpauth": (lambda: literals("tests/comms/HttpHeader_test.cpp") + literals("tests/comms/peer/Http_test.cpp"),
                 looks(rb"^(Digest|Basic) "), [b""]),
    "rtp": (lambda: rtp_streams(), looks(rb""), [b""]),
    "rtsp": (lambda: rtsp_connections(), looks(rb""), [b"\xff", b"\x00", b"\x06"]),
    "sdp": (lambda: literals("tests/rtsp/RtspClient_test.cpp"), looks(rb"^v=0"), [b""]),
    "rtcp": (lambda: rtcp_packets(), looks(rb""), [b""]),
    "jpeg": (lambda: jpeg_streams(), looks(rb""), [b""]),
    "nal": (lambda: frames("tests/video-pipeline/NalParser_test.cpp"), looks(rb"^\x00\x00"), [b"\x00", b"\x01"]),
    "wsnotification": (lambda: NOTIFICATIONS, looks(rb"<n:(Notify|Filter)"), None),
    "pem": (lambda: pem_objects(), looks(rb""), [b""]),
    # Pelco D (0xFF) and Pelco P (0xA0) requests, as a datagram and as a
    # stream in pieces of one and of eight bytes (fuzz/responder.cpp).
    "responder": (lambda: pelco_requests(), looks(rb""), [b"\x02", b"\x03", b"\x00", b"\x1d"]),
    "hitachi": (lambda: literals("tests/protocols-other/MessageHitachi454R_test.cpp"),
                looks(rb"^:[RrWwM]"), requests(68, 72, 100, 4097, 4099)),
    "analytics": (lambda: analytics_answers(), looks(rb"HTTP/"), [b""]),
    "wsdiscovery": (lambda: literals("tests/protocols-other/MessageWsDiscovery_test.cpp")
                    + literals("tests/soap/WsTypes_test.cpp") + [PROBE],
                    looks(rb"Envelope"), [b""]),
    "hitachidevice": (lambda: hitachi_lines(), looks(rb""), [b""]),
    "ntcip": (lambda: ntcip_replies(), looks(rb""), [b""]),
    "ntcipdevice": (lambda: ntcip_requests(), looks(rb""), [b""]),
    "bosch": (lambda: lines(frames("tests/protocols-other/MessageBosch_test.cpp"),
                            [b"\x00", b"\x01", b"\x0c", b"\xfe"]), looks(rb""), [b""]),
    "diamond": (lambda: lines(frames("tests/protocols-other/MessageDiamond_test.cpp"),
                              [b"\x00", b"\x01", b"\x0a", b"\xfe"]), looks(rb""), [b""]),
    "fast": (lambda: fast_replies(), looks(rb""), [b""]),
    "fastdevice": (lambda: lines(fast_frames(), [b"\x00", b"\x0e", b"\xfe"]), looks(rb""), [b""]),
    "javelin": (lambda: javelin_replies(), looks(rb""), [b""]),
    "javelindevice": (lambda: javelin_requests(), looks(rb""), [b""]),
    "cohu": (lambda: cohu_replies(), looks(rb""), [b""]),
    "cohudevice": (lambda: cohu_requests(), looks(rb""), [b""]),
    "passthrough": (lambda: lines(frames("tests/protocols-other/MessagePassThrough_test.cpp"),
                                  [b"\x00", b"\x01", b"\x07", b"\x80", b"\x81", b"\x85"]),
                    looks(rb""), [b""]),
    "onvifreply": (lambda: onvif_replies(), looks(rb""), [b""]),
    # Device documents, whole and in pieces of 1, 8 and 36 bytes
    # (fuzz/onvifmask.cpp).
    "onvifmask": (lambda: literals("tests/protocols-other/MessageOnvif_test.cpp")
                  + files("tests/onvif-messages/fixtures/*"),
                  looks(rb"<env:Envelope|<\?xml"), [b"\x00", b"\x01", b"\x05"]),
}


def analytics_answers():
    """The analytics unit's answers with JSON bodies of the tests' shapes, each read for
    the calls that take a document (fuzz/analytics.cpp's first byte), and
    an authorization failure."""
    out = []
    bodies = [b'{"version": "3.1", "tag": "x"}', b'{"sourceUrl": "rtsp://u:p@h/1"}',
              b'{"active": 1, "presets": [{}, {"areas": {"z": 2}}]}', b'{"endpoint": 7}', b"[1, 2]"]
    for body in bodies:
        head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body)
        for selector in (b"\x04", b"\x05", b"\x09", b"\x0a", b"\x1b"):
            out.append(selector + head + body)
    out.append(b"\x04HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n")
    return out


def http_selectors(data):
    """A response, or a request (high bit), read in one piece or in small ones."""
    if data.startswith(b"HTTP/"):
        return [b"\x7f", b"\x00"]
    return [b"\xff", b"\x80"]


def bitmaps():
    """Small BMP files of every bit depth the images read."""
    import struct
    out = []
    for bits in (1, 4, 8, 24, 32):
        width, height = 3, 2
        stride = ((width * bits + 31) // 32) * 4
        palette = b"".join(bytes([i, i, i, 0]) for i in range(1 << bits)) if bits <= 8 else b""
        pixels = bytes((x * 37) & 0xFF for x in range(stride * height))
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835,
                           2835, 0, 0)
        out.append(header + info + palette + pixels)
    return out


def onvif_selectors(data):
    """The two bytes of the type (fuzz/onvif.cpp) that the root names: the
    types in the order of the data files."""
    names = []
    for part in re.findall(r'#include "onvif-types/(\w+\.inc)"',
                           (TOP / "common/onvif-types/TypeFiles.inc").read_text()):
        names += re.findall(r"^NLX_ONVIF_TYPE\((\w+),",
                            (TOP / "common/onvif-types" / part).read_text(), re.M)
    root = re.search(rb"<(?:\w+:)?(\w+)[\s>]", data.split(b"?>", 1)[-1])
    if root is None or root.group(1).decode() not in names:
        return [b"\x00\x00"]
    index = names.index(root.group(1).decode())
    return [bytes([index >> 8, index & 0xFF])]


def timestamp_selectors(data):
    """The format bytes (fuzz/timestamp.cpp) a time text may be in."""
    if data.startswith((b"P", b"-P")):
        return [b"\x08"]
    if b"GMT" in data:
        return [b"\x05"]
    if b"/" in data:
        return [b"\x03"]
    if b"T" in data:
        return [b"\x04"]
    if b":" in data:
        return [b"\x01", b"\x02"]
    return [b"\x00"]


def token_dictionary(target):
    """The XML words and every element name of the token tables, for the
    targets that read the configuration's XML."""
    rows = re.findall(r"NLX_TOKEN_ROW\((\w+),", (TOP / "common/xml/TokenTables.inc").read_text())
    syntax = (TOP / "fuzz/dict/xml.dict").read_text()
    words = "".join(f'"<{name}>"\n"</{name}>"\n' for name in sorted(set(rows)))
    (TOP / "fuzz/dict" / f"{target}.dict").write_text(
        syntax + "# element names of the token tables (gather_seeds.py)\n" + words)


# Targets whose seeds differ on every run.
MADE_FRESH = {"pem"}


def main():
    for target in ("config", "font", "configfile"):
        token_dictionary(target)
    wanted = set(sys.argv[1:])
    for target, (inputs, keep, selectors) in TARGETS.items():
        if wanted and target not in wanted:
            continue
        folder = TOP / "fuzz" / "corpus" / target
        folder.mkdir(parents=True, exist_ok=True)
        if target in MADE_FRESH and any(folder.iterdir()):
            continue  # new keys each time: only for an empty folder
        seen = 0
        for data in inputs():
            if not keep(data):
                continue
            pick = {"timestamp": timestamp_selectors, "onvif": onvif_selectors,
                    "configfile": configfile_selectors,
                    "wsnotification": wsnotification_selectors}.get(
                target, http_selectors)
            for selector in selectors if selectors is not None else pick(data):
                seed = selector + data
                name = hashlib.sha1(seed).hexdigest()[:16]
                (folder / name).write_bytes(seed)
                seen += 1
        print(f"{target}: {seen} seeds")


if __name__ == "__main__":
    main()
