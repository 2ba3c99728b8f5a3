/*
 * Exercises the camera actions in three ways: as readable text, as XML written and read back, and
 * as commands sent to a fake camera. Small helpers build an action with its setting, describe it,
 * write it, or parse a list. Execution tests set the state the fake camera reports, run an action,
 * then compare the ordered call strings it recorded, so a skipped command shows up as a missing
 * entry. The same fake counts the holds taken, which lets tests check that control of the camera
 * is given back.
 */
#include "deviceprops/CameraAction.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "FakeCameraActionTarget.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::FakeCameraActionTarget;

// GoogleTest builds a new fixture for each test, so the calls, holds and camera state recorded by
// one test never reach the next.
class CameraActionTest : public nlx_test::LogTest {
  protected:
    // Fills in nothing but the camera pointer. The fixture keeps ownership of the camera, which
    // outlives the call.
    NLX_Status Run(NLX_CameraAction& action) {
        NLX_CameraActionParameters parameters;
        parameters.camera = &camera;
        return action.Execute(parameters);
    }

    FakeCameraActionTarget camera;
};

// The reported status is the one from Write, taken before Close. Callers may omit it, but those
// testing a failure need it, because the returned text can hold the part written before the error.
std::string WriteAction(const NLX_CameraAction& action, NLX_Status* result = nullptr) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    NLX_Status status = action.Write(writer);
    if (result)
        *result = status;
    writer.Close();
    return CompactXml(out);
}

// The list's own start tag is consumed here, since Read expects the reader to stand just past it
// with the matching token. The first non-zero status is returned, so a failure to open the text or
// read that tag leaves the list untouched.
NLX_Status ReadList(NLX_CameraActionList& list, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    NLX_TokenCameraActionList token;
    status = token.ReadNext(reader);
    if (status != 0)
        return status;
    return list.Read(reader, token);
}

std::wstring Describe(const NLX_CameraAction& action) {
    std::wstring text;
    action.Describe(text, nullptr);
    return text;
}

// A is the concrete action and T is deduced from the argument, which is why index settings are
// passed as unsigned literals such as 2u. The result is handed over as a base pointer, ready for
// Append.
template <class A, class T>
std::unique_ptr<NLX_CameraAction> Make(const T& setting) {
    auto action = std::make_unique<A>();
    action->SetSetting(setting);
    return action;
}

// Sets just the flags. Expected texts such as "iris 0" depend on the defaults the structure gives
// its other fields.
NLX_stExposureParams Exposure(uint32_t flags) {
    NLX_stExposureParams p;
    p.flags = flags;
    return p;
}

TEST_F(CameraActionTest, DescriptionsOfTheSimpleActionsAndLists) {
    NLX_CameraActionList list;
    EXPECT_EQ(Describe(list), L"<None>");
    // Indexes are stored from zero but shown from one, so 2 reads as preset 3. The tour with index
    // 0 below likewise reads as tour 1.
    list.Append(Make<NLX_CameraActionGotoPreset>(2u));
    EXPECT_EQ(Describe(list), L"Go to preset 3");

    NLX_CameraActionList two;
    two.Append(std::make_unique<NLX_CameraActionStopTour>());
    two.Append(std::make_unique<NLX_CameraActionInitializePtz>());
    EXPECT_EQ(Describe(two), L"Stop all tours, Initialize PTZ positioning");

    EXPECT_EQ(Describe(*Make<NLX_CameraActionStartTour>(0u)), L"Start tour 1");
    EXPECT_EQ(Describe(NLX_CameraActionSetWhiteBalance()), L"Set white balance Auto");
    // Gains appear in the text for manual mode, red before blue. The default action above shows
    // the mode alone.
    EXPECT_EQ(
        Describe(*Make<NLX_CameraActionSetWhiteBalance>(NLX_stWhiteBalanceParams{1, 10, 300})),
        L"Set white balance Manual; red 10, blue 300");
    EXPECT_EQ(Describe(*Make<NLX_CameraActionSetWhiteBalance>(NLX_stWhiteBalanceParams{3, 0, 0})),
              L"Set white balance <unknown>");
}

TEST_F(CameraActionTest, ExposureDescriptions) {
    struct Case {
        NLX_stExposureParams p;
        const wchar_t* text;
    };
    // 0x3FFF sets the low 14 bits, one for each described item. Exposure compensation mode and
    // level share one bit, hence the single phrase "exp. comp On, level 5".
    NLX_stExposureParams all = Exposure(0x3FFF);
    all.mode = 2;
    all.shutter = 250;
    all.dayNight = 2;
    all.iris = 1;
    all.gain = 2;
    all.maxAgc = 3;
    all.brightness = 4;
    all.expCompMode = 1;
    all.expCompPosition = 5;
    all.backlightCompMode = 1;
    all.irCutThreshold = 6;
    all.defogMode = 2;
    all.highSensitivityMode = 1;
    all.wdrMode = 3;
    all.contrast = 7;
    // The mode bit is cleared, so the text goes straight from "Set exposure" to the other items. A
    // shutter of -1 is left out even though its flag is set, while out-of-range modes give
    // bracketed "unknown" texts.
    NLX_stExposureParams odd = Exposure(0x3FFF & ~NLX_EXP_FLAG_MODE);
    odd.shutter = -1;
    odd.dayNight = 5;
    odd.backlightCompMode = 4;
    odd.defogMode = 9;
    odd.wdrMode = 0;
    const Case cases[] = {
        {Exposure(0), L"Set exposure <no change>"},
        {NLX_GetDefaultExposureParams(), L"Set exposure mode Auto"},
        {all,
         L"Set exposure mode Shutter Priority; shutter 1/250; Night Mode; iris 1; gain 2; "
         L"maximum AGC 3; brightness 4; exp. comp On, level 5; back. comp On; IR cut threshold 6; "
         L"defog Auto; high sensitivity On; WDR On (Glare Reduction 2); Contrast 7"},
        {odd,
         L"Set exposure; <Day/Night unknown>; iris 0; gain 0; maximum AGC 0; brightness 0; "
         L"exp. comp Off; <Back. comp unknown>; IR cut threshold 0; <Defog unknown>; "
         L"high sensitivity Off; WDR Off; Contrast 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(*Make<NLX_CameraActionSetExposure>(c.p)), c.text);
    }
}

TEST_F(CameraActionTest, ListWritesAndReadsEveryActionKind) {
    NLX_CameraActionList list;
    // The "no preset" index must survive the round trip. It is written as the plain unsigned
    // number 4294967295.
    list.Append(Make<NLX_CameraActionGotoPreset>(NLX_NO_PRESET_INDEX));
    list.Append(Make<NLX_CameraActionStartTour>(3u));
    list.Append(std::make_unique<NLX_CameraActionStopTour>());
    // A red gain of 0 produces no attribute, so just bgain is written. Reading must then restore
    // the missing gain as 0.
    list.Append(Make<NLX_CameraActionSetWhiteBalance>(NLX_stWhiteBalanceParams{1, 0, 300}));
    NLX_stExposureParams exposure = Exposure(NLX_EXP_FLAG_IRIS | NLX_EXP_FLAG_EXP_COMP);
    exposure.iris = 12;
    exposure.expCompMode = 1;
    exposure.expCompPosition = -3;
    // Set without its flag on purpose: a disabled field is still written with its value and
    // en="false", and the comparison of whole structures below fails if that value is lost.
    exposure.wdrMode = 2;
    list.Append(Make<NLX_CameraActionSetExposure>(exposure));
    list.Append(std::make_unique<NLX_CameraActionInitializePtz>());

    NLX_Status status = -1;
    const std::string xml = WriteAction(list, &status);
    ASSERT_EQ(status, 0);
    // The expcomppos element carries no en attribute because it shares the flag of expcompmode.
    EXPECT_EQ(xml,
              "<actions><gotopreset>4294967295</gotopreset><starttour>3</starttour>"
              "<stoptour></stoptour><setwb bgain=\"300\">manual</setwb>"
              "<setexp><mode en=\"false\">auto</mode><shutter en=\"false\">0</shutter>"
              "<daynight en=\"false\">auto</daynight><irispos en=\"true\">12</irispos>"
              "<gainpos en=\"false\">0</gainpos><maxagc en=\"false\">0</maxagc>"
              "<brightpos en=\"false\">0</brightpos><expcompmode en=\"true\">on</expcompmode>"
              "<expcomppos>-3</expcomppos><backcompmode en=\"false\">off</backcompmode>"
              "<icrthresh en=\"false\">0</icrthresh><defogmode en=\"false\">off</defogmode>"
              "<highsensitivitymode en=\"false\">off</highsensitivitymode>"
              "<wdrmode en=\"false\">onmode1</wdrmode><contrast en=\"false\">0</contrast></setexp>"
              "<initptz></initptz></actions>");

    NLX_CameraActionList back;
    ASSERT_EQ(ReadList(back, xml), 0);
    ASSERT_EQ(back.GetCount(), 6u);
    // Equal text alone would miss a value that is never written, so the settings are also compared
    // directly. The casts are unchecked and rely on the order of the Append calls above.
    EXPECT_EQ(WriteAction(back), xml);
    const auto* wb =
        static_cast<const NLX_CameraActionSetWhiteBalance*>(back.GetActions()[3].get());
    EXPECT_EQ(wb->GetSetting(), (NLX_stWhiteBalanceParams{1, 0, 300}));
    const auto* exp = static_cast<const NLX_CameraActionSetExposure*>(back.GetActions()[4].get());
    EXPECT_EQ(exp->GetSetting(), exposure);
}

TEST_F(CameraActionTest, ReadingExposureFlagsAndShortForms) {
    NLX_CameraActionList list;
    // The second setexp puts the compensation level before its mode, so reading must not depend on
    // element order. The preset 0x10 checks that hexadecimal is accepted and gives 16.
    ASSERT_EQ(ReadList(list,
                       "<actions><setexp><mode en=\"false\">manual</mode></setexp>"
                       "<setexp><expcomppos>4</expcomppos><expcompmode en=\"true\">on"
                       "</expcompmode><mode en=\"TRUE\">bogus</mode></setexp>"
                       "<stoptour/><gotopreset>0x10</gotopreset><setwb>auto</setwb>"
                       "</actions>"),
              0);
    ASSERT_EQ(list.GetCount(), 5u);
    const auto& first = static_cast<const NLX_CameraActionSetExposure&>(*list.GetActions()[0]);
    // A disabled field clears the flag but keeps the value, so mode is 1 for manual while flags
    // stay 0.
    EXPECT_EQ(first.GetSetting().flags, 0u);
    EXPECT_EQ(first.GetSetting().mode, 1);
    const auto& second = static_cast<const NLX_CameraActionSetExposure&>(*list.GetActions()[1]);
    EXPECT_EQ(second.GetSetting().flags, NLX_EXP_FLAG_EXP_COMP);
    EXPECT_EQ(second.GetSetting().expCompPosition, 4);
    // An unknown mode word is not a read error: the mode becomes -1 and its flag stays clear,
    // leaving the compensation flag alone in the set.
    EXPECT_EQ(second.GetSetting().mode, -1);
    EXPECT_EQ(static_cast<const NLX_CameraActionGotoPreset&>(*list.GetActions()[3]).GetSetting(),
              16u);

    // the first exposure action executes nothing: its only field is disabled
    NLX_CameraActionList only;
    // Clone returns a raw pointer that the caller owns, so it is wrapped at once.
    only.Append(std::unique_ptr<NLX_CameraAction>(first.Clone()));
    // The camera's mode 0 differs from the stored mode 1, so a command would be recorded if the
    // cleared flag were ignored.
    camera.exposure[NLX_EXPOSURE_MODE] = 0;
    EXPECT_EQ(Run(only), 0);
    EXPECT_TRUE(camera.calls.empty());
}

TEST_F(CameraActionTest, ReadingFailuresKeepWhatWasRead) {
    log.ExpectErrors();
    NLX_CameraActionList list;
    EXPECT_EQ(ReadList(list, "<actions><stoptour/><bogus/></actions>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // The action read before the unknown element stays in the list.
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(ReadList(list, "<actions><initptz/><actions></actions></actions>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // Still one, not two: a new read drops the earlier contents, and the nested list is refused
    // after initptz was added.
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(ReadList(list, "<actions><setexp><setexp/></setexp></actions>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadList(list, "<actions><gotopreset>1<x/></gotopreset></actions>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadList(list, "<actions><sendemail><bogus/></sendemail></actions>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // An action that fails partway through its own element is not added, so nothing is left after
    // these reads.
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(CameraActionTest, NestedListIsNotWritten) {
    log.ExpectErrors();
    NLX_CameraActionList list;
    list.Append(std::make_unique<NLX_CameraActionStopTour>());
    // Placed between two writable actions to show where writing stops: the one before it appears
    // in the output and the one after it does not.
    list.Append(std::make_unique<NLX_CameraActionList>());
    list.Append(std::make_unique<NLX_CameraActionInitializePtz>());
    NLX_Status status = 0;
    const std::string xml = WriteAction(list, &status);
    EXPECT_EQ(status, NLX_STATUS_INVALID_CALL);
    EXPECT_NE(xml.find("<stoptour>"), std::string::npos);
    EXPECT_EQ(xml.find("initptz"), std::string::npos);
    EXPECT_TRUE(log.Contains(L"ActionList - Recursive action list write not supported"));
}

TEST_F(CameraActionTest, ListEditsAndCopies) {
    log.ExpectErrors();
    NLX_CameraActionList list;
    EXPECT_EQ(list.Append(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    list.Append(Make<NLX_CameraActionGotoPreset>(1u));
    list.Append(Make<NLX_CameraActionGotoPreset>(2u));
    NLX_CameraActionList copy(list);
    // With two entries the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(list.RemoveAt(2), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list.RemoveAt(0), 0);
    EXPECT_EQ(Describe(list), L"Go to preset 3");
    // The copy was taken before the removal and must keep both entries.
    EXPECT_EQ(Describe(copy), L"Go to preset 2, Go to preset 3");
    std::unique_ptr<NLX_CameraAction> clone(copy.Clone());
    // Self-assignment must not empty the list. The clone made just before serves as the reference
    // to compare with.
    copy = copy;
    EXPECT_EQ(Describe(*clone), Describe(copy));
    EXPECT_EQ(clone->GetType(), NLX_CAMERA_ACTION_LIST);
}

TEST_F(CameraActionTest, PresetAndTourActionsSkipWhatIsAlreadySo) {
    // A default action holds no preset, so running it succeeds without a move.
    NLX_CameraActionGotoPreset none;
    EXPECT_EQ(Run(none), 0);
    auto preset = Make<NLX_CameraActionGotoPreset>(4u);
    // Preset 4 is already current, so the first run sends nothing. After the change to -1 the same
    // action sends "goto 4".
    camera.currentPreset = 4;
    EXPECT_EQ(Run(*preset), 0);
    camera.currentPreset = -1;
    EXPECT_EQ(Run(*preset), 0);
    auto tour = Make<NLX_CameraActionStartTour>(1u);
    camera.runningTour = 1;
    EXPECT_EQ(Run(*tour), 0);
    camera.runningTour = -1;
    EXPECT_EQ(Run(*tour), 0);
    NLX_CameraActionStopTour stop;
    EXPECT_EQ(Run(stop), 0);
    EXPECT_EQ(camera.calls, (std::vector<std::wstring>{L"goto 4", L"starttour 1", L"stoptours"}));
    // Six runs give six holds though just three commands were sent, so the hold is taken even when
    // the command turns out to be unnecessary.
    EXPECT_EQ(camera.holds, 6);
    EXPECT_FALSE(camera.held);

    log.ExpectErrors();
    // The target's own error must come back from Execute. This works while the current preset
    // differs from 4; otherwise the move would be skipped and the error never met.
    camera.gotoResult = NLX_STATUS_INVALID_PARAMETER;
    EXPECT_EQ(Run(*preset), NLX_STATUS_INVALID_PARAMETER);
    NLX_CameraActionParameters noCamera;
    EXPECT_EQ(preset->Execute(noCamera), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(CameraActionTest, WhiteBalance) {
    // Mode 8 is not manual, so the gains of 5 are ignored and "wb 8" is the whole output.
    auto autoSodium = Make<NLX_CameraActionSetWhiteBalance>(NLX_stWhiteBalanceParams{8, 5, 5});
    camera.whiteBalance = 8;
    Run(*autoSodium);
    EXPECT_TRUE(camera.calls.empty());
    camera.whiteBalance = NLX_WB_AUTO;
    Run(*autoSodium);
    EXPECT_EQ(camera.calls, std::vector<std::wstring>{L"wb 8"});

    // manual: the gains are applied also when the camera is in manual mode
    auto manual = Make<NLX_CameraActionSetWhiteBalance>(NLX_stWhiteBalanceParams{1, 20, 300});
    camera.calls.clear();
    Run(*manual);
    camera.whiteBalance = NLX_WB_MANUAL;
    Run(*manual);
    // The first run sends the mode and then both gains; the second finds manual mode already set
    // and sends the gains alone. Red goes to axis 5 and blue to axis 6.
    EXPECT_EQ(camera.calls, (std::vector<std::wstring>{L"wb 1", L"wbgain 5 20", L"wbgain 6 300",
                                                       L"wbgain 5 20", L"wbgain 6 300"}));
}

TEST_F(CameraActionTest, ExposureChangesWhatDiffersAndSendsOneAxisList) {
    NLX_stExposureParams p = Exposure(0x3FFF);
    p.mode = 1;
    p.shutter = -1;  // no change
    p.dayNight = 2;
    p.maxAgc = 0;  // equals the camera's
    p.iris = 10;
    p.gain = 20;
    p.brightness = 30;
    // No mode change is sent for -1, yet the level of 40 still goes out, as axis 7 in the list
    // below.
    p.expCompMode = -1;
    p.expCompPosition = 40;
    p.backlightCompMode = 1;
    p.irCutThreshold = 5;
    p.defogMode = -1;
    p.highSensitivityMode = 1;
    p.wdrMode = 2;
    p.contrast = 50;
    camera.exposure[NLX_EXPOSURE_MAX_AGC] = 0;  // the same: no change
    auto action = Make<NLX_CameraActionSetExposure>(p);
    EXPECT_EQ(Run(*action), 0);
    // Changed modes go out one at a time, in field order. Iris, gain, brightness, compensation
    // level and contrast are gathered and sent last in a single call, so iris 10 appears as the
    // entry for axis 4. Shutter, maximum AGC and defog are absent because they are -1 or
    // unchanged.
    EXPECT_EQ(camera.calls,
              (std::vector<std::wstring>{
                  L"exp 0 1", L"exp 2 2", L"exp 9 1", L"exp 10 5", L"exp 12 1", L"exp 13 2",
                  L"axes 4:3:65535:10 6:3:65535:20 8:3:65535:30 7:3:65535:40 9:3:65535:50"}));
    // One hold covers the whole sequence of commands and is released at the end.
    EXPECT_EQ(camera.holds, 1);
    EXPECT_FALSE(camera.held);
}

TEST_F(CameraActionTest, InitializePtzResetsAndLogs) {
    NLX_CameraActionInitializePtz action;
    EXPECT_EQ(Run(action), 0);
    // The recorded text ends in "(not held)": unlike the preset and tour actions, the reset is
    // issued without holding the camera.
    EXPECT_EQ(camera.calls,
              std::vector<std::wstring>{L"reset PTZ Reinitialization Action 1 (not held)"});
    EXPECT_TRUE(log.Contains(L"Action - Reinitializing pan/tilt position"));
}

}  // namespace
