/*
 * Builds the RTSP address of a device's stream, sizes the receive buffer and the connect time-out,
 * and starts a live source through the installed factory. NLX_CreateQuillarborVideoSource ties
 * these together: it computes both sizes, asks the factory for a source, writes a URL without the
 * password into the request and gives host, port, path and login to Start in a separate target.
 * The factory pointer is the only shared state and must be set first, or creation fails with
 * NLX_STATUS_MALLOC_FAILED. The caller receives a source only after Start has returned OK.
 */
#include "camera/CameraQuillarborVideo.h"

#include <algorithm>
#include <atomic>

#include "comms/Url.h"
#include "comms/User.h"
#include "core/Format.h"
#include "core/SourceFile.h"

namespace {

// Not owned: nothing here deletes the factory. The atomic protects the pointer alone, so a factory
// must stay alive while a creation that loaded it is still running.
std::atomic<NLX_LiveVideoSourceFactory*> g_factory{nullptr};

std::wstring UserInfo(const std::wstring& text) {
    std::wstring escaped = text;
    NLX_UrlEscape(escaped, NLX_URL_ESCAPE_USERINFO);
    return escaped;
}

}  // namespace

NLX_LiveVideoTarget::~NLX_LiveVideoTarget() {
    NLX_SecureClearString(password);
}

void NLX_SetLiveVideoSourceFactory(NLX_LiveVideoSourceFactory* factory) {
    g_factory.store(factory);
}

NLX_LiveVideoSourceFactory* NLX_GetLiveVideoSourceFactory() {
    return g_factory.load();
}

void NLX_BuildQuillarborRtspUrl(const std::wstring& host, const std::wstring& user,
                                const std::wstring* password, int32_t rtspPort, int32_t streamIndex,
                                bool unicast, std::wstring& url) {
    url = L"rtsp://";
    // A null password leaves out the colon, an empty one keeps it: user "a" gives "a@" or "a:@". A
    // password without a user still produces a login part.
    if (!user.empty() || (password != nullptr && !password->empty())) {
        url += UserInfo(user);
        if (password != nullptr) {
            std::wstring escaped = UserInfo(*password);
            url += L":" + escaped;
            // The escaped text is a second readable copy of the password, so it is wiped once
            // appended. A url built with a password still contains it, and clearing that is up to
            // the caller.
            NLX_SecureClearString(escaped);
        }
        url += L"@";
    }
    url += host;
    if (rtspPort != 554)
        url += NLX_Format(L":%d", rtspPort);
    url += NLX_QuillarborRtspPath(streamIndex, unicast);
}

std::wstring NLX_QuillarborRtspPath(int32_t streamIndex, bool unicast) {
    std::wstring path = L"/qzVideo";
    if (streamIndex != 0)
        path += NLX_Format(L"%d", streamIndex);
    if (unicast)
        path += L"Unicast";
    return path;
}

uint32_t NLX_RtspReceiveBufferSize(int32_t bitRateKbits, const NLX_FrameRate& frameRate) {
    const int64_t n = frameRate.GetNumerator();
    const int64_t m = frameRate.GetDenominator();
    // Whole frames per second: 1/1 gives 30, 1/2 gives 15, and 1/60 gives 0, which is raised to 1
    // so that the next division has no zero divisor. A zero denominator counts as 1 frame.
    const int64_t frames = std::max<int64_t>(m == 0 ? 1 : 30 * n / m, 1);
    // 4000 kbit/s at 30 frames is 500,000 bytes a second, 16,666 a frame and 333,320 for 20
    // frames. A bit rate of 0 ends at the lower limit of 65,536.
    const int64_t size = int64_t{bitRateKbits} * 1000 / 8 / frames * 20;
    return static_cast<uint32_t>(std::clamp<int64_t>(size, 65536, 2097152));
}

uint32_t NLX_RtspConnectTimeoutSeconds(uint32_t responseTimeoutMs) {
    // Rounds to the nearest second before adding 5: 1499 ms gives 6, 1500 ms gives 7. The 64-bit
    // sum keeps the + 500 from wrapping for time-outs near the 32-bit maximum.
    return static_cast<uint32_t>((uint64_t{responseTimeoutMs} + 500) / 1000 + 5);
}

NLX_Status NLX_CreateQuillarborVideoSource(const NLX_QuillarborVideoSourceSettings& settings,
                                           NLX_VideoSourceRequest& request,
                                           std::unique_ptr<NLX_LiveVideoSource>& source) {
    source.reset();
    const uint32_t bufferSize =
        settings.hasStream ? NLX_RtspReceiveBufferSize(settings.bitRateKbits, settings.frameRate)
                           : 0;
    const uint32_t timeout = NLX_RtspConnectTimeoutSeconds(settings.responseTimeoutMs);

    NLX_LiveVideoSourceFactory* factory = NLX_GetLiveVideoSourceFactory();
    std::unique_ptr<NLX_LiveVideoSource> created = factory ? factory->CreateRtspSource() : nullptr;
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);

    NLX_BuildQuillarborRtspUrl(settings.host, settings.user, nullptr, settings.rtspPort,
                               request.streamIndex, request.unicast, request.url);
    NLX_LiveVideoTarget target;
    target.host = settings.host;
    target.port = settings.rtspPort;
    target.path = NLX_QuillarborRtspPath(request.streamIndex, request.unicast);
    target.localAddress = settings.localAddress;
    // a user logs in with the password, also an empty one; no user, no login
    target.user = settings.user;
    if (!settings.user.empty())
        target.password = settings.password;
    const NLX_Status status =
        created->Start(target, bufferSize, timeout, settings.streamOverTcp, 1);
    // On failure the created source is destroyed on return and the caller's pointer stays null,
    // but request.url has already been filled in.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source = std::move(created);
    return NLX_STATUS_OK;
}
