#pragma once
// The live video of the maker's devices: the RTSP URL of a stream, the
// receive buffer its bit rate needs, and the creation of the source through
// the interface that the video pipeline implements and installs.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Address.h"
#include "core/FrameRate.h"
#include "core/Status.h"

// Where a live source connects and as whom. The source's URL is made of
// host, port and path alone; user and password (or the digest the device's
// user store keeps) only answer the server's authentication, so no URL a
// source holds or logs carries a secret. The password is wiped on
// destruction.
struct NLX_LiveVideoTarget {
    NLX_LiveVideoTarget() = default;
    NLX_LiveVideoTarget(const NLX_LiveVideoTarget&) = default;
    NLX_LiveVideoTarget& operator=(const NLX_LiveVideoTarget&) = default;
    ~NLX_LiveVideoTarget();
    std::wstring host;  // dotted IPv4 text
    int32_t port = 554;
    std::wstring path;  // from the first "/"
    std::wstring user;  // empty: no authentication
    std::wstring password;
    // The device link's local bind address (its interface index included);
    // not set: any.
    NLX_Address localAddress;
};

// What the camera asks of the video pipeline's RTSP source.
class NLX_LiveVideoSource {
  public:
    virtual ~NLX_LiveVideoSource() = default;
    virtual NLX_Status Start(const NLX_LiveVideoTarget& target, uint32_t receiveBufferBytes,
                             uint32_t connectTimeoutSeconds, bool streamOverTcp,
                             int32_t option) = 0;
};

// Installed by the video pipeline at start-up; null removes it.
class NLX_LiveVideoSourceFactory {
  public:
    virtual ~NLX_LiveVideoSourceFactory() = default;
    // Null when memory runs out.
    virtual std::unique_ptr<NLX_LiveVideoSource> CreateRtspSource() = 0;
};
void NLX_SetLiveVideoSourceFactory(NLX_LiveVideoSourceFactory* factory);
NLX_LiveVideoSourceFactory* NLX_GetLiveVideoSourceFactory();

// The RTSP port of a device without device properties.
inline constexpr int32_t NLX_RTSP_PORT_NO_PROPERTIES = 8554;

// "rtsp://" [user[":" password] "@"] host [":" port unless 554] "/qzVideo"
// [index unless 0] ["Unicast"]. User and password are percent-encoded, so
// ":", "@" and "/" in them cannot change where the URL leads.
void NLX_BuildQuillarborRtspUrl(const std::wstring& host, const std::wstring& user,
                                const std::wstring* password, int32_t rtspPort, int32_t streamIndex,
                                bool unicast, std::wstring& url);
// The path part of that URL: "/qzVideo" [index unless 0] ["Unicast"].
std::wstring NLX_QuillarborRtspPath(int32_t streamIndex, bool unicast);

// 20 frames of the stream's bit rate at F = 30 n / m frames a second (at
// least 1), within 65,536 .. 2,097,152 bytes.
uint32_t NLX_RtspReceiveBufferSize(int32_t bitRateKbits, const NLX_FrameRate& frameRate);

// (response time-out + 500) / 1000 + 5 seconds.
uint32_t NLX_RtspConnectTimeoutSeconds(uint32_t responseTimeoutMs);

struct NLX_VideoSourceRequest {
    int32_t streamIndex = 0;
    bool unicast = false;
    // Filled in: the URL without the password.
    std::wstring url;
};

// What the camera gathers for its live source.
struct NLX_QuillarborVideoSourceSettings {
    std::wstring host;  // dotted IPv4 text
    int32_t rtspPort = NLX_RTSP_PORT_NO_PROPERTIES;
    // The stream of the request's index, when the video group has one.
    bool hasStream = false;
    int32_t bitRateKbits = 0;
    NLX_FrameRate frameRate{1, 1};
    std::wstring user;
    std::wstring password;
    uint32_t responseTimeoutMs = 0;
    bool streamOverTcp = false;
    NLX_Address localAddress;
};

// 101 when no source can be created (no factory installed included); the
// source's start status otherwise. The source gets the target apart; the
// request's URL names the user but never the password.
NLX_Status NLX_CreateQuillarborVideoSource(const NLX_QuillarborVideoSourceSettings& settings,
                                           NLX_VideoSourceRequest& request,
                                           std::unique_ptr<NLX_LiveVideoSource>& source);
