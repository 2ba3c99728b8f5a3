#!/usr/bin/python3
"""gst-rtsp-server on loopback for the RTSP client's peer tests.

Mounts /h264, /h265 and /mjpeg (live test pictures, 320 x 240 at 15 pictures
a second), /mpeg4 when a file is given (MPEG-4 Part 2 from a Matroska file
made by ffmpeg, since the live MPEG-4 encoder breaks in a live pipeline),
/red, /green and /blue (H.264 of one colour); /qzVideo is H.264 under the
path a camera's first stream has, test pictures or the colour given. With a
request log, each SETUP ("SETUP <path> <transport>") and each TEARDOWN
("TEARDOWN <path>") is a line of the file as it comes.

    gst_rtsp_server.py --port P [--mpeg4-file clip.mkv]
        [--auth none|basic|digest] [--user U --password P]
        [--qz-colour red|green|blue] [--request-log FILE]
"""
import argparse
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

CAPS = "video/x-raw,width=320,height=240,framerate=15/1,format=I420 ! "
LIVE = "videotestsrc is-live=true ! " + CAPS
H264 = ("x264enc tune=zerolatency key-int-max=15 ! video/x-h264,profile=baseline ! "
        "rtph264pay name=pay0 pt=96 config-interval=1")
COLOURS = ("red", "green", "blue")
PIPELINES = {
    "/h264": LIVE + H264,
    # closed groups: every key picture is an IDR, also for a client that
    # joins the shared media late
    "/h265": LIVE + "x265enc tune=zerolatency key-int-max=15 option-string=open-gop=0 ! "
                    "rtph265pay name=pay0 pt=96 config-interval=1",
    # RTP/JPEG takes 4:2:0 or 4:2:2 only
    "/mjpeg": LIVE + "jpegenc ! rtpjpegpay name=pay0 pt=26",
}


def Solid(colour):
    return "videotestsrc is-live=true pattern=%s ! %s%s" % (colour, CAPS, H264)


def LogRequests(server, path):
    log = open(path, "a", buffering=1)

    def Line(text):
        log.write(text + "\n")

    def OnSetup(client, context):
        _, transport = context.request.get_header(GstRtsp.RTSPHeaderField.TRANSPORT, 0)
        Line("SETUP %s %s" % (context.uri.abspath, transport))
        return GstRtsp.RTSPStatusCode.OK  # the request goes on

    def OnTeardown(client, context):
        Line("TEARDOWN %s" % context.uri.abspath)
        return GstRtsp.RTSPStatusCode.OK

    def OnClient(server, client):
        client.connect("pre-setup-request", OnSetup)
        client.connect("pre-teardown-request", OnTeardown)

    server.connect("client-connected", OnClient)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", required=True)
    parser.add_argument("--mpeg4-file", default="")
    parser.add_argument("--qz-colour", default="", choices=("",) + COLOURS)
    parser.add_argument("--request-log", default="")
    parser.add_argument("--auth", default="none", choices=["none", "basic", "digest"])
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.address)
    server.set_service(str(args.port))
    mounts = server.get_mount_points()
    pipelines = dict(PIPELINES)
    for colour in COLOURS:
        pipelines["/" + colour] = Solid(colour)
    pipelines["/qzVideo"] = Solid(args.qz_colour) if args.qz_colour else PIPELINES["/h264"]
    if args.mpeg4_file:
        pipelines["/mpeg4"] = ("filesrc location=%s ! matroskademux ! "
                               "rtpmp4vpay name=pay0 pt=96 config-interval=1" % args.mpeg4_file)
    for path, pipeline in pipelines.items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( " + pipeline + " )")
        factory.set_shared(True)
        if args.auth != "none":
            permissions = GstRtspServer.RTSPPermissions()
            permissions.add_permission_for_role("user", "media.factory.access", True)
            permissions.add_permission_for_role("user", "media.factory.construct", True)
            factory.set_permissions(permissions)
        mounts.add_factory(path, factory)

    if args.auth != "none":
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        if args.auth == "basic":
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
        else:
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
            auth.add_digest(args.user, args.password, token)
        server.set_auth(auth)

    if args.request_log:
        LogRequests(server, args.request_log)

    if server.attach(None) == 0:
        print("cannot attach the server", file=sys.stderr)
        return 1
    print("rtsp server ready", flush=True)
    GLib.MainLoop().run()
    return 0


sys.exit(main())
