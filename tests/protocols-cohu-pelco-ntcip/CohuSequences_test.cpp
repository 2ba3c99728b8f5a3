// The Cohu sequence factory, the models the version reply names and the
// defaults applied to a camera.

#include <gtest/gtest.h>

#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"
#include "support/LogCapture.h"

namespace {

using ModelGet = NLX_MessageSequenceCohuModelGet;
using Defaults = NLX_MessageSequenceCohuDefaultsGet;

// Feeds message ids to the Cohu sequence factory, reply texts to Identify and prepared cameras to
// ApplyDefaults, and compares the results with expected values. The defaults tests share one
// pattern: put features, model, version and read states in place by hand, call ApplyDefaults, then
// look at the states and texts it leaves. A read state of 0 afterwards means there is nothing left
// to fetch, while not read means the camera must still be asked. Model and version matter to both
// halves, since Identify derives them from a reply and ApplyDefaults chooses the preset names by
// them.
class CohuSequenceTest : public nlx_test::LogTest {};

class CohuDefaultsTest : public nlx_test::LogTest {
  protected:
    // Runs before the camera member is destroyed, so the shutdown meets a whole camera, and the
    // LogTest base outlives both.
    ~CohuDefaultsTest() override { camera.Shutdown(); }
    // Every read state of the rules' settings, or its first one only.
    std::vector<NLX_AtomicI32*> States(int32_t messageId) {
        std::vector<NLX_AtomicI32*> states;
        NLX_CameraMessageRow row;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
        // compile in a function that returns a vector.
        EXPECT_TRUE(NLX_FindCameraMessage(messageId, row)) << messageId;
        // The pointers lead to the camera's own states, so the tests can set them before
        // ApplyDefaults and check them after it. Write states are left out of both.
        for (const NLX_CameraMarkedState& s : NLX_CameraMessageStates(camera, row, 0))
            if (!s.write)
                states.push_back(s.state);
        return states;
    }
    void Version(const wchar_t* text) {
        NLX_Version version;
        ASSERT_EQ(version.FromString(text, NLX_FORMAT_VERSION_SHORT), NLX_STATUS_OK);
        camera.SetApplicationVersion(version, false);
    }
    nlx_test::PelcoCamera camera{NLX_PROTOCOL_COHU};
};

TEST_F(CohuSequenceTest, TheFactoryMakesTheSequencesItServes) {
    // Needed because ids 37 and 130 are meant to be refused.
    log.ExpectErrors();
    struct Row {
        int32_t id;
        bool made;
    };
    const Row rows[] = {{16, true},  {17, true},  {112, true}, {113, true}, {128, true},
                        {129, true}, {144, true}, {145, true}, {173, true}, {175, true},
                        {200, true}, {201, true}, {225, true}, {229, true}, {234, true},
                        {242, true}, {245, true}, {250, true}, {273, true}, {274, true},
                        {276, true}, {287, true}, {332, true}, {37, false}, {130, false}};
    for (const Row& r : rows) {
        // Null again on each round, so the check below also shows that a refused id leaves the
        // pointer unset.
        NLX_Message* out = nullptr;
        EXPECT_EQ(NLX_CreateMessageSequenceCohu(r.id, out),
                  r.made ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER)
            << r.id;
        EXPECT_EQ(out != nullptr, r.made) << r.id;
        if (out)
            out->Release();
    }
}

TEST_F(CohuSequenceTest, VersionRepliesNameTheModel) {
    log.ExpectErrors();
    struct Case {
        std::wstring reply;
        int32_t model;
        std::wstring text;
        int32_t major, minor, build;  // major -1: invalid
    };
    // The text alone does not settle the model: "Quillarbor SD" gives 7 with 5.1.28c but 21 with
    // 5.6.1r. "V-ORN FX" also begins like "V-ORN" and must still give 23, not 15. What stands
    // between name and version varies, from one or two spaces to "-V" and "-XQ". An unknown reply
    // falls back to model 8 with no text.
    const Case cases[] = {
        {L"QZ720P-H.264 5.2.10r", 6, L"QZ720P-H.264", 5, 2, 10},
        {L"QZ720P-RTII  4.1.3r", 31, L"QZ720P-RTII", 4, 1, 3},
        {L"Quillarbor SD-V5.1.28c", 7, L"Quillarbor SD", 5, 1, 28},
        {L"Quillarbor SD-V5.6.1r", 21, L"Quillarbor SD", 5, 6, 1},
        {L"Quillarbor HD-V5.1.29r", 13, L"Quillarbor HD", 5, 1, 29},
        {L"V-ORN FX-XQ2.5.1r", 23, L"V-ORN FX", 2, 5, 1},
        {L"V-ORN-XQ2.4.1r", 15, L"V-ORN", 2, 4, 1},
        {L"Something else", 8, L"", -1, -1, -1},
        {L"QZ7", 8, L"", -1, -1, -1},  // shorter than any code
    };
    for (const Case& c : cases) {
        const ModelGet::Identity id = ModelGet::Identify(c.reply);
        EXPECT_EQ(id.model, c.model) << c.reply;
        EXPECT_EQ(id.text, c.text) << c.reply;
        EXPECT_EQ(id.version.major, c.major) << c.reply;
        EXPECT_EQ(id.version.minor, c.minor) << c.reply;
        EXPECT_EQ(id.version.build, c.build) << c.reply;
    }
    const ModelGet::Identity release = ModelGet::Identify(L"QZ720P-H.264 5.2.10r");
    // Only the low byte of the suffix is compared, so the test says nothing about its higher bits.
    EXPECT_EQ(release.version.suffix & 0xFF, 'r');
}

TEST_F(CohuDefaultsTest, SettingsACohuUnitCannotTellAreMarkedReadOrCleared) {
    // Features 59 and 76 stay unset on purpose, so that the settings presets and the privacy zones
    // take the unsupported path below.
    camera.ClearFeatures();
    camera.SetFeatures({44, 64, 75});  // exposure mode and compensation, sectors
    // Everything starts as not read, so a state found at 0 afterwards must have been cleared by
    // ApplyDefaults.
    for (size_t i = 0; i < Defaults::kMarkedReadCount; ++i)
        for (NLX_AtomicI32* s : States(Defaults::kMarkedRead[i].messageId))
            *s = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    for (size_t i = 0; i < Defaults::kClearedUnlessSupportedCount; ++i)
        for (NLX_AtomicI32* s : States(Defaults::kClearedUnlessSupported[i].messageId))
            *s = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    NLX_CameraZoneTable& zones = camera.GetZones();
    // Entry 2 is a sector, covered by feature 75, and its delayed read counts as still to do.
    // Entry 20 is a privacy zone without its feature, so its pending read must be dropped.
    zones.entries[2].nameReadState = NLX_STATUS_COM_READ_STATUS_DELAYED;
    zones.entries[20].nameReadState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    // Marks the second ID line as already read, so its empty text must survive while unread lines
    // receive defaults.
    camera.GetIdLines().entries[1].textReadState = NLX_STATUS_OK;
    camera.GetSetting(NLX_CS_CameraType).value = 9;
    camera.GetCameraParameters()->model = 6;
    ASSERT_EQ(Defaults::ApplyDefaults(camera), NLX_STATUS_OK);

    const int32_t notRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    struct Rules {
        const Defaults::ReadRule* rules;
        size_t count;
    };
    for (const auto& [rules, count] :
         {Rules{Defaults::kMarkedRead, Defaults::kMarkedReadCount},
          Rules{Defaults::kClearedUnlessSupported, Defaults::kClearedUnlessSupportedCount}})
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rules[i].messageId);
            // A negative feature means the rule has none to ask about, so it is tested first and
            // such a setting must end at 0. Otherwise support decides: with the features set
            // above, a rule on 75 would expect not read and one on 76 would expect 0.
            const bool readable =
                rules[i].feature >= 0 && camera.IsFeatureSupported(rules[i].feature);
            for (NLX_AtomicI32* s : States(rules[i].messageId))
                EXPECT_EQ(s->load(), readable ? notRead : 0);
        }
    const NLX_CameraParameters& p = *camera.GetCameraParameters();
    EXPECT_EQ(p.panRange.maximum.load(), 35999);
    EXPECT_EQ(p.zoomTeleMagnification.load(), 3500);
    EXPECT_EQ(camera.GetSettingsPresets().count.load(), 0);  // without feature 59
    // Zones: a sector still to read marks the list; privacy zones need 76.
    EXPECT_EQ(zones.namesReadState.load(), notRead);
    EXPECT_EQ(zones.entries[20].nameReadState.load(), 0);
    // ID lines: five, the unread ones with their default texts.
    EXPECT_EQ(camera.GetIdLineCount(), 5);
    std::wstring text;
    camera.GetIdLineText(4, text);  // the text stays to be read
    EXPECT_EQ(text, L"ID Line 5 (Alarm Line 3)");
    // The string still holds the default of index 4, so an empty result shows that this call
    // replaced it.
    camera.GetIdLineText(1, text);
    EXPECT_EQ(text, L"");
}

// The analog models: old firmware cannot tell its preset names, and builds
// before 94 cannot tell two of them.
TEST_F(CohuDefaultsTest, AnalogFirmwareDecidesWhichPresetNamesAreRead) {
    struct Case {
        int32_t model;
        const wchar_t* version;
        const wchar_t *first, *thirtyFifth;
        int32_t firstState;
    };
    const int32_t notRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    // With 5.1.28c, model 7 gets all its names made up and nothing is left to read. With 5.1.29r,
    // model 14 reads its names, but build 29 is below 94, so index 34 gets a fixed text instead.
    // At build 94 that exception ends.
    const Case cases[] = {
        {7, L"5.1.28c", L"Preset 1", L"Preset 35", 0},
        {13, L"5.1.27r", L"Preset 1", L"Preset 35", 0},
        {14, L"5.1.29r", L"", L"Unable to read", notRead},
        {7, L"5.1.94r", L"", L"", notRead},
        {6, L"5.1.28c", L"", L"", notRead},  // a network model reads them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // One camera serves all the cases, so names and read states left by the case before must
        // be wiped first; otherwise "Preset 1" would still be there when a later case expects an
        // empty name.
        for (uint32_t i = 0; i < 64; ++i) camera.SetPresetName(i, L"");
        for (NLX_CameraPreset& preset : camera.GetPresets().entries) preset.nameReadState = notRead;
        camera.GetPresets().namesReadState = notRead;
        // Model and version must both be in place before ApplyDefaults, which chooses by the pair:
        // 5.1.28c skips the reading for model 7 but not for model 6.
        camera.GetCameraParameters()->model = c.model;
        Version(c.version);
        ASSERT_EQ(Defaults::ApplyDefaults(camera), NLX_STATUS_OK);
        EXPECT_EQ(camera.GetPresetName(0), c.first);
        EXPECT_EQ(camera.GetPresetName(34), c.thirtyFifth);
        EXPECT_EQ(camera.GetPresets().entries[0].nameReadState.load(), c.firstState);
        EXPECT_EQ(camera.GetPresets().namesReadState.load(), c.firstState);
    }
    // The log is checked once after all cases; the line gives the version without its suffix
    // letter.
    EXPECT_TRUE(log.Contains(L"Cohu - Skip reading preset names for version 5.1.28"));
}

}  // namespace
