// A transfer or an install over a camera's TCP link runs on a UDP link at
// the protocol's port for its length, and the TCP link comes back on every
// way out; a TLS link (a socat TLS front before the scripted device's TCP
// port) is never switched, so an install that needs the boot loader cannot
// run on it. Each device sits at an address of its own in 127.0.0.0/8 with
// its UDP port 53935 beside its TCP port, so these tests run in parallel.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/IoHandleSocketTls.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/peer/PeerProcess.h"
#include "core/Buffer.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/MessageSequenceKvxFileInstall.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace kvx_test {

namespace {

NLX_Address Link(const std::string& ip, int port, int32_t transport) {
    NLX_Address address;
    address.Parse((std::wstring(ip.begin(), ip.end()) + L":" + std::to_wstring(port)).c_str());
    address.SetTransport(transport);
    return address;
}

// The program's data folder for one test.
class DataFolderForTest {
  public:
    explicit DataFolderForTest(const std::string& folder) {
        if (const char* old = getenv("XDG_DATA_HOME"))
            m_old = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataFolderForTest() {
        if (m_old)
            setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

  private:
    std::optional<std::string> m_old;
};

}  // namespace

template <class CameraType>
class UdpSwitchTestOn : public nlx_test::LogTest {
  protected:
    void StartDevice(const char* ip) {
        peer = std::make_unique<ScriptedKvxDevice>(ip, 0, NLX_KVX_UDP_PORT);
        ASSERT_EQ(peer->sideUdpPort, NLX_KVX_UDP_PORT);
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_MODEL, KvxValue::Int(18));
    }
    void TearDown() override {
        StopClockPump();
        camera.StopTransport();
        nlx_test::DrainWorker();
    }
    // Moves the test clock while anything waits on it (a device that never
    // answers).
    void StartClockPump() { m_pump.Start(clock, 50); }
    void StopClockPump() { m_pump.Stop(); }
    NLX_Status Write(const std::string& bytes, uint32_t flags = 0) {
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(bytes.size());
        buffer->Write(bytes.data(), count);
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_BUFFER_WRITE, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (uint32_t a : {1u, static_cast<uint32_t>(NLX_KMFTID_RAM_DISK), flags})
            sequence->AppendRequestArgUInt(a);
        sequence->AppendRequestArgObject(buffer.release());
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    // How many of the device's requests came over UDP, and over the link.
    std::pair<size_t, size_t> UdpAndLink(size_t from = 0) {
        size_t udp = 0, link = 0;
        const std::vector<KvxRequest> requests = peer->Requests();
        for (size_t i = from; i < requests.size(); ++i) (requests[i].onSideUdp ? udp : link) += 1;
        return {udp, link};
    }
    void ExpectLinkBack(const NLX_Address& address) {
        NLX_CameraLinkParams* params = camera.GetLinkParams();
        ASSERT_NE(params->GetTransportLink(), nullptr);
        EXPECT_EQ(params->GetTransportType(), address.GetTransport());
        EXPECT_EQ(params->GetAddress(), address);
    }

    // A socat TLS front on 127.0.0.1 before the device's TCP port, with the
    // test CA in the program's folder of trusted device certificates.
    NLX_Address StartTlsFront(const char* deviceIp) {
        EXPECT_TRUE(nlx_test::HasProgram("socat"))
            << "socat is missing: install the Debian package socat (scripts/setup installs it)";
        m_dir = std::make_unique<nlx_test::ScratchFolder>();
        EXPECT_TRUE(nlx_test::MakeTestAuthority(*m_dir));
        m_data = std::make_unique<DataFolderForTest>(m_dir->File("data"));
        const std::filesystem::path trusted = NLX_GetTrustedDeviceFolder();
        std::filesystem::create_directories(trusted);
        const std::filesystem::path ca = trusted / "test-ca.pem";
        std::filesystem::copy_file(m_dir->File("ca.pem"), ca);
        std::filesystem::permissions(
            ca, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const int front = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        EXPECT_TRUE(m_socat.Start(
            {"socat",
             "OPENSSL-LISTEN:" + std::to_string(front) +
                 ",bind=127.0.0.1,reuseaddr,verify=0,cert=" + m_dir->File("server.pem") +
                 ",key=" + m_dir->File("server.key"),
             "TCP:" + std::string(deviceIp) + ":" + std::to_string(peer->port)}));
        EXPECT_TRUE(m_socat.WaitUntilBound(true, front));
        return Link("127.0.0.1", front, NLX_TRANSPORT_TCP_TLS);
    }
    // A device on 2.8.0 with a boot loader that takes whole images: an
    // install reboots it into the boot loader.
    void PrepareInstall() {
        peer->Store(NLX_KMGID_MODE_UBOOT, KvxValue::Int(0));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("2.8.0"));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                                Version(2, 0, 0, L"2012/01/01 00:00:00"), false);
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication,
                                Version(2, 8, 0, L"2015/01/01 00:00:00"), false);
    }
    static NLX_Version Version(int32_t major, int32_t minor, int32_t build, const wchar_t* date) {
        NLX_Version v;
        v.major = major;
        v.minor = minor;
        v.build = build;
        v.suffix = NLX_VERSION_SUFFIX_RELEASE;
        const std::wstring text = date;
        v.date.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
        return v;
    }
    static NLX_Version Expected() { return Version(2, 9, 0, L"2020/01/02 03:04:05"); }
    static std::string ExpectedText() {
        std::wstring wide;
        Expected().ToFixedString(wide, NLX_FORMAT_VERSION_DATE);
        return std::string(wide.begin(), wide.end());
    }
    static std::string InstallImage() {
        NLX_FlashImageFile image;
        auto file = std::make_unique<NLX_BufferRam>();
        const std::string bytes(3000, 'i');
        uint32_t count = static_cast<uint32_t>(bytes.size());
        file->Write(bytes.data(), count);
        image.AddFile(std::move(file), NLX_KMFTID_RAM_DISK, "QzApp");
        image.GetHeader().fileVersion = Expected();
        NLX_BufferRam out;
        NLX_DataEncodingBinaryDefault encoding;
        image.Write(out, encoding);
        uint32_t n = 0;
        out.GetReadAvailable(n);
        return std::string(reinterpret_cast<const char*>(out.GetData()), n);
    }
    NLX_Status Install(const std::string& image, bool multi = false) {
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(image.size());
        buffer->Write(image.data(), count);
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(
            NLX_CreateDeviceMessage(
                &camera, multi ? NLX_MESSID_MULTI_FILE_INSTALL : NLX_MESSID_FILE_INSTALL, sequence),
            NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        if (multi) {
            // The options, then the application's install code and image.
            sequence->AppendRequestArgUInt(0u);
            sequence->AppendRequestArgUInt(3u);
            sequence->AppendRequestArgObject(buffer.release());
        } else {
            sequence->AppendRequestArgUInt(NLX_KMFTID_RAM_DISK);
            sequence->AppendRequestArgObject(buffer.release());
            sequence->AppendRequestArgUInt(0u);
        }
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }

    NLX_TestClock clock;
    std::unique_ptr<ScriptedKvxDevice> peer;
    CameraType camera{NLX_PROTOCOL_KVX};
    RecordingHost host;

  private:
    nlx_test::ClockPump m_pump;
    std::unique_ptr<nlx_test::ScratchFolder> m_dir;
    std::unique_ptr<DataFolderForTest> m_data;
    nlx_test::PeerProcess m_socat;
};

class UdpSwitchTest : public UdpSwitchTestOn<NLX_CameraLearn> {};
// A camera of the maker's line: the multi-file install needs its parameters.
class UdpSwitchMultiTest : public UdpSwitchTestOn<NLX_CameraQuillarbor> {};

TEST_F(UdpSwitchTest, ATcpLinkTransfersOverUdpAndComesBackOnEveryWayOut) {
    StartDevice("127.0.53.1");
    const NLX_Address tcp = Link("127.0.53.1", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);

    EXPECT_EQ(Write(std::string(3000, 'k')), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), std::string(3000, 'k'));
    EXPECT_TRUE(
        log.Contains(L"File download to boot loader requires UDP communication.  Testing "
                     L"UDP communication now..."));
    // The model read that tests UDP, the mode read, the open, three Writes,
    // the commit and the close: all at the UDP port.
    EXPECT_EQ(UdpAndLink(), (std::pair<size_t, size_t>{8, 0}));
    EXPECT_EQ(peer->Requests()[0].ids, (std::vector<uint32_t>{NLX_KMGID_MODEL}));
    ExpectLinkBack(tcp);

    // A refused open ends the run; the TCP link is back all the same.
    log.ExpectErrors();
    peer->ScriptOpenStatus(1004, false);
    size_t from = peer->Requests().size();
    EXPECT_EQ(Write("x"), NLX_STATUS_FILE_COMMIT_FAILURE_OPEN_FAILED);
    EXPECT_EQ(UdpAndLink(from), (std::pair<size_t, size_t>{3, 0}));
    ExpectLinkBack(tcp);

    // Flag 16 keeps the transfer on the TCP link, which still works.
    peer->ScriptOpenStatus(0, false);
    from = peer->Requests().size();
    EXPECT_EQ(Write("over tcp", NLX_KVX_BUFFER_WRITE_KEEP_TCP), NLX_STATUS_OK);
    EXPECT_EQ(UdpAndLink(from), (std::pair<size_t, size_t>{0, 5}));
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), "over tcp");
}

TEST_F(UdpSwitchTest, AFailedUdpTestEndsTheRunWith105AndRestoresTheLink) {
    StartDevice("127.0.53.2");
    const NLX_Address tcp = Link("127.0.53.2", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);
    camera.GetCommParams()->SetResponseTimeouts(200, 200);
    peer->SetFault(KvxFault::kNoReply);
    log.ExpectErrors();
    StartClockPump();
    EXPECT_EQ(Write("x"), NLX_STATUS_OPERATION_FAILED);
    StopClockPump();
    EXPECT_EQ(UdpAndLink().second, 0u);
    EXPECT_TRUE(peer->FileRequests(1).empty());
    ExpectLinkBack(tcp);
}

TEST_F(UdpSwitchTest, ATlsLinkIsNeverSwitched) {
    StartDevice("127.0.53.3");
    const NLX_Address tls = StartTlsFront("127.0.53.3");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(camera.Connect(tls), NLX_STATUS_OK);

    EXPECT_EQ(Write(std::string(2000, 't')), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), std::string(2000, 't'));
    // The mode read, the open, two Writes, the commit and the close, all
    // through the TLS front; nothing reached the UDP port.
    EXPECT_EQ(UdpAndLink(), (std::pair<size_t, size_t>{0, 6}));
    EXPECT_FALSE(log.Contains(L"requires UDP communication"));
    ExpectLinkBack(tls);
    camera.StopTransport();  // while the front still holds the connection
}

TEST_F(UdpSwitchTest, AnInstallOverTcpRunsOnUdpAndTheLinkComesBack) {
    StartDevice("127.0.53.4");
    PrepareInstall();
    const NLX_Address tcp = Link("127.0.53.4", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);
    const std::string image = InstallImage();
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(ExpectedText()));
    });
    EXPECT_EQ(Install(image), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), image);
    // The version check went over TCP; everything from the UDP test on over UDP.
    const std::vector<KvxRequest> requests = peer->Requests();
    ASSERT_GT(requests.size(), 2u);
    EXPECT_FALSE(requests[0].onSideUdp);
    EXPECT_EQ(UdpAndLink(1), (std::pair<size_t, size_t>{requests.size() - 1, 0}));
    ExpectLinkBack(tcp);

    // A refused erase fails the install; the TCP link is back all the same.
    log.ExpectErrors();
    peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("2.8.0"));
    peer->ScriptOpenStatus(1004, false);
    EXPECT_EQ(Install(image), NLX_STATUS_FILE_COMMIT_FAILURE_OPEN_FAILED);
    ExpectLinkBack(tcp);
}

TEST_F(UdpSwitchMultiTest, AMultiFileInstallOverTcpReachesTheBootLoaderOverUdp) {
    StartDevice("127.0.53.6");
    PrepareInstall();
    // A board whose boot loader is checked.
    peer->Store(NLX_KMGID_MODEL, KvxValue::Int(6));
    camera.GetCameraParameters()->model.store(6);
    const NLX_Address tcp = Link("127.0.53.6", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);
    const std::string image = InstallImage();
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(ExpectedText()));
    });
    EXPECT_EQ(Install(image, true), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), image);
    EXPECT_TRUE(
        log.Contains(L"File download to boot loader requires UDP communication.  Testing "
                     L"UDP communication now..."));
    // The reboots into the boot loader and back, and the transfer, at the
    // UDP port.
    size_t modeSetsOverUdp = 0;
    for (const KvxRequest& r : peer->Requests())
        if (r.type == 2 && !r.ids.empty() && r.ids[0] == NLX_KMGID_MODE && r.onSideUdp)
            ++modeSetsOverUdp;
    EXPECT_GE(modeSetsOverUdp, 2u);
    for (const KvxRequest& r : peer->FileRequests(3)) EXPECT_TRUE(r.onSideUdp);
    ExpectLinkBack(tcp);
}

TEST_F(UdpSwitchTest, AnInstallThatNeedsTheBootLoaderCannotRunOverTls) {
    StartDevice("127.0.53.5");
    PrepareInstall();
    const NLX_Address tls = StartTlsFront("127.0.53.5");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(camera.Connect(tls), NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(Install(InstallImage()), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"needs the boot loader, which is reached only over UDP, and a TLS "
                     L"link is not downgraded"));
    // Only the version check went out: no reboot, nothing written.
    ASSERT_EQ(peer->Requests().size(), 1u);
    EXPECT_EQ(peer->Requests()[0].type, 0u);
    EXPECT_EQ(peer->Reboots(), 0);
    EXPECT_FALSE(peer->File(NLX_KMFTID_RAM_DISK).has_value());
    ExpectLinkBack(tls);
    camera.StopTransport();
}

}  // namespace kvx_test
