#include "camera/CameraQuillarborFeatures.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "CameraTestSupport.h"
#include "camera/CameraModels.h"
#include "camera/CameraQuillarborVideo.h"
#include "comms/User.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"

namespace {

class CameraQuillarborTest : public nlx_test::LogTest {};

NLX_Version Version(const wchar_t* text) {
    NLX_Version version;
    EXPECT_EQ(version.Parse(text, NLX_FORMAT_VERSION), 0) << text;
    return version;
}

NLX_QuillarborFeatureInputs Inputs(int32_t protocol, int32_t model, const wchar_t* version) {
    NLX_QuillarborFeatureInputs in;
    in.protocol = protocol;
    in.model = model;
    in.commModel = model;
    in.version = Version(version);
    return in;
}

NLX_CameraFeatureFlags Flags(std::initializer_list<int> indexes) {
    NLX_CameraFeatureFlags flags;
    for (int i : indexes) flags.set(static_cast<size_t>(i));
    return flags;
}

std::string Listed(const NLX_CameraFeatureFlags& flags) {
    std::string out;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags.test(i))
            out += std::to_string(i) + " ";
    }
    return out;
}

TEST_F(CameraQuillarborTest, FeatureExamplesGiveExactlyTheirFlags) {
    struct Case {
        int32_t protocol, model;
        const wchar_t* version;
        NLX_CameraFeatureFlags expected;
    };
    const Case cases[] = {
        {0, 6, L"2.5.0.r",
         Flags({0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20, 22,
                24, 25, 26, 27, 28, 29, 31, 32, 33, 40, 41, 42, 43, 44, 50, 52, 63, 75})},
        {0, 9, L"2.7.9.r",
         Flags({0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20, 21,
                22, 23, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42, 43,
                44, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 63, 64, 75})},
        // the serial boot and install links read nothing but 11
        {9, 6, L"3.9.0.r", Flags({11})},
    };
    for (const Case& c : cases) {
        const NLX_CameraFeatureFlags flags =
            NLX_ComputeQuillarborFeatures(Inputs(c.protocol, c.model, c.version));
        EXPECT_EQ(Listed(flags), Listed(c.expected)) << c.model << " at " << c.protocol;
    }
}

TEST_F(CameraQuillarborTest, VersionGatesByFamily) {
    struct Case {
        int32_t protocol, model;
        const wchar_t* version;
        std::initializer_list<int> present;
        std::initializer_list<int> absent;
    };
    const Case cases[] = {
        {0, 6, L"2.5.0.r", {20, 44, 50}, {53, 54, 55, 56, 60}},
        {0, 6, L"2.7.9.r", {21, 34, 61}, {64, 23}},  // 2.9.9 needed for model 6
        {0, 6, L"2.9.9.r", {64, 23}, {68}},
        {0, 6, L"2.11.10.q", {21, 34, 60, 64}, {68, 39, 69, 72}},  // s rows need .r
        {0, 6, L"2.11.10.r", {68, 39, 69, 72}, {73}},
        {6, 15, L"1.1.99.z", {20, 53, 60, 61}, {63, 66, 78}},  // family E keeps 3.10.0 r
        {4, 7, L"5.1.86", {43, 50, 18, 60}, {}},               // 43's family-B threshold is 3.10.0
        {4, 7, L"5.1.85", {43, 18}, {50}},
        {0, 8, L"9.9.9.r", {10, 24, 25}, {20, 21, 76}},  // no gates for model 8
        {13, 6, L"2.5.0.r", {}, {0, 2, 3, 4, 5, 6, 7, 13}},
        {18, 24, L"1.0.0", {}, {0, 2, 3, 4, 5, 13}},
        {18, 6, L"1.0.0", {53, 64, 45, 24}, {}},
    };
    for (const Case& c : cases) {
        const NLX_CameraFeatureFlags flags =
            NLX_ComputeQuillarborFeatures(Inputs(c.protocol, c.model, c.version));
        for (int f : c.present)
            EXPECT_TRUE(flags.test(static_cast<size_t>(f))) << f << ": " << Listed(flags);
        for (int f : c.absent)
            EXPECT_FALSE(flags.test(static_cast<size_t>(f))) << f << ": " << Listed(flags);
    }
}

TEST_F(CameraQuillarborTest, CameraBlockLinkAndInterfaceRules) {
    NLX_QuillarborFeatureInputs in = Inputs(0, 9, L"2.6.1.r");
    in.cameraBlock = 17;
    NLX_CameraFeatureFlags flags = NLX_ComputeQuillarborFeatures(in);
    EXPECT_TRUE(flags.test(45) && flags.test(48));  // block 17 on model 9
    EXPECT_TRUE(flags.test(24) && flags.test(25));
    in.cameraBlock = 12;
    flags = NLX_ComputeQuillarborFeatures(in);
    EXPECT_FALSE(flags.test(45) || flags.test(48) || flags.test(24));
    EXPECT_TRUE(flags.test(58) && flags.test(59));  // whatever the block

    in.networkLink = false;
    in.videoInterface = 1;
    flags = NLX_ComputeQuillarborFeatures(in);
    EXPECT_FALSE(flags.test(9));
    EXPECT_TRUE(flags.test(79));

    NLX_QuillarborFeatureInputs commercial = Inputs(0, 25, L"2.6.1.r");
    flags = NLX_ComputeQuillarborFeatures(commercial);
    EXPECT_TRUE(flags.test(9) && flags.test(84));
    EXPECT_FALSE(flags.test(12));  // the communication model 25 has none
}

// ---- live video

TEST_F(CameraQuillarborTest, RtspUrls) {
    std::wstring url;
    NLX_BuildQuillarborRtspUrl(L"10.0.0.5", L"", nullptr, 554, 0, false, url);
    EXPECT_EQ(url, L"rtsp://10.0.0.5/qzVideo");
    NLX_BuildQuillarborRtspUrl(L"10.0.0.5", L"", nullptr, 8554, 2, true, url);
    EXPECT_EQ(url, L"rtsp://10.0.0.5:8554/qzVideo2Unicast");
    const std::wstring password = L"p@ss:w/rd";
    NLX_BuildQuillarborRtspUrl(L"10.0.0.5", L"ad:min", &password, 554, 1, false, url);
    EXPECT_EQ(url, L"rtsp://ad%3Amin:p%40ss%3Aw%2Frd@10.0.0.5/qzVideo1");
}

TEST_F(CameraQuillarborTest, ReceiveBufferAndTimeout) {
    EXPECT_EQ(NLX_RtspReceiveBufferSize(4000, NLX_FrameRate(30, 30)), 333320u);
    EXPECT_EQ(NLX_RtspReceiveBufferSize(100, NLX_FrameRate(30, 30)), 65536u);
    EXPECT_EQ(NLX_RtspReceiveBufferSize(800, NLX_FrameRate(1, 30)), 2000000u);  // F = 1
    EXPECT_EQ(NLX_RtspReceiveBufferSize(100000, NLX_FrameRate(1, 30)), 2097152u);
    EXPECT_EQ(NLX_RtspReceiveBufferSize(4000, NLX_FrameRate(0, 30)), 2097152u);  // F at least 1
    EXPECT_EQ(NLX_RtspConnectTimeoutSeconds(2000), 7u);
    EXPECT_EQ(NLX_RtspConnectTimeoutSeconds(1499), 6u);
}

class RecordingSource : public NLX_LiveVideoSource {
  public:
    NLX_Status Start(const NLX_LiveVideoTarget& target, uint32_t buffer, uint32_t timeout, bool tcp,
                     int32_t option) override {
        started = target;
        bufferBytes = buffer;
        timeoutSeconds = timeout;
        overTcp = tcp;
        lastOption = option;
        return result;
    }
    // Where the source connects: "host:port/path"; only the login has the password.
    static std::wstring Where() {
        return started.host + L":" + std::to_wstring(started.port) + started.path;
    }
    static inline NLX_LiveVideoTarget started;
    static inline uint32_t bufferBytes = 0, timeoutSeconds = 0;
    static inline bool overTcp = false;
    static inline int32_t lastOption = 0;
    static inline NLX_Status result = 0;
};

class RecordingFactory : public NLX_LiveVideoSourceFactory {
  public:
    std::unique_ptr<NLX_LiveVideoSource> CreateRtspSource() override {
        return std::make_unique<RecordingSource>();
    }
};

TEST_F(CameraQuillarborTest, CreateVideoSourceThroughTheInstalledFactory) {
    NLX_QuillarborVideoSourceSettings settings;
    settings.host = L"10.0.0.5";
    settings.rtspPort = 554;
    settings.hasStream = true;
    settings.bitRateKbits = 4000;
    settings.frameRate = NLX_FrameRate(30, 30);
    settings.user = L"admin";
    settings.password = L"se:cret";
    settings.responseTimeoutMs = 2000;
    settings.streamOverTcp = true;
    NLX_VideoSourceRequest request;
    std::unique_ptr<NLX_LiveVideoSource> source;

    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateQuillarborVideoSource(settings, request, source),
              NLX_STATUS_MALLOC_FAILED);  // no pipeline installed
    log.Strict();

    RecordingFactory factory;
    NLX_SetLiveVideoSourceFactory(&factory);
    ASSERT_EQ(NLX_CreateQuillarborVideoSource(settings, request, source), 0);
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(request.url, L"rtsp://admin@10.0.0.5/qzVideo");
    EXPECT_EQ(RecordingSource::Where(), L"10.0.0.5:554/qzVideo");
    EXPECT_EQ(RecordingSource::started.user, L"admin");
    EXPECT_EQ(RecordingSource::started.password, L"se:cret");
    EXPECT_EQ(RecordingSource::bufferBytes, 333320u);
    EXPECT_EQ(RecordingSource::timeoutSeconds, 7u);
    EXPECT_TRUE(RecordingSource::overTcp);
    EXPECT_EQ(RecordingSource::lastOption, 1);

    // no stream of that index: no buffer size; a failed start hands out nothing
    settings.hasStream = false;
    request.streamIndex = 3;
    RecordingSource::result = NLX_STATUS_TIME_OUT;
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateQuillarborVideoSource(settings, request, source), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(RecordingSource::bufferBytes, 0u);
    EXPECT_FALSE(log.Contains(L"se:cret"));
    EXPECT_FALSE(log.Contains(L"admin"));
    RecordingSource::result = 0;
    NLX_SetLiveVideoSourceFactory(nullptr);
}

std::string CameraFlags(const NLX_Camera& camera) {
    NLX_CameraFeatureFlags flags;
    for (size_t i = 0; i < flags.size(); ++i)
        flags.set(i, camera.IsFeatureSupported(static_cast<int32_t>(i)));
    return Listed(flags);
}

NLX_eMessageProtocol Protocol(int32_t p) {
    return static_cast<NLX_eMessageProtocol>(p);
}

NLX_Status SetLinkAddress(NLX_CameraQuillarbor& camera, const wchar_t* text) {
    NLX_Address address;
    NLX_Status status = address.Parse(text);
    camera.GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
    return status;
}

TEST_F(CameraQuillarborTest, CameraFlagsFollowItsModelVersionBlockAndLink) {
    NLX_CameraQuillarbor camera(Protocol(0));
    ASSERT_EQ(SetLinkAddress(camera, L"10.0.0.5"), 0);
    nlx_test::RecordingCameraCallback callback;
    camera.SetCallback(&callback);

    camera.SetApplicationVersion(Version(L"2.5.0.r"), true);
    NLX_QuillarborFeatureInputs in = Inputs(0, 6, L"2.5.0.r");
    EXPECT_EQ(CameraFlags(camera), Listed(NLX_ComputeQuillarborFeatures(in)));
    EXPECT_TRUE(camera.IsFeatureSupported(50));
    EXPECT_FALSE(camera.IsFeatureSupported(60));  // needs 2.6.2
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_FEATURES), 1);

    // a model change recomputes and reports; the camera block feeds the rules
    ASSERT_EQ(camera.SetCameraModel(9, true), 0);
    camera.SetApplicationVersion(Version(L"2.7.9.r"), true);
    EXPECT_TRUE(camera.IsFeatureSupported(64));
    EXPECT_FALSE(camera.IsFeatureSupported(24));
    camera.GetSetting(NLX_CS_CameraType).value = 9;
    camera.UpdateFeatures(true);
    in = Inputs(0, 9, L"2.7.9.r");
    in.cameraBlock = 9;
    EXPECT_EQ(CameraFlags(camera), Listed(NLX_ComputeQuillarborFeatures(in)));
    EXPECT_TRUE(camera.IsFeatureSupported(24));
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_FEATURES), 4);

    // flag 9 needs a network link; an unchanged version recomputes nothing
    ASSERT_EQ(SetLinkAddress(camera, L"/dev/ttyS0"), 0);
    camera.UpdateFeatures(false);
    EXPECT_FALSE(camera.IsFeatureSupported(9));
    EXPECT_TRUE(camera.IsFeatureSupported(64));
    camera.SetApplicationVersion(Version(L"2.7.9.r"), true);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_FEATURES), 4);
    camera.SetCallback(nullptr);
}

TEST_F(CameraQuillarborTest, CameraVideoSourceFromItsProperties) {
    RecordingFactory factory;
    NLX_SetLiveVideoSourceFactory(&factory);
    NLX_CameraQuillarbor camera(Protocol(0));
    NLX_CameraLinkParams& link = *camera.GetLinkParams();
    ASSERT_EQ(SetLinkAddress(camera, L"10.0.0.5"), 0);
    link.SetResponseTimeouts(link.GetResponseTimeout1(), 2000);
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    properties.SetPortRtsp(554, true);

    // no users, no stream of the index: the plain URL and no buffer size
    NLX_VideoSourceRequest request;
    std::unique_ptr<NLX_LiveVideoSource> source;
    ASSERT_EQ(camera.CreateVideoSource(request, source), 0);
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(request.url, L"rtsp://10.0.0.5/qzVideo");
    EXPECT_EQ(RecordingSource::Where(), L"10.0.0.5:554/qzVideo");
    EXPECT_EQ(RecordingSource::started.user, L"");
    EXPECT_EQ(RecordingSource::bufferBytes, 0u);
    EXPECT_EQ(RecordingSource::timeoutSeconds, 7u);
    EXPECT_FALSE(RecordingSource::overTcp);

    // the first user bound to a realm logs in; the stream sizes the buffer
    NLX_DevicePropertiesUsers& users = *properties.GetAccessControl()->GetUsers();
    NLX_User* viewer = nullptr;
    NLX_User* admin = nullptr;
    ASSERT_EQ(users.FindOrAddUser(L"viewer", viewer), 0);
    ASSERT_EQ(users.FindOrAddUser(L"admin", admin), 0);
    NLX_CredentialsContext context;
    context.text = "Device";
    ASSERT_EQ(admin->SetPassword("s3cret", context), 0);
    std::string stored;
    ASSERT_EQ(admin->GetStoredPassword(NLX_PASSWORD_HTTP_MD5, stored), 0);
    const std::wstring ha1(stored.begin(), stored.end());
    NLX_DevicePropertiesVideo& video = *properties.GetVideo();
    NLX_DevicePropertiesVideoStreaming* stream = nullptr;
    while (video.GetStream(2) == nullptr) ASSERT_EQ(video.AddStream(2, stream), 0);
    video.GetStream(2)->SetBitRate(2000);
    ASSERT_EQ(video.GetStream(2)->GetBitRate(), 2000);
    video.GetStream(2)->SetFrameRate(NLX_FrameRate(30, 30));
    properties.SetPortRtsp(8554, true);
    link.SetVideoStreamOption(true);
    request.streamIndex = 2;
    request.unicast = true;
    ASSERT_EQ(camera.CreateVideoSource(request, source), 0);
    EXPECT_EQ(request.url, L"rtsp://admin@10.0.0.5:8554/qzVideo2Unicast");
    EXPECT_EQ(RecordingSource::Where(), L"10.0.0.5:8554/qzVideo2Unicast");
    EXPECT_EQ(RecordingSource::started.user, L"admin");
    EXPECT_EQ(RecordingSource::started.password, ha1);
    EXPECT_EQ(RecordingSource::bufferBytes, 166660u);  // 20 frames of 2000 kbit/s at 30
    EXPECT_TRUE(RecordingSource::overTcp);

    // without users bound to a realm the last user is taken
    ASSERT_EQ(properties.GetAccessControl()->ResetUsers(), 0);
    ASSERT_EQ(properties.GetAccessControl()->GetUsers()->FindOrAddUser(L"first", viewer), 0);
    ASSERT_EQ(properties.GetAccessControl()->GetUsers()->FindOrAddUser(L"last", viewer), 0);
    ASSERT_EQ(camera.CreateVideoSource(request, source), 0);
    EXPECT_EQ(request.url, L"rtsp://last@10.0.0.5:8554/qzVideo2Unicast");
    EXPECT_EQ(RecordingSource::started.user, L"last");
    EXPECT_EQ(RecordingSource::started.password, L"");

    // a failed start is passed on and hands out nothing; the base has no video
    RecordingSource::result = NLX_STATUS_TIME_OUT;
    log.ExpectErrors();
    EXPECT_EQ(camera.CreateVideoSource(request, source), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(source, nullptr);
    EXPECT_FALSE(log.Contains(ha1));
    RecordingSource::result = 0;
    NLX_SetLiveVideoSourceFactory(nullptr);
    NLX_CameraSony sony;
    EXPECT_EQ(sony.CreateVideoSource(request, source), 400);

    // a source handed out goes back through the camera; none is 200
    RecordingSource::result = 0;
    NLX_SetLiveVideoSourceFactory(&factory);
    ASSERT_EQ(camera.CreateVideoSource(request, source), 0);
    EXPECT_EQ(camera.ReleaseObject(source), 0);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(camera.ReleaseObject(source), NLX_STATUS_INVALID_PARAMETER);
    NLX_SetLiveVideoSourceFactory(nullptr);
}

}  // namespace
