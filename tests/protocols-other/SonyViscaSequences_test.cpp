/*
 * Checks the parts of the Sony VISCA support that work without a connection. A version reply's
 * three numbers are turned into a model and a version text, identifiers of protocol 19 into
 * sequence objects, and a model number into default ranges and settings. The three tests are
 * independent, and each makes what it needs, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "protocols-other/MessageSequenceSonyVisca.h"
#include "support/LogCapture.h"

namespace {

using Identity = NLX_MessageSequenceSonyViscaModelGet::Identity;

class SonyViscaSequencesTest : public nlx_test::LogTest {};

}  // namespace

TEST_F(SonyViscaSequencesTest, TheVersionReplyNamesTheModel) {
    log.ExpectErrors();
    struct Case {
        uint32_t vendor, code, revision;
        int32_t model;
        const wchar_t* logged;
    };
    // The vendor decides first: code 0x0467 is model 20 under vendor 0x0020 but -1 under 0x1234. A
    // known vendor with an unknown code gives the generic model 8 instead. A null text means that
    // the log is not checked for that row.
    const Case cases[] = {
        {0x0020, 0x0467, 0x0102, 20, nullptr},
        {0x0020, 0x0466, 0x0102, 32, nullptr},
        {0x0020, 0x0640, 0x0102, 27, nullptr},
        {0x0052, 0x52C9, 0x0102, 29, nullptr},
        {0x4B56, 0x4C30, 0x0843, 24, nullptr},
        {0x0020, 0x0999, 0x0102, 8, L"Unknown Sony camera model 0x00000999"},
        {0x0052, 0x0999, 0x0102, 8, L"Unknown KTC camera model 0x00000999"},
        {0x1234, 0x0467, 0x0102, -1, L"Unknown camera manufacturer 0x00001234"},
    };
    for (const Case& c : cases) {
        const Identity id =
            NLX_MessageSequenceSonyViscaModelGet::Identify(c.vendor, c.code, c.revision);
        EXPECT_EQ(id.model, c.model) << std::hex << c.vendor << " " << c.code;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << std::hex << c.code;
        }
    }
    // Sony: major and minor from the revision's bytes; the maker's own:
    // the packed form (0x0843: 1.1.1, release).
    NLX_Version version;
    // The version comes back as text, so it is parsed again to compare numbers. A failed parse
    // ends the test, since the fields would then mean nothing.
    ASSERT_EQ(version.FromString(
                  NLX_MessageSequenceSonyViscaModelGet::Identify(0x20, 0x467, 0x0102).version,
                  NLX_FORMAT_VERSION_SHORT),
              NLX_STATUS_OK);
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 2);
    ASSERT_EQ(version.FromString(
                  NLX_MessageSequenceSonyViscaModelGet::Identify(0x4B56, 0x4C30, 0x0843).version,
                  NLX_FORMAT_VERSION_SHORT),
              NLX_STATUS_OK);
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(version.build, 1);
}

TEST_F(SonyViscaSequencesTest, TheFactoryMakesEachSequenceAndRefusesOthers) {
    NLX_CameraSony camera;
    const std::pair<int32_t, const std::type_info*> rows[] = {
        {16, &typeid(NLX_MessageSequenceSonyViscaModelGet)},
        {17, &typeid(NLX_MessageSequenceSonyViscaDefaultsGet)},
        {112, &typeid(NLX_MessageSequenceSonyViscaPositionListSet)},
        {113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {173, &typeid(NLX_MessageSequenceSonyViscaCameraPowerSet)},
        {210, &typeid(NLX_MessageSequenceSonyViscaDayNightModeSet)},
        {211, &typeid(NLX_MessageSequenceSonyViscaDayNightModeGet)},
        {229, &typeid(NLX_MessageSequenceSonyViscaReset)},
        {242, &typeid(NLX_MessageSequenceSonyViscaVideoOutputFormatSet)},
        {249, &typeid(NLX_MessageSequenceSonyViscaWhiteBalanceGainGet)},
        {250, &typeid(NLX_MessageSequenceSonyViscaWhiteBalanceGainSet)},
        {271, &typeid(NLX_MessageSequenceSonyViscaSlowShutterGet)},
        {272, &typeid(NLX_MessageSequenceSonyViscaSlowShutterSet)},
        {287, &typeid(NLX_MessageSequenceSonyViscaMultiDropIDSet)},
        {28427, &typeid(NLX_MessageSequenceSonyViscaKvxModeSet)},
    };
    // Row 113 expects the same class that protocol 15 uses for this identifier, so that class is
    // shared between protocols. The other rows name classes of this protocol.
    for (const auto& [id, type] : rows) {
        NLX_Message* message = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, 19, id, message), NLX_STATUS_OK) << id;
        EXPECT_EQ(typeid(*message), *type) << id;
        message->Release();
    }
    log.ExpectErrors();
    NLX_Message* message = nullptr;
    // Calls the sequence factory directly, without NLX_CreateMessage. An identifier outside its
    // list must give an error and leave the caller's pointer null.
    EXPECT_EQ(NLX_CreateMessageSequenceSonyVisca(66, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}

TEST_F(SonyViscaSequencesTest, SonyDefaultsSetTheBlocksRangesByModel) {
    NLX_CameraSony camera;
    NLX_CameraParameters* p = camera.GetCameraParameters();
    // The defaults are chosen by model, so the model has to be set before each call.
    p->model = 26;
    // Marked as not read first, so the OK state checked below can only come from the defaults.
    p->irisRange.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    ASSERT_EQ(camera.ApplySonyDefaults(), NLX_STATUS_OK);
    EXPECT_EQ(p->irisRange.maximum.load(), 17);
    EXPECT_EQ(p->irisRange.readState.load(), NLX_STATUS_OK);
    EXPECT_EQ(p->gainRange.minimum.load(), 1);
    EXPECT_EQ(p->maximumAgcRange.minimum.load(), 4);
    EXPECT_EQ(p->zoomTeleMagnification.load(), 3000);
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraType).value.load(), 16);
    EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), 19);
    // The defaults fill in ranges and settings but do not claim to know the power state, which
    // stays unread.
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(camera.GetIdLines().count.value.load(), 11);

    // The maker's own block keeps its ranges; an unknown model is logged.
    p->model = 24;
    // A maximum of 9 differs from the 17 seen above, so an overwritten range would show.
    p->irisRange.Set(3, 9);
    ASSERT_EQ(camera.ApplySonyDefaults(), NLX_STATUS_OK);
    EXPECT_EQ(p->irisRange.maximum.load(), 9);
    log.ExpectErrors();
    p->model = 8;
    // An unknown model is no failure: the call still returns OK, and only the log tells.
    ASSERT_EQ(camera.ApplySonyDefaults(), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"SonyVisca - Unknown camera model 8"));
}
