/*
 * Checks which model replies the camera classes accept, which models can be set on them, and which
 * link defaults and choice lists follow from protocol, model and type. Replies are built in
 * memory, so VerifyModel can be tried without sending a request. Link defaults are read back
 * through the link parameters and their address. The option tests write model and type straight
 * into the camera's state and then ask for a list, so a result depends on the last Set and on the
 * features switched on before it.
 */
#include "camera/CameraModels.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "camera/CameraTypes.h"
#include "comms/MessageSimulator.h"
#include "support/LogCapture.h"

namespace {

class CameraModelsTest : public nlx_test::LogTest {};

NLX_eMessageProtocol Protocol(int32_t p) {
    return static_cast<NLX_eMessageProtocol>(p);
}

// A model-get reply with the given values.
struct ModelReply {
    // Values are appended in the order given, which is the order VerifyModel finds them in. An
    // empty list makes a reply with no values at all.
    ModelReply(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) message.AppendResponseUInt(v);
    }
    NLX_MessageSimulator message;
};

// Collects the rates the link parameters step through. The current rate is read before the next
// one is asked for, so the starting rate comes first: 2400, 9600, 4800 for protocol 3. The walk
// ends when NextBaudRate reports anything but OK, and the limit of 8 keeps it finite if that never
// happens.
std::vector<int32_t> BaudRates(NLX_Camera& camera) {
    std::vector<int32_t> rates;
    NLX_CameraLinkParams& params = *camera.GetLinkParams();
    params.SetBaudRate(-1);
    for (size_t i = 0; i < 8; ++i) {
        int32_t rate = 0;
        params.GetAddress().GetBaudRate(rate);
        rates.push_back(rate);
        if (params.NextBaudRate() != NLX_STATUS_OK)
            break;
    }
    return rates;
}

TEST_F(CameraModelsTest, MakersFamiliesAcceptModelsByProtocol) {
    // The same reply goes to both classes; first and second are the statuses each must return, 0
    // meaning accepted. Under protocol 0, model 6 is taken by the first class and refused with 103
    // by the second, while model 19 is the other way round.
    struct Case {
        int32_t protocol;
        int32_t model;
        NLX_Status first;
        NLX_Status second;
    };
    log.ExpectErrors();
    // Protocol 13 does not split the models: both classes take 8 and both refuse 28. A refusal is
    // either 103 or 200, and the table keeps the two apart.
    for (const Case& c : {Case{0, 6, 0, 103}, Case{0, 19, 103, 0}, Case{3, 7, 0, 103},
                          Case{4, 13, 103, 0}, Case{10, 7, 0, 200}, Case{13, 8, 0, 0},
                          Case{13, 28, 103, 103}, Case{2, 6, 200, 200}, Case{19, 20, 200, 200}}) {
        NLX_CameraQuillarbor first(Protocol(c.protocol));
        NLX_CameraQuillarborII second(Protocol(c.protocol));
        ModelReply reply{static_cast<uint32_t>(c.model)};
        EXPECT_EQ(first.VerifyModel(reply.message), c.first) << c.protocol << "/" << c.model;
        EXPECT_EQ(second.VerifyModel(reply.message), c.second) << c.protocol << "/" << c.model;
    }
}

TEST_F(CameraModelsTest, BlockCamerasCheckTypeAndVersion) {
    NLX_CameraHitachi654R hitachi;
    NLX_CameraHitachiDisc220 disc;
    NLX_CameraSony sony;
    // These two replies differ only in their second value, so the different results for the
    // Hitachi 654R show that this value is checked too.
    ModelReply in{128, 7};
    ModelReply out{128, 8};
    ModelReply discReply{225, 132};
    ModelReply sonyReply{26};
    ModelReply empty{};
    EXPECT_EQ(hitachi.VerifyModel(in.message), 0);
    EXPECT_EQ(disc.VerifyModel(discReply.message), 0);
    EXPECT_EQ(sony.VerifyModel(sonyReply.message), 0);
    log.ExpectErrors();
    EXPECT_EQ(hitachi.VerifyModel(out.message), NLX_STATUS_CAMERA_MODEL_INCORRECT);
    EXPECT_EQ(sony.VerifyModel(in.message), NLX_STATUS_CAMERA_MODEL_INCORRECT);
    // Only a failure is required here, not a particular status, since the reply has no value to
    // compare.
    EXPECT_NE(hitachi.VerifyModel(empty.message), 0);
    NLX_CameraLearn learn(Protocol(0));
    // The learning camera accepts the very reply the Hitachi class has just refused.
    EXPECT_EQ(learn.VerifyModel(out.message), 0);
}

TEST_F(CameraModelsTest, ModelChanges) {
    NLX_CameraQuillarbor camera(Protocol(0));
    nlx_test::RecordingCameraCallback* none = nullptr;
    (void)none;
    log.ExpectErrors();
    EXPECT_EQ(camera.SetCameraModel(11, true), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetCameraModel(16, true), NLX_STATUS_INVALID_PARAMETER);
    // The allowance for errors ends here, because the calls that follow are meant to succeed.
    log.Strict();
    EXPECT_EQ(camera.SetCameraModel(9, true), 0);
    EXPECT_EQ(camera.GetCameraModel(), 9);
    // The model is kept in two places, the camera and its link parameters, and a change must reach
    // both.
    EXPECT_EQ(camera.GetLinkParams()->GetCameraModel(), 9);

    NLX_CameraQuillarborII second(Protocol(0));
    // Model 28 is in place before any SetCameraModel call, so it comes from construction.
    EXPECT_EQ(second.GetLinkParams()->GetCameraModel(), 28);
    EXPECT_EQ(second.SetCameraModel(33, true), 0);
    for (int32_t flag : {9, 84, 83, 10, 11, 17, 40, 41, 86, 88, 13, 60})
        EXPECT_TRUE(second.IsFeatureSupported(flag)) << flag;
    EXPECT_FALSE(second.IsFeatureSupported(0));

    NLX_CameraSony sony;
    EXPECT_FALSE(sony.IsFeatureSupported(0));
    EXPECT_EQ(sony.SetCameraModel(24, true), 0);
    EXPECT_TRUE(sony.IsFeatureSupported(11));
    EXPECT_TRUE(sony.IsFeatureSupported(64));
    log.ExpectErrors();
    EXPECT_EQ(sony.SetCameraModel(6, true), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraModelsTest, SerialAndTimeoutDefaults) {
    NLX_CameraQuillarbor pelco(Protocol(3));
    EXPECT_EQ(BaudRates(pelco), (std::vector<int32_t>{2400, 9600, 4800}));
    EXPECT_EQ(pelco.GetLinkParams()->GetResponseTimeout1(), 916u);
    // Starts at -1 so that the expected 0 can only come from GetParity. The next check reuses the
    // variable, where 2 differs from the 0 left in it.
    int32_t parity = -1;
    pelco.GetLinkParams()->GetAddress().GetParity(parity);
    EXPECT_EQ(parity, 0);

    NLX_CameraQuillarbor diamond(Protocol(16));
    diamond.GetLinkParams()->GetAddress().GetParity(parity);
    EXPECT_EQ(parity, 2);

    NLX_CameraQuillarbor boot(Protocol(8));
    EXPECT_EQ(boot.GetLinkParams()->GetSendInterval(), 10u);
    EXPECT_EQ(boot.GetLinkParams()->GetResponseTimeout1(), 1500u);

    NLX_CameraHitachi654R hitachi;
    EXPECT_EQ(BaudRates(hitachi), (std::vector<int32_t>{38400, 4800, 9600, 19200, 57600}));
    EXPECT_EQ(hitachi.GetLinkParams()->GetResponseTimeout1(), 120u);
    EXPECT_TRUE(hitachi.IsFeatureSupported(49));

    // Comes before the constructor, so an error logged while building the camera is covered as
    // well as one from the explicit call.
    log.ExpectErrors();
    NLX_CameraQuillarbor unknown(Protocol(7));
    EXPECT_EQ(unknown.SetProtocolCommDefaults(), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraModelsTest, LearnCameraKeepsWhatTheAddressSets) {
    NLX_CameraLearn learn(Protocol(3));
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"ttyS0"), 0);
    // A rate set on the address must survive the protocol defaults: 19200 stays, although protocol
    // 3 starts at 2400 for the other class tested above.
    address.SetBaudRate(19200);
    // The qualified call runs the NLX_CameraCommParams version even if the link parameters' own
    // class overrides SetAddress.
    learn.GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
    ASSERT_EQ(learn.SetProtocolCommDefaults(), 0);
    int32_t rate = 0;
    learn.GetLinkParams()->GetAddress().GetBaudRate(rate);
    EXPECT_EQ(rate, 19200);
    EXPECT_EQ(learn.GetLinkParams()->GetResponseTimeout1(), 516u);

    NLX_CameraLearn network(Protocol(0));
    // The text names no port, so the one read back below must have been filled in by the defaults.
    ASSERT_EQ(address.Parse(L"127.0.0.1"), 0);
    network.GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
    ASSERT_EQ(network.SetProtocolCommDefaults(), 0);
    EXPECT_EQ(network.GetLinkParams()->GetAddress().GetPort(),
              static_cast<int32_t>(NLX_GetDefaultPort(Protocol(0))));
    EXPECT_EQ(network.GetLinkParams()->GetResponseTimeout1(), 2000u);
}

// ---- choice and option lists

class CameraOptionsTest : public nlx_test::LogTest {
  protected:
    // Writes the state directly instead of calling SetCameraModel, so no model check stands in the
    // way of a combination.
    void Set(int32_t model, int32_t type) {
        camera.GetCameraParameters()->model = model;
        camera.GetSetting(NLX_CS_CameraType).value = type;
    }
    NLX_CameraQuillarbor camera{Protocol(0)};
};

TEST_F(CameraOptionsTest, ChoiceLists) {
    std::vector<int32_t> list;
    // With type 12, model 6 offers 20 and 21; model 15 adds 22 to the same list.
    Set(6, 12);
    camera.GetVideoOutputFormatChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{20, 21}));
    Set(15, 12);
    camera.GetVideoOutputFormatChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{20, 21, 22}));
    Set(28, 19);
    camera.GetVideoOutputFormatChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{24, 19, 11, 10, 23, 8, 1, 0, 4, 5}));
    // The list still holds ten entries from the call before, so the empty result shows that old
    // contents are cleared.
    Set(6, 3);
    camera.GetVideoOutputFormatChoices(list);
    EXPECT_TRUE(list.empty());

    camera.GetImageStabilizationChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 2}));
    Set(9, 9);
    camera.GetImageStabilizationChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1}));
    camera.GetWideDynamicRangeChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 2, 3}));

    // Feature 46 alone leaves only choice 2. Adding 45 while 46 stays on opens the full list 0, 1,
    // 2.
    camera.SetFeature(46, true);
    camera.GetDefogChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{2}));
    camera.SetFeature(45, true);
    camera.GetDefogChoices(list);
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(CameraOptionsTest, ExposureAndWhiteBalanceOptions) {
    NLX_ExposureOptions options;
    std::vector<NLX_WhiteBalanceOption> balance;
    // Captures by reference, so each call flattens whatever the latest GetExposureOptions left in
    // options.
    auto modes = [&options] {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const NLX_ExposureOption& item : options.items)
            out.emplace_back(item.mode, item.control);
        return out;
    };
    auto balanceModes = [&balance] {
        std::vector<int32_t> out;
        for (const NLX_WhiteBalanceOption& entry : balance) out.push_back(entry.mode);
        return out;
    };
    using Items = std::vector<std::pair<int32_t, int32_t>>;

    Set(13, 19);
    camera.GetExposureOptions(options);
    EXPECT_EQ(modes(), (Items{{0, 8}, {1, 15}, {2, 10}, {3, 9}, {4, 24}}));
    EXPECT_EQ(options.values, (std::vector<int32_t>{0, 1}));

    Set(27, 17);
    camera.GetExposureOptions(options);
    EXPECT_EQ(modes(), (Items{{0, 8}, {1, 15}, {2, 10}, {3, 9}, {5, 40}}));
    EXPECT_EQ(options.values, (std::vector<int32_t>{9, 0, 3, 4, 5, 6, 7, 8}));
    camera.GetWhiteBalanceOptions(balance);
    EXPECT_EQ(balanceModes(), (std::vector<int32_t>{7, 15, 12, 14, 13, 8, 11, 1, 10}));
    // The indexes follow the order checked just above: entry 7 is mode 1 and entry 8 is mode 10.
    EXPECT_EQ(balance[7].flags[0], 1);
    EXPECT_EQ(balance[7].flags[1], 1);
    EXPECT_EQ(balance[8].flags[2], 1);

    Set(6, 9);
    camera.GetExposureOptions(options);
    EXPECT_EQ(modes(), (Items{{0, 11}, {2, 11}, {3, 11}, {8, 11}, {7, 11}, {6, 11}}));
    camera.GetWhiteBalanceOptions(balance);
    EXPECT_EQ(balanceModes(), (std::vector<int32_t>{7, 8, 1}));
    Set(32, 9);
    camera.GetWhiteBalanceOptions(balance);
    EXPECT_EQ(balanceModes(), (std::vector<int32_t>{7, 12, 13, 1, 10}));
    Set(29, 9);
    camera.GetWhiteBalanceOptions(balance);
    EXPECT_EQ(balanceModes(), (std::vector<int32_t>{7, 15, 12, 13, 1, 10}));

    // Both containers still hold results from the Quillarbor camera. A failed call must empty
    // them, so a caller never shows another camera's options.
    NLX_CameraLearn learn(Protocol(0));
    log.ExpectErrors();
    EXPECT_EQ(learn.GetExposureOptions(options), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_TRUE(options.items.empty());
    EXPECT_EQ(learn.GetWhiteBalanceOptions(balance), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_TRUE(balance.empty());
}

}  // namespace
