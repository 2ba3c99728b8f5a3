// The single-file install against the scripted device over loopback UDP,
// with flash images made here and the waits on the test clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/MessageIds.h"
#include "core/Buffer.h"
#include "core/Version.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxFileInstall.h"
#include "kvxprotocol/peer/KvxInstallImages.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace kvx_test {

// Fixture that runs one file install at a time against the scripted device and keeps its outcome
// for the test to inspect. SetUp gives the device and the camera object the same application
// version, 2.8.0, and the camera a boot loader 2.0.0 dated 2012. A test overrides whichever side
// it needs, has the peer report a new version on commit where one is read back, then calls Install
// and checks the stored file, the requests, the log and the returned values.
class FileInstallTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        StoreRunningApplication();
        // The application version lives in two places: here as what the device answers when asked,
        // and below as what the camera object already holds. Tests that change only one of them
        // make the two disagree on purpose.
        peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION,
                    KvxValue::Text(VersionText(MakeVersion(2, 8, 0, L"2015/01/01 00:00:00"))));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                                MakeVersion(2, 0, 0, L"2012/01/01 00:00:00"), false);
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication,
                                MakeVersion(2, 8, 0, L"2015/01/01 00:00:00"), false);
        // Started last, once both sides hold their starting versions.
        StartPump();
    }
    // Builds the sequence with its three arguments in the order file type, image, options, runs it
    // under the host and blocks until it completes. The status is returned, and the reply values
    // are left in the member for the test to read.
    NLX_Status Install(uint32_t fileType, const std::string& image, uint32_t options = 0,
                       NLX_MessageCallback* progress = nullptr) {
        // Completions pile up over a test, and some tests install more than once. Waiting for the
        // count to pass this baseline keeps a second call from ending at once on the first call's
        // result.
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_FILE_INSTALL, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(image.size());
        buffer->Write(image.data(), count);
        sequence->AppendRequestArgUInt(fileType);
        // release() ends this function's ownership of the buffer, so from here on nothing in
        // Install frees it.
        sequence->AppendRequestArgObject(buffer.release());
        sequence->AppendRequestArgUInt(options);
        // Hooked up before the run starts, so that the very first stage is reported too.
        if (progress)
            sequence->SetCallback(progress, nullptr, 0, 1, false);
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        // A wait that timed out may leave no completion at all; the check below keeps back() from
        // being called on an empty vector.
        const auto done = host.Completions();
        if (done.empty())
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        values = done.back().values;
        return done.back().status;
    }
    // The modes the device was set to, in order.
    std::vector<int32_t> ModeSets() {
        std::vector<int32_t> out;
        // A mode set counts only when its second value is 3000; the mode itself is the first
        // value. The test for empty ids has to come before ids[0] is read.
        for (const KvxRequest& r : peer->Requests())
            if (r.type == 2 && !r.ids.empty() && r.ids[0] == NLX_KMGID_MODE &&
                r.values[1] == KvxValue::Int(3000))
                out.push_back(r.values[0].number);
        return out;
    }

    // Reply values of the latest install. Where the tests expect three, the last is 1 if a file
    // was written and 0 if the device already had the version.
    std::vector<int32_t> values;
};

TEST_F(FileInstallTest, AnApplicationIsWrittenBetweenTheTwoModeSetsAndReadBack) {
    const NLX_Version expected = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const std::string image = Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(5000, 'r'), expected);
    // The device reports the new version once the file is committed.
    peer->OnFileRequest([&](const KvxRequest& r) {
        // Operation 5 is the commit. Until then the device goes on answering 2.8.0, so the install
        // sees an old version before the write and the new one when it reads back.
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(expected)));
    });
    EXPECT_EQ(Install(NLX_KMFTID_RAM_DISK, image), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), image);
    EXPECT_EQ(ModeSets(), (std::vector<int32_t>{1, 3}));
    // The erase comes before the write, both after the boot-loader reboot.
    std::string opens;
    // Each matching operation becomes one digit, so the string keeps both order and count: an
    // erase (8) followed by one open for writing (1) gives "81", and a repeated erase would show
    // up as "881".
    for (const KvxRequest& r : peer->Requests())
        if (r.type == 4 && (r.fileOperation == 1 || r.fileOperation == 8))
            opens += static_cast<char>('0' + r.fileOperation);
    EXPECT_EQ(opens, "81");
    // The last request of the install is the read-back, which asks for five values at once.
    EXPECT_EQ(peer->Requests().back().ids, (std::vector<uint32_t>{102, 103, 313, 104, 22}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2], 1);
    // The camera object started at 2.8.0, so this shows that the read-back also updated its own
    // record.
    EXPECT_EQ(VersionText(camera.GetVersion(NLX_MessageDevice::kApplication)),
              VersionText(expected));
    EXPECT_TRUE(log.Contains(L"KvxFile - File type 'QzApp': install completed; new version is"));
    EXPECT_TRUE(log.Contains(L"Download file to Camera step 15. --- Success"));
}

// What the install panel shows: each stage with its percents.
TEST_F(FileInstallTest, TheStagesAndPercentsOfAnInstallInOrder) {
    const NLX_Version expected = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const std::string image = Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(5000, 'r'), expected);
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(expected)));
    });
    // Three progress steps for the commit, which appear below as the three entries of stage 7.
    peer->ScriptCommit({30, 70, 100});
    StageRecorder stages;
    EXPECT_EQ(Install(NLX_KMFTID_RAM_DISK, image, 0, &stages), NLX_STATUS_OK);
    // Starting, the reboot into the boot loader, the erase, then open, write,
    // commit and close with the file's percents, the reboot back and the end.
    EXPECT_EQ(stages.Text(),
              "2:0 8:0 6:2 3:3 5:4 5:12 5:19 5:27 7:27 7:32 7:39 9:39 9:52 8:52 8:54 10:100 ");
}

TEST_F(FileInstallTest, FromApplication289OnTheFirstRebootIsLeftOutAndTheLastIsForced) {
    // Only the camera's record moves to 2.8.9; the device still answers 2.8.0. Both differ from
    // the image's 2.9.0, so the write goes ahead.
    camera.SetDeviceVersion(NLX_MessageDevice::kApplication,
                            MakeVersion(2, 8, 9, L"2015/08/03 00:00:00"), false);
    camera.SetDeviceMode(0);
    const NLX_Version expected = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    const std::string image = Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(100, 'n'), expected);
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(expected)));
    });
    EXPECT_EQ(Install(NLX_KMFTID_RAM_DISK, image), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), image);
    // The device was in its application all along: only a forced reboot sets it.
    EXPECT_EQ(ModeSets(), (std::vector<int32_t>{3}));
    // Leaving out the first reboot does not leave out the erase.
    EXPECT_EQ(peer->FileRequests(8).size(), 1u);
}

TEST_F(FileInstallTest, ABareBootLoaderGoesOutWithFlags28ThenTheInstallRunsAgain) {
    camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                            MakeVersion(1, 0, 0, L"2010/05/01 00:00:00"), false);
    const NLX_Version expected = MakeVersion(2, 1, 0, L"2020/01/02 03:04:05");
    const std::string image = Image(NLX_KMFTID_UBOOT, "QzBoot", "bare boot loader", expected);
    // The first pass ends with this commit. The new version stored here is what lets the second
    // pass find nothing left to write.
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                        KvxValue::Text(VersionText(expected)));
    });
    EXPECT_EQ(Install(NLX_KMFTID_UBOOT, image), NLX_STATUS_OK);
    // The bare file, not the image; the write's own reboot into the boot
    // loader (flags 28) follows the boot-loader reboot before it.
    EXPECT_EQ(peer->File(NLX_KMFTID_UBOOT), "bare boot loader");
    // No set to mode 3 follows, unlike a plain application install: the second pass finds the
    // version in place and writes nothing.
    EXPECT_EQ(ModeSets(), (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(
        log.Contains(L"Successfully upgraded to new boot loader software.  Installing "
                     L"software again with new boot loader..."));
    // The second pass takes the whole image and finds the version in place.
    EXPECT_TRUE(log.Contains(L"KvxFile - File type 'QzBoot' already has expected version"));
    EXPECT_EQ(VersionText(camera.GetVersion(NLX_MessageDevice::kBootLoader)),
              VersionText(expected));
    // The last value is 1 although the second pass wrote nothing, so the write of the first pass
    // counts for the whole install.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2], 1);
}

TEST_F(FileInstallTest, ADeviceWithTheExpectedVersionGetsNoRebootAndNoWrite) {
    const NLX_Version expected = MakeVersion(2, 9, 0, L"2020/01/02 03:04:05");
    // Only the device gets the new version, while the camera object still holds 2.8.0. The install
    // can learn that nothing is needed only by asking, which is the single request checked below.
    peer->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text(VersionText(expected)));
    EXPECT_EQ(Install(NLX_KMFTID_RAM_DISK, Image(NLX_KMFTID_RAM_DISK, "QzApp", "abc", expected)),
              NLX_STATUS_OK);
    ASSERT_EQ(peer->Requests().size(), 1u);
    EXPECT_EQ(peer->Requests()[0].ids, (std::vector<uint32_t>{102}));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2], 0);
    EXPECT_TRUE(log.Contains(L"KvxFile - File type 'QzApp' already has expected version"));
}

TEST_F(FileInstallTest, AnOldBootLoaderRefusesAKernelBeforeAnythingIsSent) {
    // Both rounds use version 1.0.0 and differ only in the date, once from 2010 and once unset, so
    // it is the date that is tried here.
    for (const wchar_t* date : {L"2010/05/01 00:00:00", L""}) {
        NLX_Version old = MakeVersion(1, 0, 0, L"2010/05/01 00:00:00");
        if (*date == L'\0')
            old.date = NLX_Timestamp();  // never read: counts as old
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader, old, false);
        log.ExpectErrors();
        EXPECT_EQ(Install(NLX_KMFTID_UIMAGE, Image(NLX_KMFTID_UIMAGE, "QzKernel", "kernel",
                                                   MakeVersion(3, 0, 0, L"2020/01/01 00:00:00"))),
                  NLX_STATUS_OPERATION_FAILED);
        EXPECT_TRUE(
            log.Contains(L"KvxFile - The specified file type cannot be downloaded to the device."));
        EXPECT_TRUE(log.Contains(
            L"          Please update the boot loader and/or configuration then try again."));
        // Not even the kernel's version is asked for: the refusal comes ahead of all traffic. The
        // request list spans both rounds, so the second check covers the first as well.
        EXPECT_TRUE(peer->Requests().empty());
    }
}

TEST_F(FileInstallTest, AChildApplicationWithoutAVersionReadBackStillSucceeds) {
    // Written without the first reboot, and its version is not among the
    // values read back: no comparison.
    const NLX_Version expected = MakeVersion(1, 2, 3, L"2020/01/02 03:04:05");
    log.ExpectErrors();  // no version of it to ask for before
    EXPECT_EQ(Install(75, Image(75, "QzSeventyFive", "abc", expected)), NLX_STATUS_OK);
    // The whole image is stored, header included, in contrast to the bare boot loader above.
    EXPECT_EQ(peer->File(75), Image(75, "QzSeventyFive", "abc", expected));
    EXPECT_TRUE(ModeSets().empty());
    EXPECT_EQ(peer->FileRequests(8).size(), 0u);
}

}  // namespace kvx_test

namespace kvx_test {

// A child application promises the version of header item 3 (short, without
// a date), asked for as the child's own version before writing.
TEST_F(FileInstallTest, AChildApplicationIsCheckedAgainstTheVersionOfHeaderItem3) {
    const NLX_Version child = MakeVersion(1, 4, 2, L"");
    // The image carries two different versions, 2.9.0 for itself and 1.4.2 as header item 3. A
    // comparison with the wrong one would write the file in the first round below, where the child
    // already reports 1.4.2.
    const std::string image =
        Image(NLX_KMFTID_CHILD_APPLICATION, "QzChild", "child",
              MakeVersion(2, 9, 0, L"2020/01/02 03:04:05"), VersionText(child).c_str());
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION, KvxValue::Text(VersionText(child)));
    });
    // The order matters. The round that reports 1.4.2 must find no file on the device, and the
    // later round with 1.3.0 leaves one there; swapped, the has_value() check would see the file
    // of the earlier write.
    for (const NLX_Version& reported : {child, MakeVersion(1, 3, 0, L"")}) {
        peer->Store(NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION, KvxValue::Text(VersionText(reported)));
        const bool write = reported != child;
        EXPECT_EQ(Install(NLX_KMFTID_CHILD_APPLICATION, image), NLX_STATUS_OK);
        EXPECT_EQ(peer->File(NLX_KMFTID_CHILD_APPLICATION).has_value(), write);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[2], write ? 1 : 0);
        const std::string expected = VersionText(child);
        // Expected in both rounds, even the one that writes nothing, so this line is logged before
        // the version decides.
        EXPECT_TRUE(log.Contains(L"KvxFile - Starting file write: File type 'QzChild'; version '" +
                                 std::wstring(expected.begin(), expected.end())));
    }
    // The first request of the whole test, from the round without a write, asks for the child's
    // version.
    EXPECT_EQ(peer->Requests().front().ids,
              std::vector<uint32_t>{NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION});
}

// Boards whose boot loader is not checked (with five Error lines) or that
// need no reboot: an old boot loader does not stop a kernel on them.
TEST_F(FileInstallTest, TheListedModelsSkipTheBootLoaderCheckOrTheReboot) {
    const NLX_Version expected = MakeVersion(3, 0, 0, L"2020/01/01 00:00:00");
    const std::string image = Image(NLX_KMFTID_UIMAGE, "QzKernel", "kernel", expected);
    // Models 18 and 24 skip the check with five log lines and still erase; 28 and 33 log none of
    // those lines and do not erase.
    const struct {
        int32_t model;
        bool checkSkipped;  // the five lines
        bool erased;
    } cases[] = {{18, true, true}, {24, true, true}, {28, false, false}, {33, false, false}};
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 5)
            peer->Store(NLX_KMGID_KERNEL_SOFTWARE_VERSION, KvxValue::Text(VersionText(expected)));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The commit of the previous round left 3.0.0 on the device. Without going back to 2.0.0,
        // the next model would find the version in place and write nothing.
        peer->Store(NLX_KMGID_KERNEL_SOFTWARE_VERSION,
                    KvxValue::Text(VersionText(MakeVersion(2, 0, 0, L"2015/01/01 00:00:00"))));
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                                MakeVersion(1, 0, 0, L"2010/05/01 00:00:00"), false);
        camera.GetCommParams()->SetCameraModel(c.model);
        camera.SetDeviceMode(0);
        log.ExpectErrors();
        // The peer records requests over all four rounds, so each round looks only at what lies
        // beyond these baselines.
        const size_t before = peer->Requests().size();
        const size_t erasesBefore = peer->FileRequests(8).size();
        EXPECT_EQ(Install(NLX_KMFTID_UIMAGE, image), NLX_STATUS_OK);
        EXPECT_EQ(peer->File(NLX_KMFTID_UIMAGE), image);
        size_t lines = 0;
        // Counted rather than searched for once, since the exact number of lines is part of what
        // is checked.
        for (const nlx_test::CapturedEntry& e : log.Entries())
            if (e.text.find(L"KvxFile - Skipping boot loader version check on Quillarbor II") !=
                std::wstring::npos)
                ++lines;
        EXPECT_EQ(lines, c.checkSkipped ? 5u : 0u);
        // No reboot into the boot loader; the final reboot is forced.
        std::vector<int32_t> modes;
        // ModeSets() would cover the earlier rounds as well and give {3, 3} in the second, so the
        // same filter runs here from the baseline on.
        const std::vector<KvxRequest> requests = peer->Requests();
        for (size_t i = before; i < requests.size(); ++i)
            if (requests[i].type == 2 && requests[i].ids[0] == NLX_KMGID_MODE &&
                requests[i].values[1] == KvxValue::Int(3000))
                modes.push_back(requests[i].values[0].number);
        EXPECT_EQ(modes, std::vector<int32_t>{3});
        EXPECT_EQ(peer->FileRequests(8).size() - erasesBefore, c.erased ? 1u : 0u);
        // Otherwise the five lines of model 18 would add to those of model 24, giving 10, and
        // model 28 would not come out at 0.
        log.Clear();
    }
}

}  // namespace kvx_test
