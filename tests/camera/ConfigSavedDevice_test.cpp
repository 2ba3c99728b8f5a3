/*
 * Drives saving and loading of camera configuration files through NLX_ConfigSavedDevice, for whole
 * configurations and for templates holding one group. The fixture's Save and Load bind a camera
 * and a kind to a new content object, hand it to NLX_SaveConfigFile or NLX_LoadConfigFile and
 * return the status. Round-trip tests fill one camera or group, save it, load the file into
 * another and compare the two as XML text. Refusal tests look at the status and, where the model
 * is at issue, at the camera's read counter, which must stay 0. Steps expected to log failures
 * come after log.ExpectErrors(), and log.Strict() ends that tolerance.
 */
#include "camera/ConfigSavedDevice.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "camera/ConfigTestCamera.h"
#include "core/StringConvert.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesCameraTask.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/FilledProperties.h"
#include "deviceprops/GroupTestUtil.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

using nlx_test::ConfigTestCamera;

// Binary mode hands back the "\r\n" line ends unchanged, so two results can be compared byte for
// byte. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Widens byte by byte, which is right for ASCII paths. In a UTF-8 name a character of two bytes
// would become two wide characters.
std::wstring Wide(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

// Turns the property tree into one string, so a single comparison shows a difference in any value
// that is written out. A failed load is checked the same way, with one string taken before and one
// after.
std::string PropertiesXml(const NLX_Camera& camera) {
    return nlx_test::WriteGroup(*camera.GetDeviceProperties());
}

// The mask drops the file type bits and keeps the nine permission bits, so the result compares
// with an octal literal: a regular file with st_mode 0100600 gives 0600. Because info starts
// zeroed, a stat that fails and leaves it alone gives 0, and a check for 0600 then fails.
mode_t FileMode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// A behaviour group with the periodic PTZ initialisation task, enabled.
void FillBehavior(NLX_DevicePropertiesBehavior& group) {
    // An ASSERT returns from this function only. The calling test goes on after a failure here,
    // though it is already marked as failed.
    ASSERT_EQ(group.SetPeriodicPtzInitEnabled(true), 0);
    NLX_DevicePropertiesCameraTask* task = group.FindPeriodicPtzInitTask();
    ASSERT_NE(task, nullptr);
    // idle is a local object, so the edits below reach the task only through the SetIdleCondition
    // call at the end.
    NLX_TaskIdleConditionInfo idle = task->GetIdleCondition();
    idle.SetStartIf(true);
    ASSERT_EQ(idle.SetDelayUnits(NLX_TIMESPAN_MINUTES), 0);
    ASSERT_EQ(idle.SetDelayValue(5), 0);
    ASSERT_EQ(task->SetIdleCondition(idle), 0);
}

// A document of the internal format around the given root content.
std::string Document(const std::string& root) {
    // The root goes in verbatim, neither escaped nor checked, so a test can pass unbalanced XML
    // such as a start tag without its end tag.
    return "<?KVX internal XML format version "
           "1.0?>\r\n<kvx>\r\n<softwareversion>3.10.0.r</softwareversion>\r\n"
           "<filedate>2026/08/24 10:00:00</filedate>\r\n" +
           root + "\r\n</kvx>\r\n";
}

// GoogleTest builds a new fixture for each test, so every test has a TempFolder object of its own.
// The inherited log decides whether logged errors are tolerated at a given moment.
class ConfigSavedDeviceTest : public nlx_test::LogTest {
  protected:
    std::string Path(const std::string& name) const { return folder / name; }
    // The kind is an argument and is not derived from the extension of the name, so a test may
    // pair any kind with any file name. The content object lives for this one call and carries
    // nothing over to the next.
    NLX_Status Save(NLX_Camera& camera, int32_t kind, const std::string& name) {
        NLX_ConfigSavedDevice content(&camera, kind);
        return NLX_SaveConfigFile(Wide(Path(name)), content);
    }
    // As in Save, the extension plays no part here. That lets a test read a tasks file as an
    // overlay, or stream content out of a .kvxcfg file.
    NLX_Status Load(NLX_Camera& camera, int32_t kind, const std::string& name) {
        NLX_ConfigSavedDevice content(&camera, kind);
        return NLX_LoadConfigFile(Wide(Path(name)), content);
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a Load can open it. An existing file of that name is truncated, so a loop can
    // reuse one name.
    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    nlx_test::TempFolder folder;
};

// The whole configuration is the fallback for a path that matches no template extension, not an
// error. The rows show what misses: upper case, a further extension after the known one, the bare
// word without its dot, and an empty path.
TEST(ConfigFileKindTest, ExtensionComparedExactly) {
    const struct {
        const wchar_t* path;
        int32_t kind;
    } cases[] = {
        {L"/a/b.kvxoverlay", NLX_CONFIG_KIND_OVERLAY},
        {L"b.kvxtasks", NLX_CONFIG_KIND_TASKS},
        {L"b.kvxaccess", NLX_CONFIG_KIND_ACCESS},
        {L"b.kvxstreams", NLX_CONFIG_KIND_STREAMS},
        {L"LastConfig.kvxcfg", NLX_CONFIG_KIND_WHOLE},
        {L"b.KVXOVERLAY", NLX_CONFIG_KIND_WHOLE},
        {L"b.kvxtasks.bak", NLX_CONFIG_KIND_WHOLE},
        {L"kvxaccess", NLX_CONFIG_KIND_WHOLE},
        {L"", NLX_CONFIG_KIND_WHOLE},
    };
    for (const auto& c : cases) EXPECT_EQ(NLX_ConfigFileKindFromPath(c.path), c.kind) << c.path;
}

// Changes values in several groups of one camera, so that the comparison at the end covers more
// than defaults.
TEST_F(ConfigSavedDeviceTest, WholeConfigurationRoundTrips) {
    ConfigTestCamera first(9);
    NLX_DeviceProperties& properties = *first.GetDeviceProperties();
    nlx_test::FillGroups(properties);
    properties.EditAddress(true).Parse(L"192.168.1.20");
    properties.SetEthernetMtu(1400);
    properties.GetVideo()->GetStream(0)->SetResolution(5);
    FillBehavior(*properties.GetBehavior());
    ASSERT_EQ(Save(first, NLX_CONFIG_KIND_WHOLE, "a.kvxcfg"), 0);

    ConfigTestCamera second(9);
    // Guard for the comparison below: if both cameras were equal before the load, equality
    // afterwards would prove nothing.
    ASSERT_NE(PropertiesXml(second), PropertiesXml(first));
    ASSERT_EQ(Load(second, NLX_CONFIG_KIND_WHOLE, "a.kvxcfg"), 0);
    // The counter rises on entry to ReadConfiguration, so 1 means that the load handed the
    // product-line element to the camera exactly once.
    EXPECT_EQ(second.reads, 1);
    EXPECT_EQ(PropertiesXml(second), PropertiesXml(first));
    // Users, SNMP communities and server passwords live in this file.
    EXPECT_EQ(FileMode(Path("a.kvxcfg")), 0600u);
}

// One filled camera is saved once per template kind. Each file is loaded into a fresh camera under
// its own kind, then offered under the other kinds, where it must be refused.
TEST_F(ConfigSavedDeviceTest, TemplatesRoundTripAndRefuseOtherKinds) {
    ConfigTestCamera first(6);
    NLX_DeviceProperties& properties = *first.GetDeviceProperties();
    nlx_test::FillGroups(properties);
    FillBehavior(*properties.GetBehavior());
    properties.GetVideo()->GetStream(0)->SetBitRate(2500);
    properties.GetVideo()->GetOverlay()->SetName(L"Overlay of the first");

    const struct {
        int32_t kind;
        const char* file;
        // A function and not a pointer, because the receiving camera is created inside the loop.
        // The same row picks the matching group out of either camera.
        std::function<NLX_DevicePropertiesBase*(NLX_Camera&)> group;
    } cases[] = {
        {NLX_CONFIG_KIND_OVERLAY, "t.kvxoverlay",
         [](NLX_Camera& c) { return c.GetDeviceProperties()->GetVideo()->GetOverlay(); }},
        {NLX_CONFIG_KIND_TASKS, "t.kvxtasks",
         [](NLX_Camera& c) {
             return c.GetDeviceProperties()->GetChild(NLX_DeviceProperties::kBehavior);
         }},
        {NLX_CONFIG_KIND_ACCESS, "t.kvxaccess",
         [](NLX_Camera& c) {
             return c.GetDeviceProperties()->GetChild(NLX_DeviceProperties::kAccessControl);
         }},
        {NLX_CONFIG_KIND_STREAMS, "t.kvxstreams",
         [](NLX_Camera& c) { return c.GetDeviceProperties()->GetVideo(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Save(first, c.kind, c.file), 0);
        // A new receiver for each kind, so a group that arrived with one template cannot make the
        // next one look loaded.
        ConfigTestCamera second(6);
        ASSERT_EQ(Load(second, c.kind, c.file), 0);
        // The streams file leaves the overlay out, so the text of the two video groups would
        // differ: the first camera's overlay was renamed and the second keeps its default name.
        // Single values are compared instead.
        if (c.kind == NLX_CONFIG_KIND_STREAMS) {
            // The streams arrive; the overlay of the receiving camera stays.
            EXPECT_EQ(second.GetDeviceProperties()->GetVideo()->GetStream(0)->GetBitRate(), 2500);
            EXPECT_EQ(second.GetDeviceProperties()->GetVideo()->GetOverlay()->GetName(),
                      L"Video Overlay 1");
        } else {
            EXPECT_EQ(nlx_test::WriteGroup(*c.group(second)),
                      nlx_test::WriteGroup(*c.group(first)));
        }
        // A template is read straight into its group. The camera's ReadConfiguration, which counts
        // the reads, takes no part.
        EXPECT_EQ(second.reads, 0);

        log.ExpectErrors();
        // Steps through the numeric range of kinds from whole to streams and leaves out the kind
        // the file was saved with. A new kind inside that range is tried without a change here.
        for (int32_t other = NLX_CONFIG_KIND_WHOLE; other <= NLX_CONFIG_KIND_STREAMS; ++other) {
            if (other != c.kind) {
                EXPECT_EQ(Load(second, other, c.file), NLX_STATUS_FILE_INVALID_FORMAT) << other;
            }
        }
        log.Strict();
    }
    // The overlay is not in this list, because its mode follows the umask, as
    // OverlayGroupAloneRoundTrips checks.
    EXPECT_EQ(FileMode(Path("t.kvxaccess")), 0600u);
    EXPECT_EQ(FileMode(Path("t.kvxtasks")), 0600u);
    EXPECT_EQ(FileMode(Path("t.kvxstreams")), 0600u);
}

TEST_F(ConfigSavedDeviceTest, StreamsTemplateNeverCarriesTheOverlay) {
    ConfigTestCamera camera(9);
    NLX_DevicePropertiesVideo& video = *camera.GetDeviceProperties()->GetVideo();
    const std::string before = nlx_test::WriteGroup(video);
    // Shows that the video group does write an overlay element by itself. Without this, its
    // absence from the file could just mean that there was none to write.
    ASSERT_NE(before.find("<overlay id="), std::string::npos);
    ASSERT_EQ(Save(camera, NLX_CONFIG_KIND_STREAMS, "s.kvxstreams"), 0);
    const std::string file = ReadFile(Path("s.kvxstreams"));
    // Start and end tag are searched for separately, so an end tag left behind without its start
    // is caught too.
    EXPECT_EQ(file.find("<overlay id="), std::string::npos) << file;
    EXPECT_EQ(file.find("</overlay>"), std::string::npos) << file;
    EXPECT_NE(file.find("<videostreams>"), std::string::npos) << file;
    // Saving must leave the camera as it was. Whatever keeps the overlay out of the file, the
    // group has to write the same text afterwards and still own its overlay.
    EXPECT_EQ(nlx_test::WriteGroup(video), before);
    EXPECT_NE(video.GetOverlay(), nullptr);
}

// Covers an overlay that belongs to no camera: the content object gets just the group, is saved,
// and is then pointed at a second group to load into.
TEST_F(ConfigSavedDeviceTest, OverlayGroupAloneRoundTrips) {
    NLX_DevicePropertiesVideoOverlay overlay;
    overlay.AssignDefaultIdAndName(0);
    overlay.SetName(L"Shared overlay");
    overlay.SetBaseFontScale(150);
    NLX_ConfigSavedDevice content;
    content.SetOverlay(&overlay);
    // SetOverlay alone settles the kind. No camera is needed, and GetCamera stays null.
    EXPECT_EQ(content.GetKind(), NLX_CONFIG_KIND_OVERLAY);
    EXPECT_EQ(content.GetCamera(), nullptr);
    ASSERT_EQ(NLX_SaveConfigFile(Wide(Path("o.kvxoverlay")), content), 0);

    NLX_DevicePropertiesVideoOverlay loaded;
    // The same object now serves as the target of a load. The group set last is the one that is
    // filled, while the first overlay stays as the reference for the comparison.
    content.SetOverlay(&loaded);
    ASSERT_EQ(NLX_LoadConfigFile(Wide(Path("o.kvxoverlay")), content), 0);
    EXPECT_EQ(nlx_test::WriteGroup(loaded), nlx_test::WriteGroup(overlay));
    // Nothing secret in an overlay: the usual mode under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(FileMode(Path("o.kvxoverlay")), 0666u & ~mask);
}

// Which line a model belongs to follows from ConfigTestCamera::LineId: 28 and 31 write element 1;
// 25, 30 and 33 write element 2; other models write element 0. The file of model 9 therefore holds
// element 0 and the file of model 30 holds element 2.
TEST_F(ConfigSavedDeviceTest, AnotherProductLineIsRefusedBeforeReading) {
    ConfigTestCamera quillarbor(9);
    nlx_test::FillGroups(*quillarbor.GetDeviceProperties());
    ASSERT_EQ(Save(quillarbor, NLX_CONFIG_KIND_WHOLE, "q.kvxcfg"), 0);
    ConfigTestCamera trevo(30);
    ASSERT_EQ(Save(trevo, NLX_CONFIG_KIND_WHOLE, "t.kvxcfg"), 0);

    log.ExpectErrors();
    // Each row pairs a model with a file of another line. Model 25 reading q.kvxcfg, for example,
    // expects element 2 and meets element 0.
    const struct {
        int32_t model;
        const char* file;
    } refused[] = {
        {28, "q.kvxcfg"}, {31, "q.kvxcfg"}, {25, "q.kvxcfg"}, {6, "t.kvxcfg"}, {28, "t.kvxcfg"}};
    for (const auto& r : refused) {
        ConfigTestCamera camera(r.model);
        const std::string before = PropertiesXml(camera);
        EXPECT_EQ(Load(camera, NLX_CONFIG_KIND_WHOLE, r.file),
                  NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL)
            << r.model;
        // The refusal has to come at the product line's start tag, before ReadConfiguration is
        // entered. That is why the properties can still be compared with the text taken before the
        // load.
        EXPECT_EQ(camera.reads, 0) << r.model;
        EXPECT_EQ(PropertiesXml(camera), before) << r.model;
    }
    EXPECT_TRUE(log.Contains(L"for another product line"));
    log.Strict();

    // Same line, another model of it: accepted.
    ConfigTestCamera sister(33);
    EXPECT_EQ(Load(sister, NLX_CONFIG_KIND_WHOLE, "t.kvxcfg"), 0);
    // Model 8 has no case of its own in LineId and falls to element 0, the same as model 9, so the
    // file is accepted.
    ConfigTestCamera generic(8);
    EXPECT_EQ(Load(generic, NLX_CONFIG_KIND_WHOLE, "q.kvxcfg"), 0);
}

TEST_F(ConfigSavedDeviceTest, ModelOutsideTheAcceptedListIsRefused) {
    ConfigTestCamera source(6);
    ASSERT_EQ(Save(source, NLX_CONFIG_KIND_WHOLE, "m.kvxcfg"), 0);
    log.ExpectErrors();
    // By LineId these models write the same element as model 6, so the product line matches the
    // file. What is refused here is the model itself, again before anything is read.
    for (int32_t model : {11, 16, 24, 27}) {
        ConfigTestCamera camera(model);
        EXPECT_EQ(Load(camera, NLX_CONFIG_KIND_WHOLE, "m.kvxcfg"),
                  NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL)
            << model;
        EXPECT_EQ(camera.reads, 0);
    }
    EXPECT_FALSE(NLX_IsConfigFileCameraModel(0));
    EXPECT_TRUE(NLX_IsConfigFileCameraModel(33));
}

TEST_F(ConfigSavedDeviceTest, RootContentIsCheckedByKind) {
    ConfigTestCamera source(6);
    ASSERT_EQ(Save(source, NLX_CONFIG_KIND_WHOLE, "base.kvxcfg"), 0);
    const std::string whole = ReadFile(Path("base.kvxcfg"));
    // Cuts the device element out of a real file for use in the cases below. The 9 added to the
    // end position is the length of "</device>", which puts deviceEnd just past the tag.
    const size_t deviceAt = whole.find("<device>");
    const size_t deviceEnd = whole.find("</device>") + 9;
    // Has to come before substr, which throws std::out_of_range when the start position is npos.
    ASSERT_NE(deviceAt, std::string::npos);
    const std::string device = whole.substr(deviceAt, deviceEnd - deviceAt);

    constexpr int32_t W = NLX_CONFIG_KIND_WHOLE;
    constexpr int32_t S = NLX_CONFIG_KIND_STREAMS;
    // In a root, %D is replaced by the saved device element and %E by the same element with a
    // comment after its start tag. The rows show the rule for a whole configuration: comments and
    // some neighbours of the device are accepted, a template's element in its place is not, a
    // product line that does not fit gives the model status, and a root that is never closed gives
    // end of file.
    const struct {
        int32_t kind;
        const char* root;
        NLX_Status status;
    } cases[] = {
        {W,
         "<kvxconfiguration><version>2</version>%D<devicelist></devicelist><other>x</other></"
         "kvxconfiguration>",
         0},
        {W, "<kvxconfiguration><!-- saved by hand -->%D</kvxconfiguration>", 0},
        {W, "<kvxconfiguration><overlay></overlay>%D</kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><videostreams></videostreams></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><kvxconfiguration></kvxconfiguration></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><quillarbor></quillarbor></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><device><device></device></device></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><device><model>6</model></device></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration><device><simulator></simulator></device></kvxconfiguration>",
         NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
        {W, "<other></other>", NLX_STATUS_FILE_INVALID_FORMAT},
        {W, "<kvxconfiguration>%D", NLX_STATUS_FILE_END_OF_FILE},
        {W, "<kvxconfiguration>%E</kvxconfiguration>", 0},
        {S,
         "<kvxconfiguration><videostreams><!-- c "
         "--><video></video></videostreams></kvxconfiguration>",
         0},
        {S, "<kvxconfiguration><videostreams/></kvxconfiguration>", 0},
        {S, "<kvxconfiguration><videostreams><audio></audio></videostreams></kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {S,
         "<kvxconfiguration><videostreams><video></video><video></video></videostreams></"
         "kvxconfiguration>",
         NLX_STATUS_FILE_INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        std::string root = c.root;
        // Replaces the first marker found, which is enough because no root holds more than one. A
        // root without a marker is used as it stands.
        if (size_t at = root.find("%D"); at != std::string::npos)
            root.replace(at, 2, device);
        // "<device>" is 8 characters long, so substr(8) drops the saved start tag, and the new
        // text puts it back followed by the comment.
        if (size_t at = root.find("%E"); at != std::string::npos)
            root.replace(at, 2, "<device><!-- by hand -->" + device.substr(8));
        // The stream cases use the .kvxcfg name as well, since Load takes the kind from the row.
        WriteText("c.kvxcfg", Document(root));
        ConfigTestCamera camera(6);
        // Errors are tolerated just for the failing rows, so a row that should succeed also fails
        // the test if it logs an error.
        if (c.status != 0)
            log.ExpectErrors();
        EXPECT_EQ(Load(camera, c.kind, "c.kvxcfg"), c.status) << c.root;
        log.Strict();
    }
}

// Goes through three ways a save can fail: content that cannot be written, a disk that refuses the
// bytes, and a folder that does not exist. After the first two the earlier file must still hold
// its old bytes.
TEST_F(ConfigSavedDeviceTest, FailedWriteKeepsThePreviousFile) {
    ConfigTestCamera camera(6);
    ASSERT_EQ(Save(camera, NLX_CONFIG_KIND_WHOLE, "keep.kvxcfg"), 0);
    const std::string previous = ReadFile(Path("keep.kvxcfg"));
    // Changes the camera after the first save, so that a write that did get through would show up
    // as different bytes.
    nlx_test::FillGroups(*camera.GetDeviceProperties());

    log.ExpectErrors();
    // The document cannot be built: no group to write.
    NLX_ConfigSavedDevice empty(nullptr, NLX_CONFIG_KIND_ACCESS);
    EXPECT_EQ(NLX_SaveConfigFile(Wide(Path("keep.kvxcfg")), empty),
              NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    EXPECT_EQ(ReadFile(Path("keep.kvxcfg")), previous);

    // The disk refuses the bytes half way (a file size limit stands in for a
    // full disk).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail with
    // an error that the save can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its value, so an unprivileged process
    // may raise the soft one again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const NLX_Status status = Save(camera, NLX_CONFIG_KIND_WHOLE, "keep.kvxcfg");
    // The limit applies to every file the process writes, so it is lifted before any expectation
    // runs. The signal handler comes back after it, because the signal must stay ignored while the
    // small limit holds.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(ReadFile(Path("keep.kvxcfg")), previous);
    EXPECT_TRUE(log.Contains(L"Failed to write"));

    // A folder that does not exist: nothing is created.
    EXPECT_EQ(Save(camera, NLX_CONFIG_KIND_WHOLE, "missing/x.kvxcfg"), NLX_STATUS_FILE_OPEN_FAILED);
    log.Strict();

    // Nothing is left beside the file.
    int entries = 0;
    // Counts whatever is in the folder, so a partly written or temporary file left by a failed
    // save would be noticed.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "keep.kvxcfg");
    }
    EXPECT_EQ(entries, 1);
    // The same save works once the limit is gone, and its bytes differ from the old ones. This
    // proves that the comparisons with previous above could have failed.
    ASSERT_EQ(Save(camera, NLX_CONFIG_KIND_WHOLE, "keep.kvxcfg"), 0);
    EXPECT_NE(ReadFile(Path("keep.kvxcfg")), previous);
}

// Calls Write directly, without a file. Without a camera the whole configuration reports a format
// error and the templates a model error; with a camera, the two kinds that cannot be saved report
// an invalid call.
TEST_F(ConfigSavedDeviceTest, WriteFailuresByKind) {
    log.ExpectErrors();
    const struct {
        bool camera;
        int32_t kind;
        NLX_Status status;
    } cases[] = {
        {false, NLX_CONFIG_KIND_WHOLE, NLX_STATUS_FILE_INVALID_FORMAT},
        {false, NLX_CONFIG_KIND_OVERLAY, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
        {false, NLX_CONFIG_KIND_TASKS, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
        {false, NLX_CONFIG_KIND_ACCESS, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
        {false, NLX_CONFIG_KIND_STREAMS, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
        {true, NLX_CONFIG_KIND_DEVICE_STORED, NLX_STATUS_INVALID_CALL},
        {true, 9, NLX_STATUS_INVALID_CALL},
    };
    ConfigTestCamera camera(6);
    for (const auto& c : cases) {
        NLX_ConfigSavedDevice content(c.camera ? &camera : nullptr, c.kind);
        NLX_XmlWriter writer;
        std::string out;
        ASSERT_EQ(writer.Open(&out, NLX_XML_FORM_BARE, L""), 0);
        EXPECT_EQ(content.Write(writer), c.status) << c.kind;
        // The root start tag is out before the failure.
        EXPECT_EQ(out.rfind("<kvxconfiguration>", 0), 0u) << out;
    }
}

TEST_F(ConfigSavedDeviceTest, GroupsGivenToTheObjectStandInForTheCameras) {
    ConfigTestCamera camera(6);
    NLX_DevicePropertiesAccessControl access;
    NLX_DevicePropertiesVideo video;
    NLX_ConfigSavedDevice content(&camera, NLX_CONFIG_KIND_ACCESS);
    // With no group given, the getters fall back to the groups of the camera.
    EXPECT_EQ(content.GetAccessControl(), camera.GetDeviceProperties()->GetAccessControl());
    EXPECT_EQ(content.GetOverlay(), camera.GetDeviceProperties()->GetVideo()->GetOverlay());
    content.SetAccessControl(&access);
    content.SetVideo(&video);
    EXPECT_EQ(content.GetAccessControl(), &access);
    EXPECT_EQ(content.GetVideo(), &video);
    // No overlay was given, so the getter goes through the video group set above and no longer
    // through the camera's.
    EXPECT_EQ(content.GetOverlay(), video.GetOverlay());
    // Setting the camera again drops the groups given before, so GetVideo returns to the camera's
    // own.
    content.SetCamera(&camera, NLX_CONFIG_KIND_STREAMS);
    EXPECT_EQ(content.GetVideo(), camera.GetDeviceProperties()->GetVideo());
}

// A device's own stored element: the product-line element alone.
TEST_F(ConfigSavedDeviceTest, StoredElementOfTheDevice) {
    // Model 28 writes element 1, so in the table below model 31, which shares it, can read the
    // result, while 6 (element 0) and 30 (element 2) are refused.
    ConfigTestCamera source(28);
    source.GetDeviceProperties()->SetDeviceName(L"Stored");
    std::string element;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&element, NLX_XML_FORM_STANDARD, L""), 0);
    ASSERT_EQ(source.WriteConfiguration(writer), 0);
    ASSERT_EQ(writer.Close(), 0);

    const struct {
        int32_t model;
        NLX_Status status;
    } cases[] = {{31, 0},
                 {28, 0},
                 {6, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL},
                 {30, NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL}};
    for (const auto& c : cases) {
        ConfigTestCamera camera(c.model);
        NLX_ConfigSavedDevice content(&camera, NLX_CONFIG_KIND_DEVICE_STORED);
        // Reading moves the reader forward, so each case opens a new one over the same text.
        NLX_XmlReader reader;
        ASSERT_EQ(reader.Open(element, NLX_XML_FORM_STANDARD), 0);
        if (c.status != 0)
            log.ExpectErrors();
        EXPECT_EQ(content.Read(reader), c.status) << c.model;
        // A refused element must leave the device name at its default, so the name tells whether
        // anything was taken over.
        EXPECT_EQ(camera.GetDeviceProperties()->GetDeviceName(), c.status == 0 ? L"Stored" : L"")
            << c.model;
        log.Strict();
    }
    log.ExpectErrors();
    // A null camera has a status of its own here, unlike the model error that the templates report
    // when writing without one.
    NLX_ConfigSavedDevice none(nullptr, NLX_CONFIG_KIND_DEVICE_STORED);
    NLX_XmlReader reader;
    ASSERT_EQ(reader.Open(element, NLX_XML_FORM_STANDARD), 0);
    EXPECT_EQ(none.Read(reader), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

}  // namespace
