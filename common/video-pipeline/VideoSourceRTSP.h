#pragma once
// The first stage of live video: connects to a device's RTSP server, sets up
// the session's video stream on our own RTSP/RTP client, assembles each
// picture into a frame and delivers it to the decoder. It keeps the session
// alive, watches the stream's packet loss and reconnects by itself when the
// server refuses, closes the session or stops sending; every step is told to
// the user as a status text and to the owner as a state report.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraQuillarborVideo.h"
#include "core/Address.h"
#include "core/Buffer.h"
#include "core/Timestamp.h"
#include "rtsp/RtspClient.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoSource.h"

// The largest frame buffer a truncation may grow to.
inline constexpr uint32_t NLX_RTSP_MAX_FRAME_BUFFER = 16u << 20;

// Picture type of a complete compressed frame: 1 key, 2 other, 0 unknown.
int32_t NLX_DetectPictureType(int32_t sampleType, const uint8_t* data, size_t length);

// The configuration bytes of a subsession's format parameters: start-code
// prefixed parameter sets (H.264, H.265) or the raw VOL header (MPEG-4).
void NLX_RtspConfiguration(int32_t sampleType, const NLX_RtspSubsession& subsession,
                           std::vector<uint8_t>& bytes);

class NLX_VideoSourceRTSP;

// Receives the depacketiser's reads into frames of the source's allocator:
// the NAL units of a picture one after another (each behind a start code),
// up to the packet with the marker bit.
class NLX_MemorySink : public NLX_RtpSink {
  public:
    NLX_MemorySink(NLX_VideoSourceRTSP& source, NLX_RtspSubsession& subsession, int32_t sampleType);
    ~NLX_MemorySink() override;
    NLX_MemorySink(const NLX_MemorySink&) = delete;
    NLX_MemorySink& operator=(const NLX_MemorySink&) = delete;

    // Makes a frame ready to be filled: false when none can be had.
    bool ContinuePlaying();
    void StopPlaying() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }

    uint8_t* GetBuffer(size_t& capacity) override;
    void OnRead(size_t bytes, size_t truncated, int64_t presentationUs, bool marker) override;
    static void OnRtpHeaderExtension(void* client, uint16_t profile, size_t length,
                                     const uint8_t* data);

    // The complete picture, handed over with its reference; null when none.
    NLX_VideoFrame* TakeReadyFrame();
    bool HasReadyFrame() const { return m_ready != nullptr; }
    // Releases both frames.
    void Flush();
    double GetLossPercent() const { return m_lossPercent; }
    // A picture did not fit even the largest buffer.
    bool HasOverflowed() const { return m_overflowed; }

  private:
    void GrowBuffer(size_t truncated);
    void CompletePicture();
    void ReleaseFilling();
    void UpdateStatistics();

    NLX_VideoSourceRTSP& m_source;
    NLX_RtspSubsession& m_subsession;
    const int32_t m_sampleType;
    const uint32_t m_prefix;  // start-code room before each NAL unit
    bool m_playing = false;
    NLX_VideoFrame* m_filling = nullptr;
    uint8_t* m_fillData = nullptr;  // the locked memory of m_filling
    uint32_t m_fillCapacity = 0;
    uint32_t m_fillUsed = 0;
    NLX_VideoFrame* m_ready = nullptr;
    int64_t m_presentationUs = 0;
    bool m_overflowed = false;

    // Reception figures, at most once a second.
    static constexpr size_t kRing = 150;
    std::vector<uint32_t> m_sizes, m_intervals;
    size_t m_sizeAt = 0, m_intervalAt = 0;
    bool m_ringsChanged = false;
    uint32_t m_averageSize = 0, m_averageInterval = 0;
    NLX_TickTimer m_reportTimer;
    uint64_t m_lastArrivalUs = 0;
    bool m_haveArrival = false;
    uint32_t m_priorExpected = 0;
    uint64_t m_priorReceived = 0;
    bool m_havePrior = false;
    double m_lossPercent = 0;

    std::vector<uint8_t> m_jpegHeader;  // FF D8 and 18 bytes of the extension
};

class NLX_VideoSourceRTSP : public NLX_VideoSource, public NLX_LiveVideoSource {
  public:
    explicit NLX_VideoSourceRTSP(void* owner);
    ~NLX_VideoSourceRTSP() override;

    // Connects (sends OPTIONS; the source's thread goes on). The URL carries
    // no credentials; a user information part is removed. With
    // 'passwordIsDigest' the password is the stored HA1 of user, realm and
    // password. A buffer size of 0 means 65,536.
    NLX_Status Open(const std::wstring& url, const wchar_t* user, const wchar_t* password,
                    uint32_t bufferSize, uint32_t timeoutSeconds, bool streamOverTcp,
                    bool passwordIsDigest);
    // The camera's seam: option 1 is the "password is a digest" flag.
    NLX_Status Start(const NLX_LiveVideoTarget& target, uint32_t receiveBufferBytes,
                     uint32_t connectTimeoutSeconds, bool streamOverTcp, int32_t option) override;
    // The device link's local bind address: its interface index (not -1)
    // carries the RTSP connection, an IPv4 address receives the stream.
    void SetLocalAddress(const NLX_Address& address) { m_localAddress = address; }

    NLX_Status Shutdown() override;
    NLX_Status OnThreadStart() override;
    NLX_Status RunStep() override;
    NLX_Status Flush() override;
    NLX_Status OnStateChange(int32_t newState) override;
    NLX_Status EndStateChange(int32_t request) override;

    uint64_t GetDeliveredCount() const { return m_delivered.load(); }

  private:
    friend class NLX_MemorySink;

    // What a handler reports to the owner once the lock is left.
    struct Reports {
        std::optional<bool> connected;
        std::vector<NLX_Status> errors;
        void Send(NLX_VideoComponent& component);
    };

    NLX_Status Reopen();
    void Disconnect(bool sendTeardown);
    void ReleaseSession();
    bool HasSession() const { return m_client && m_client->GetSession() != nullptr; }
    // A new session from the stored values, in "starting".
    void Reconnect();
    // The steps of RunStep by what the session has.
    void ConnectingStep(Reports& reports);
    void SessionClosedStep(Reports& reports);
    void OverflowStep(Reports& reports);
    NLX_VideoFrame* FrameStep(uint32_t sinceData);
    void NoFrameStep(uint32_t sinceData, Reports& reports);
    // The outcome of a refused request.
    void Failed(NLX_Status outcome, bool reportLoss, Reports& reports);
    void SendKeepAlive();
    void ResumePlaying();
    void UpdateCacheSize();
    void RaiseReceiveBuffer(uint32_t wanted);
    NLX_Status SetUpSubsession(const std::string& description, std::wstring& text);
    void ChooseReceiveAddress(NLX_Address& address);

    void OnOptionsResponse(int code, const std::string& text);
    void OnDescribeResponse(int code, const std::string& text);
    void OnSetupResponse(int code, const std::string& text);
    void OnPlayResponse(int code, const std::string& text);
    void OnKeepAliveResponse(int code, const std::string& text);
    void OnTeardownResponse(int code, const std::string& text);
    void OnBye();

    // Frames of the source's own when no pipeline gave it an allocator;
    // declared first, so that it outlives the sink's frames.
    std::unique_ptr<NLX_VideoFrameAllocator> m_ownAllocator;
    std::unique_ptr<NLX_RtspClient> m_client;
    NLX_RtspSubsession* m_video = nullptr;
    std::unique_ptr<NLX_MemorySink> m_sink;
    // A sink that was closed while the session still feeds it; deleted with
    // the session.
    std::unique_ptr<NLX_MemorySink> m_closedSink;
    bool m_byeReceived = false;
    bool m_reconnecting = false;
    uint64_t m_wakeTask = 0;
    NLX_TickTimer m_connectTimer, m_dataTimer, m_cacheTimer, m_keepAliveTimer;
    uint32_t m_sessionTimeout = 0;
    std::atomic<uint8_t> m_watch{0};
    std::atomic<uint8_t> m_teardownDone{1};
    std::atomic<uint64_t> m_delivered{0};

    std::wstring m_url;  // without credentials
    std::string m_user, m_password;
    uint32_t m_bufferSize = 0;
    uint32_t m_timeout = 0;
    bool m_overTcp = false;
    bool m_passwordIsDigest = false;
    bool m_statusReported = false;
    NLX_Address m_localAddress;
};

// Installs the RTSP source as the camera's live video source, or removes it;
// the library calls it at start-up.
void NLX_InstallVideoSourceRTSPFactory(bool install);
