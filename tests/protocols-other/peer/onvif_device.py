"""A fake ONVIF device for the tests. It dispatches on the operation's
namespace and local name: the device service answers GetNetworkInterfaces,
GetDeviceInformation, GetCapabilities and GetSystemDateAndTime, the media
service GetProfiles; every other operation gets the empty response of its
name in the request's namespace. With --user and --password it answers 401
to a request without that HTTP Basic account. It records one line per
request: the path, the operation's namespace and local name, the content
type and the body, then a tab and the Authorization value ("-" for none).

Usage: onvif_device.py PORT RECORD [--user U --password P] [--model TEXT]
  [--manufacturer TEXT] [--firmware TEXT] [--serial TEXT] [--dhcp]
  [--service-host HOST] [--no-ptz] [--no-profiles] [--month N]
  [--utc full|no-date|no-time]"""
import argparse
import base64
import threading
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SOAP = "http://www.w3.org/2003/05/soap-envelope"
DEVICE = "http://www.onvif.org/ver10/device/wsdl"
MEDIA = "http://www.onvif.org/ver10/media/wsdl"
SCHEMA = "http://www.onvif.org/ver10/schema"


def interfaces(args):
    if args.dhcp:
        config = ("<tt:FromDHCP><tt:Address>192.168.7.99</tt:Address>"
                  "<tt:PrefixLength>24</tt:PrefixLength></tt:FromDHCP>"
                  "<tt:DHCP>true</tt:DHCP>")
    else:
        config = ("<tt:Manual><tt:Address>192.168.7.20</tt:Address>"
                  "<tt:PrefixLength>24</tt:PrefixLength></tt:Manual>"
                  "<tt:DHCP>false</tt:DHCP>")
    return ('<tds:NetworkInterfaces token="eth0"><tt:Enabled>true</tt:Enabled>'
            "<tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>00:1A:2B:3C:4D:5E"
            "</tt:HwAddress><tt:MTU>1500</tt:MTU></tt:Info><tt:IPv4>"
            "<tt:Enabled>true</tt:Enabled><tt:Config>%s</tt:Config></tt:IPv4>"
            '</tds:NetworkInterfaces><tds:NetworkInterfaces token="eth1">'
            "<tt:Enabled>false</tt:Enabled><tt:Info><tt:HwAddress>"
            "00:1A:2B:3C:4D:5F</tt:HwAddress></tt:Info></tds:NetworkInterfaces>"
            % config)


def information(args):
    return ("<tds:Manufacturer>%s</tds:Manufacturer><tds:Model>%s</tds:Model>"
            "<tds:FirmwareVersion>%s</tds:FirmwareVersion>"
            "<tds:SerialNumber>%s</tds:SerialNumber>"
            "<tds:HardwareId>1A2B</tds:HardwareId>"
            % (args.manufacturer, args.model, args.firmware, args.serial))


def capabilities(args):
    base = "http://%s:%d/onvif/" % (args.service_host, args.port)
    ptz = ("<tt:PTZ><tt:XAddr>%sptz_service</tt:XAddr></tt:PTZ>" % base
           if not args.no_ptz else "")
    return ("<tds:Capabilities><tt:Device><tt:XAddr>%sdevice_service</tt:XAddr>"
            "</tt:Device><tt:Media><tt:XAddr>%smedia_service</tt:XAddr>"
            "</tt:Media>%s</tds:Capabilities>" % (base, base, ptz))


def date_and_time(args):
    time = ("<tt:Time><tt:Hour>23</tt:Hour><tt:Minute>59</tt:Minute>"
            "<tt:Second>58</tt:Second></tt:Time>")
    date = ("<tt:Date><tt:Year>2026</tt:Year><tt:Month>%d</tt:Month>"
            "<tt:Day>31</tt:Day></tt:Date>" % args.month)
    utc = {"full": time + date, "no-date": time, "no-time": date}[args.utc]
    return ("<tds:SystemDateAndTime><tt:DateTimeType>NTP</tt:DateTimeType>"
            "<tt:DaylightSavings>false</tt:DaylightSavings><tt:UTCDateTime>"
            "%s</tt:UTCDateTime></tds:SystemDateAndTime>" % utc)


def profiles(args):
    if args.no_profiles:
        return ""
    return ('<trt:Profiles token="main_stream" fixed="true"><tt:Name>Main</tt:Name>'
            '</trt:Profiles><trt:Profiles token="sub_stream"><tt:Name>Sub</tt:Name>'
            "</trt:Profiles>")


ANSWERS = {
    (DEVICE, "GetNetworkInterfaces"): interfaces,
    (DEVICE, "GetDeviceInformation"): information,
    (DEVICE, "GetCapabilities"): capabilities,
    (DEVICE, "GetSystemDateAndTime"): date_and_time,
    (MEDIA, "GetProfiles"): profiles,
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, code, reply, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def do_POST(self):
        args = self.server.args
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        envelope = ET.fromstring(body)
        operation = envelope.find("{%s}Body" % SOAP)[0]
        ns, name = operation.tag[1:].split("}")
        authorization = self.headers.get("Authorization")
        with self.server.lock, open(args.record, "a") as out:
            out.write("%s %s %s %s %s\t%s\n" % (self.path, ns, name,
                                                self.headers.get("Content-Type"),
                                                body.decode("utf-8"),
                                                authorization or "-"))
        if args.user is not None:
            account = "%s:%s" % (args.user, args.password)
            expected = "Basic " + base64.b64encode(account.encode()).decode()
            if authorization != expected:
                self.send(401, b"", [("WWW-Authenticate", 'Basic realm="onvif"')])
                return
        answer = ANSWERS.get((ns, name))
        content = answer(args) if answer else ""
        reply = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                 '<env:Envelope xmlns:env="%s" xmlns:tds="%s" xmlns:trt="%s" '
                 'xmlns:tt="%s"><env:Body><r:%sResponse xmlns:r="%s">%s'
                 "</r:%sResponse></env:Body></env:Envelope>\n"
                 % (SOAP, DEVICE, MEDIA, SCHEMA, name, ns, content, name)
                 ).encode("utf-8")
        self.send(200, reply)


parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("record")
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--model", default="Quillarbor RT418 II")
parser.add_argument("--manufacturer", default="KVX")
parser.add_argument("--firmware", default="1.2.3 2026/05/06 07:08:09")
parser.add_argument("--serial", default="RT4-000731")
parser.add_argument("--dhcp", action="store_true")
parser.add_argument("--service-host", default="127.0.0.1")
parser.add_argument("--no-ptz", action="store_true")
parser.add_argument("--no-profiles", action="store_true")
parser.add_argument("--month", type=int, default=12)
parser.add_argument("--utc", choices=["full", "no-date", "no-time"], default="full")
arguments = parser.parse_args()
# One thread per connection: a learn's link and a camera's may both be open.
server = ThreadingHTTPServer(("127.0.0.1", arguments.port), Handler)
server.args = arguments
server.lock = threading.Lock()
server.serve_forever()
