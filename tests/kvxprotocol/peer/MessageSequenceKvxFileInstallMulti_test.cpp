// The multi-file install against the scripted device over loopback UDP,
// with flash images made here and the waits on the test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraTypes.h"
#include "comms/MessageIds.h"
#include "comms/NetworkInterface.h"
#include "core/Buffer.h"
#include "core/Version.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxFileInstallMulti.h"
#include "kvxprotocol/peer/KvxInstallImages.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"

namespace kvx_test {

namespace {

// Install file codes.
constexpr uint32_t kBootLoaderCode = 1;
constexpr uint32_t kKernelCode = 2;
constexpr uint32_t kApplicationCode = 3;
constexpr uint32_t kChildCode = 7;

const NLX_Version kOldBootLoader = MakeVersion(1, 0, 0, L"2010/05/01 00:00:00");
const NLX_Version kBootLoader = MakeVersion(2, 0, 0, L"2012/01/01 00:00:00");
const NLX_Version kApplication = MakeVersion(2, 8, 0, L"2015/01/01 00:00:00");

}  // namespace

// A camera of the maker's line: the install needs its parameter object.
class FileInstallMultiTest : public SequenceTestOn<NLX_CameraQuillarbor> {
  protected:
    void SetUp() override {
        SequenceTestOn::SetUp();
        Prepare();
    }
    // The device's store, the camera's versions and the write hook; then the
    // clock pump.
    void Prepare() {
        StoreRunningApplication();
        peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(kApplication)));
        peer->Store(NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                    KvxValue::Text(VersionText(kBootLoader)));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader, kBootLoader, false);
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication, kApplication, false);
        // The device reports a file's version once its write is committed.
        peer->OnFileRequest([this](const KvxRequest& r) {
            std::lock_guard<std::mutex> hold(m_lock);
            if (r.fileOperation == 1 && !r.fileFields.empty())
                m_writing = r.fileFields[0];
            const auto reported = m_reports.find(m_writing);
            if (r.fileOperation == 5 && reported != m_reports.end())
                peer->Store(reported->second.first, KvxValue::Text(reported->second.second));
        });
        StartPump();
    }
    // What the device reports (property, text) once a file of the type is in.
    void ReportsAfterWrite(uint32_t fileType, uint32_t id, const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports[fileType] = {id, text};
    }
    struct File {
        uint32_t code;
        std::string image;
    };
    NLX_Status Install(const std::vector<File>& files, uint32_t options = 0,
                       NLX_MessageCallback* progress = nullptr) {
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_MULTI_FILE_INSTALL, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        sequence->AppendRequestArgUInt(options);
        for (const File& f : files) {
            sequence->AppendRequestArgUInt(f.code);
            sequence->AppendRequestArgObject(ToBuffer(f.image).release());
        }
        if (progress)
            sequence->SetCallback(progress, nullptr, 0, 1, false);
        return RunToEnd(sequence, before);
    }
    NLX_Status RunToEnd(NLX_Message* sequence, size_t before) {
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        if (done.empty())
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        values = done.back().values;
        return done.back().status;
    }
    // The modes the device was set to with a reboot, in order.
    std::vector<int32_t> ModeSets() {
        std::vector<int32_t> out;
        for (const KvxRequest& r : peer->Requests())
            if (r.type == 2 && !r.ids.empty() && r.ids[0] == NLX_KMGID_MODE &&
                r.values[1] == KvxValue::Int(3000))
                out.push_back(r.values[0].number);
        return out;
    }

    std::vector<int32_t> values;

  private:
    std::mutex m_lock;
    uint32_t m_writing = 0;
    std::map<uint32_t, std::pair<uint32_t, std::string>> m_reports;
};

TEST_F(FileInstallMultiTest, AnApplicationThenAChildRebootOnceBetweenThemAndNotAtTheEnd) {
    const NLX_Version application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const NLX_Version child = MakeVersion(1, 4, 2, L"");
    const std::string appImage =
        Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(3000, 'a'), application);
    // The child's version comes from header item 3, not from the image's own.
    const std::string childImage =
        Image(NLX_KMFTID_CHILD_APPLICATION, "QzChild", std::string(700, 'c'), application,
              VersionText(child).c_str());
    peer->Store(NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION,
                KvxValue::Text(VersionText(MakeVersion(1, 3, 0, L""))));
    ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                      VersionText(application));
    ReportsAfterWrite(NLX_KMFTID_CHILD_APPLICATION, NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION,
                      VersionText(child));
    EXPECT_EQ(Install({{kApplicationCode, appImage}, {kChildCode, childImage}}), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), appImage);
    EXPECT_EQ(peer->File(NLX_KMFTID_CHILD_APPLICATION), childImage);
    // Into the boot loader for the application, back into the application
    // before the child, and no reboot after it.
    EXPECT_EQ(ModeSets(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(peer->Requests().back().ids, (std::vector<uint32_t>{102, 103, 313, 104, 22}));
    const std::string shown = VersionText(application);
    EXPECT_TRUE(log.Contains(L"KvxFile - File type 'QzApp': new version is '" +
                             std::wstring(shown.begin(), shown.end())));
    EXPECT_TRUE(log.Contains(L"KvxFile - File type 'QzChild': new version is"));
    EXPECT_TRUE(log.Contains(L"Multi file install to Camera step 17. --- Success"));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(VersionText(camera.GetVersion(NLX_MessageDevice::kMainboard)), VersionText(child));
}

// What the install panel shows for two files: the stages with the
// percents, the second file's after the first's.
TEST_F(FileInstallMultiTest, TheStagesAndPercentsOfTwoFilesInOrder) {
    const NLX_Version application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const NLX_Version kernel = MakeVersion(3, 1, 0, L"2020/01/02 03:04:05");
    const std::string appImage =
        Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(3000, 'a'), application);
    const std::string kernelImage =
        Image(NLX_KMFTID_UIMAGE, "QzKernel", std::string(2000, 'k'), kernel);
    ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                      VersionText(application));
    ReportsAfterWrite(NLX_KMFTID_UIMAGE, NLX_KMGID_KERNEL_SOFTWARE_VERSION, VersionText(kernel));
    peer->ScriptCommit({50, 100});
    StageRecorder stages;
    EXPECT_EQ(Install({{kKernelCode, kernelImage}, {kApplicationCode, appImage}}, 0, &stages),
              NLX_STATUS_OK);
    // Each file's percent is p / 2 + 25 i + 2 for its child's percent p:
    // the first file's from 2 to 52, the second's from 25 + 2 on, so the
    // figure steps back from 52 to 27 where the second file starts (the
    // shares overlap by the install's own arithmetic, pinned here as it is);
    // the second file's reboot and the end take the rest.
    EXPECT_EQ(stages.Text(),
              "2:0 2:2 8:2 6:3 3:3 5:4 5:13 7:13 7:17 9:17 9:28 9:52 2:52 8:27 6:28 3:28 5:29 "
              "5:35 5:41 7:41 7:46 9:46 9:53 9:92 8:92 10:100 ");
}

// One application: one reboot at the end. A device that then reports
// another version than the image promised fails the run, after the whole
// read-back.
TEST_F(FileInstallMultiTest, OneFileRebootsAtTheEndAndAWrongVersionReadBackFails) {
    const NLX_Version application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const NLX_Version other = MakeVersion(2, 8, 5, L"2019/01/02 03:04:05");
    const std::string image = Image(NLX_KMFTID_RAM_DISK, "QzApp", "app", application);
    for (const bool right : {true, false}) {
        peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(kApplication)));
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication, kApplication, false);
        ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                          VersionText(right ? application : other));
        if (!right)
            log.ExpectErrors();
        EXPECT_EQ(Install({{kApplicationCode, image}}),
                  right ? NLX_STATUS_OK : NLX_STATUS_OPERATION_FAILED);
        EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), image);
        EXPECT_EQ(peer->Requests().back().ids, (std::vector<uint32_t>{102, 103, 313, 104, 22}));
        EXPECT_EQ(log.Contains(L"KvxFile - File type 'QzApp': expected new version of"), !right);
        EXPECT_EQ(VersionText(camera.GetVersion(NLX_MessageDevice::kApplication)),
                  VersionText(right ? application : other));
    }
    EXPECT_EQ(ModeSets(), (std::vector<int32_t>{1, 3, 1, 3}));
}

TEST_F(FileInstallMultiTest, RefusedRequestsSendNothingBeyondTheFirstRead) {
    const std::string kernel =
        Image(NLX_KMFTID_UIMAGE, "QzKernel", "k", MakeVersion(3, 0, 0, L"2020/01/01 00:00:00"));
    log.ExpectErrors();
    // An even argument count: nothing is sent.
    NLX_Message* sequence = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_MULTI_FILE_INSTALL, sequence),
              NLX_STATUS_OK);
    sequence->AppendRequestArgUInt(0);
    sequence->AppendRequestArgUInt(kKernelCode);
    EXPECT_EQ(RunToEnd(sequence, host.CompletionCount()), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(peer->Requests().empty());

    // A code outside the table.
    EXPECT_EQ(Install({{4, kernel}}), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Install - Unknown file type 4"));

    // A configuration dated before the gate makes the device old: no kernel.
    camera.SetDeviceVersion(NLX_MessageDevice::kConfiguration,
                            MakeVersion(1, 0, 0, L"2011/01/01 00:00:00"), false);
    EXPECT_EQ(Install({{kKernelCode, kernel}}), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"KvxFile - The specified file type cannot be downloaded to the device."));
    EXPECT_TRUE(
        log.Contains(L"          You must update the boot loader manually first, then "
                     L"try the automated install again."));
    // Only the two reads of the device's state went out.
    const std::vector<KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const KvxRequest& r : requests) EXPECT_EQ(r.ids, (std::vector<uint32_t>{1, 2, 103}));
    EXPECT_FALSE(peer->File(NLX_KMFTID_UIMAGE));
}

// A boot loader on an old device: the device's configuration is read,
// taken into this program's form and written back before the next file.
class ConfigurationUpgradeTest : public FileInstallMultiTest {
  protected:
    void SetUp() override {
        FileInstallMultiTest::SetUp();
        peer->Store(NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                    KvxValue::Text(VersionText(kOldBootLoader)));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader, kOldBootLoader, false);
        camera.SetDeviceVersion(NLX_MessageDevice::kConfiguration,
                                MakeVersion(1, 0, 0, L"2010/06/01 00:00:00"), false);
        ReportsAfterWrite(NLX_KMFTID_UBOOT, NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                          VersionText(m_bootLoader));
        ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                          VersionText(m_application));
        // The single installs skip asking for a configuration's version.
        log.ExpectErrors();
    }
    // The device's stored configuration as a device of the line writes it.
    static std::string DeviceConfiguration(const wchar_t* name) {
        NLX_CameraQuillarbor device(static_cast<NLX_eMessageProtocol>(0), 0);
        device.GetDeviceProperties()->SetDeviceName(name);
        NLX_BufferRam image;
        EXPECT_EQ(device.BuildConfigurationImage(image), NLX_STATUS_OK);
        return BufferText(image);
    }
    NLX_Status InstallBootLoaderThenApplication() {
        return Install(
            {{kBootLoaderCode, Image(NLX_KMFTID_UBOOT, "QzBoot", "boot", m_bootLoader)},
             {kApplicationCode, Image(NLX_KMFTID_RAM_DISK, "QzApp", "app", m_application)}});
    }
    // The order the device's files were opened in: 'w' write, 'r' read.
    std::string Opens() {
        std::string out;
        for (const KvxRequest& r : peer->Requests()) {
            if (r.type != 4 || r.fileFields.empty() ||
                (r.fileOperation != 1 && r.fileOperation != 2))
                continue;
            out += r.fileOperation == 1 ? 'w' : 'r';
            out += std::to_string(r.fileFields[0]) + " ";
        }
        return out;
    }

    NLX_Version m_bootLoader = MakeVersion(2, 1, 0, L"2020/01/02 03:04:05");
    NLX_Version m_application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
};

TEST_F(ConfigurationUpgradeTest, TheConfigurationIsWrittenBackAsQzConfigBeforeTheNextFile) {
    peer->StoreFile(NLX_KMFTID_CONFIGURATION, DeviceConfiguration(L"north-gate"));
    EXPECT_EQ(InstallBootLoaderThenApplication(), NLX_STATUS_OK);
    EXPECT_EQ(Opens(), "w65 r72 w72 w67 ");
    EXPECT_TRUE(log.Contains(L"KvxFile - Reading existing device configuration"));
    EXPECT_TRUE(log.Contains(L"KvxFile - Upgrading configuration and writing it back to device"));
    EXPECT_TRUE(log.Contains(L"KvxFile - Configuration upgrade complete; new version is"));
    // The written image holds one configuration file, "QzConfig", with the
    // device's own settings and this program's version.
    const std::optional<std::string> written = peer->File(NLX_KMFTID_CONFIGURATION);
    ASSERT_TRUE(written);
    NLX_FlashImageFile image;
    NLX_DataEncodingBinaryDefault encoding;
    auto buffer = ToBuffer(*written);
    ASSERT_EQ(image.Read(*buffer, encoding), NLX_STATUS_OK);
    ASSERT_EQ(image.GetHeader().fileTypeCount, 1u);
    EXPECT_STREQ(image.GetHeader().fileTypeNames[0].data(), "QzConfig");
    EXPECT_EQ(VersionText(image.GetHeader().fileVersion), VersionText(NLX_Version()));
    NLX_BufferRam* configuration = nullptr;
    ASSERT_EQ(image.GetFileBuffer(NLX_KMFTID_CONFIGURATION, configuration), NLX_STATUS_OK);
    EXPECT_NE(BufferText(*configuration).find("north-gate"), std::string::npos);
    EXPECT_EQ(VersionText(camera.GetVersion(NLX_MessageDevice::kConfiguration)),
              VersionText(NLX_Version()));
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK),
              Image(NLX_KMFTID_RAM_DISK, "QzApp", "app", m_application));
}

TEST_F(ConfigurationUpgradeTest, AConfigurationThatDoesNotReadIsNeverReplaced) {
    // None on the device, then one that is not a configuration.
    for (const char* stored : {"", "<?KVX internal XML format version 1.1?><unrelated/>"}) {
        peer->RemoveFile(NLX_KMFTID_CONFIGURATION);
        if (*stored)
            peer->StoreFile(NLX_KMFTID_CONFIGURATION, stored);
        peer->Store(NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                    KvxValue::Text(VersionText(kOldBootLoader)));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader, kOldBootLoader, false);
        camera.SetConfigBackupBuffer(nullptr);
        EXPECT_EQ(InstallBootLoaderThenApplication(), NLX_STATUS_OPERATION_FAILED) << stored;
        EXPECT_EQ(peer->File(NLX_KMFTID_CONFIGURATION).value_or(""), stored);
        EXPECT_FALSE(peer->File(NLX_KMFTID_RAM_DISK));
    }
}

}  // namespace kvx_test

namespace kvx_test {

namespace {

// The percents a camera operation reports, in order.
class PercentRecorder : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status status, int32_t, uint32_t, int32_t percent) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.push_back({status, percent});
    }
    std::vector<std::pair<NLX_Status, int32_t>> Reports() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_reports;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<NLX_Status, int32_t>> m_reports;
};

}  // namespace

// Through the camera's own call: the install hands its files to the
// sequence, which ends with the camera's 100 % and both files on the device.
TEST_F(FileInstallMultiTest, TheCamerasInstallRunsTheMultiFileInstall) {
    // Its completion starts the camera's opening, which the scripted
    // device does not answer in full.
    log.ExpectErrors();
    camera.GetCameraParameters()->model.store(6);
    const NLX_Version application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const NLX_Version kernel = MakeVersion(3, 1, 0, L"2020/01/02 03:04:05");
    const std::string appImage =
        Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(2000, 'a'), application);
    const std::string kernelImage = Image(NLX_KMFTID_UIMAGE, "QzKernel", "kernel", kernel);
    ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                      VersionText(application));
    ReportsAfterWrite(NLX_KMFTID_UIMAGE, NLX_KMGID_KERNEL_SOFTWARE_VERSION, VersionText(kernel));
    NLX_SoftwareInstallParameters parameters;
    ASSERT_EQ(parameters.AddFileBuffer(kKernelCode, ToBuffer(kernelImage)), NLX_STATUS_OK);
    ASSERT_EQ(parameters.AddFileBuffer(kApplicationCode, ToBuffer(appImage)), NLX_STATUS_OK);
    PercentRecorder progress;
    ASSERT_EQ(camera.InstallFiles(parameters, &progress, nullptr, 0, 1), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] {
            const auto reports = progress.Reports();
            return !reports.empty() && reports.back().second == 100;
        },
        60000));
    EXPECT_EQ(progress.Reports().back().first, NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_UIMAGE), kernelImage);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), appImage);
    // The success line may reach the capture after the last report.
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] { return log.Contains(L"Multi file install to Camera step 17. --- Success"); }, 60000));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.GetChildCount() == 0; }, 60000));
    // 100 % is the end's own report: the final reboot reaching its 100 %
    // leaves the read-back still to come.
    const auto reports = progress.Reports();
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const auto& r) { return r.second >= 100; }),
              1);
}

}  // namespace kvx_test

namespace kvx_test {

// Where the final reboot tells the mode set to look for the device.
TEST(RebootSearchTest, TheConfiguredAddressAndAFilteredBroadcastWhenTheLinkMayNotFindIt) {
    NLX_NetworkInterfaceList local;
    NLX_NetworkInterface adapter;
    adapter.addresses.emplace_back(0xC0A84D01u, 0xFFFFFF00u, false);  // 192.168.77.1/24
    local.push_back(adapter);
    NLX_MacAddress mac;
    ASSERT_EQ(mac.Parse(L"02-00-00-00-00-2A"), NLX_STATUS_OK);
    const auto at = [](const wchar_t* text) { return Udp(text); };
    const struct {
        const char* name;
        NLX_Address current;
        bool ipBroadcast;
        bool fixed;
        const wchar_t* configured;
        bool macKnown;
        std::vector<std::wstring> expected;  // texts; a broadcast as "*port"
    } cases[] = {
        {"link at the transfers' port",
         at(L"192.168.77.2:53935"),
         false,
         false,
         L"192.168.77.2",
         true,
         {}},
        {"another port",
         at(L"192.168.77.2:35124"),
         false,
         false,
         L"192.168.77.2",
         true,
         {L"192.168.77.2:7000", L"*7000"}},
        {"another port, MAC unknown",
         at(L"192.168.77.2:35124"),
         false,
         false,
         L"192.168.77.2",
         false,
         {L"192.168.77.2:7000"}},
        {"not in a local subnet", at(L"10.1.2.3:35124"), false, true, L"10.1.2.4", true, {}},
        {"fixed and moved",
         at(L"192.168.77.2:53935"),
         false,
         true,
         L"192.168.77.9",
         true,
         {L"192.168.77.9:53935", L"*53935"}},
        {"moved but not fixed", at(L"192.168.77.2:53935"), false, false, L"192.168.77.9", true, {}},
        {"broadcast link, fixed, configured nearby",
         at(L"255.255.255.255:35124"),
         true,
         true,
         L"192.168.77.9",
         true,
         {L"192.168.77.9:7000", L"*7000"}},
        {"broadcast link, not fixed",
         at(L"255.255.255.255:35124"),
         true,
         false,
         L"192.168.77.9",
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NLX_KvxRebootSearch device;
        device.current = c.current;
        device.current.SetIpBroadcast(c.ipBroadcast);
        device.fixedAddress = c.fixed;
        device.configured.Parse(c.configured);
        device.configuredPort = 7000;
        if (c.macKnown)
            device.mac = mac;
        const std::vector<NLX_Address> found = NLX_KvxRebootSearchAddresses(device, local);
        std::vector<std::wstring> texts;
        for (const NLX_Address& a : found) {
            NLX_MacAddress filter;
            a.GetMacFilter(filter);
            EXPECT_EQ(filter.IsSet(), c.macKnown);
            EXPECT_EQ(a.GetTransport(), NLX_TRANSPORT_UDP);
            if (a.IsIpBroadcast()) {
                EXPECT_EQ(a.GetIpv4(), 0xFFFFFFFFu);
                EXPECT_TRUE(a.IsBroadcast());
                texts.push_back(L"*" + std::to_wstring(a.GetPort()));
            } else {
                texts.push_back(a.GetText());
            }
        }
        EXPECT_EQ(texts, c.expected);
    }
}

}  // namespace kvx_test

namespace kvx_test {

// Inside a namespace of the test's own: the device sits at 192.168.77.2 on
// a port other than the transfers' one, with a MAC of its own.
class FinalRebootSearchTest : public FileInstallMultiTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (!m_space.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        ASSERT_TRUE(m_space.AddDummy("nlx0", {"192.168.77.1/24", "192.168.77.2/24"}));
        ASSERT_EQ(m_space.Ip({"route", "add", "default", "dev", "nlx0"}), 0);
        // The steps run on the worker, which then sees the namespace's
        // interfaces as its own: it is started again inside it.
        nlx_test::DrainWorker();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
        bool started = false;
        ASSERT_TRUE(m_space.RunInside([&] {
            NLX_WorkerThread::Instance();
            peer = std::make_unique<ScriptedKvxDevice>("192.168.77.2");
            started = StartLink(L"192.168.77.2:" + std::to_wstring(peer->port));
        }));
        ASSERT_TRUE(started);
        ASSERT_NE(peer->port, NLX_KVX_UDP_PORT);
        FileInstallMultiTest::Prepare();
        peer->SetMac(std::string("\x02\x00\x00\x00\x00\x2A", 6));
        NLX_MacAddress mac;
        ASSERT_EQ(mac.Parse(L"02-00-00-00-00-2A"), NLX_STATUS_OK);
        camera.SetMacAddress(mac);
        // An application that takes files without a reboot: the final
        // reboot is the only one.
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication,
                                MakeVersion(2, 8, 9, L"2015/08/03 00:00:00"), false);
        camera.SetDeviceMode(0);
        ReportsAfterWrite(NLX_KMFTID_RAM_DISK, NLX_KMGID_MAIN_SOFTWARE_VERSION,
                          VersionText(m_application));
        log.ExpectErrors();  // the polls at the link's address time out
    }
    void TearDown() override {
        if (!peer)
            return;
        FileInstallMultiTest::TearDown();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
    }
    void Configure(const wchar_t* address) {
        NLX_DeviceProperties* properties = camera.GetDeviceProperties();
        NLX_ConfigurationHold hold(properties);
        NLX_Address configured;
        configured.Parse(address);
        properties->SetIpConfigMode(NLX_IPCONFIG_MANUAL);
        properties->SetAddress(configured);
        properties->SetPortKvx(peer->port, true);
    }
    NLX_Status InstallApplication() {
        return Install(
            {{kApplicationCode, Image(NLX_KMFTID_RAM_DISK, "QzApp", "app", m_application)}});
    }

    NLX_Version m_application = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    nlx_test::NetworkNamespace m_space{"kfi"};
};

TEST_F(FinalRebootSearchTest, TheDeviceIsFoundAtItsConfiguredAddress) {
    // After its reboot it answers only frames that carry its MAC.
    peer->AnswerOnlyBroadcastsAfterReboot();
    Configure(L"192.168.77.2");
    EXPECT_EQ(InstallApplication(), NLX_STATUS_OK);
    const std::wstring at = L"192.168.77.2:" + std::to_wstring(peer->port);
    EXPECT_TRUE(log.Contains(L"KvxModeSet - Found camera via normal message at address '" + at));
    EXPECT_EQ(camera.GetCommParams()->GetAddress().GetText(), at);
    EXPECT_EQ(peer->Reboots(), 1);
    EXPECT_EQ(peer->Requests().back().ids, (std::vector<uint32_t>{102, 103, 313, 104, 22}));
    EXPECT_TRUE(peer->Requests().back().macFilter);
}

TEST_F(FinalRebootSearchTest, ADeviceAwayFromItsConfiguredAddressIsFoundByBroadcast) {
    // Silent through the poll at the link's address (sends 10 s apart, the
    // two response time-outs), nobody at the configured one: the broadcast
    // after them, 60 s on, finds it.
    peer->ScriptReboot(45000, false, false);
    Configure(L"192.168.77.9");
    EXPECT_EQ(InstallApplication(), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"KvxModeSet - Found camera via broadcast message"));
    bool filteredBroadcast = false;
    for (const KvxRequest& r : peer->Requests())
        filteredBroadcast |=
            r.broadcast && r.macFilter && r.filterMac == std::string("\x02\x00\x00\x00\x00\x2A", 6);
    EXPECT_TRUE(filteredBroadcast);
    EXPECT_EQ(peer->Requests().back().ids, (std::vector<uint32_t>{102, 103, 313, 104, 22}));
}

}  // namespace kvx_test
