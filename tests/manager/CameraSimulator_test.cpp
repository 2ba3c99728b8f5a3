// The simulated camera: its fixed set-up, its "simulator" element around the
// camera element, and a refresh in a real model that the program's simulator
// answers up to the open.

#include "manager/core/CameraSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "XmlDocument.h"
#include "camera/CameraParameters.h"
#include "camera/CameraQuillarborVideo.h"
#include "comms/MessageFactory.h"
#include "protocols/Protocols.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"
#include "xml/TokenTables.h"

namespace {

TEST(CameraSimulator, IsAHitachiBlockOnTheSimulationProtocolWithItsFixedFeatures) {
    NLX_CameraSimulator camera;
    EXPECT_EQ(camera.GetCameraModel(), 0);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_SIMULATION);
    EXPECT_NE(dynamic_cast<NLX_CameraParametersHitachi454R*>(camera.GetCameraParameters()),
              nullptr);
    ASSERT_NE(camera.GetLinkParams(), nullptr);
    EXPECT_EQ(camera.GetLinkParams()->GetResponseTimeout1(), 2000u);
    const int32_t readable[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};
    auto expectReadable = [&] {
        for (int32_t feature = 0; feature < NLX_CAMERA_FEATURE_COUNT; ++feature) {
            SCOPED_TRACE(feature);
            EXPECT_EQ(
                camera.IsFeatureSupported(feature),
                std::find(std::begin(readable), std::end(readable), feature) != std::end(readable));
        }
    };
    expectReadable();
    // a new software version recomputes the features: they stay
    NLX_Version version;
    version.major = 9;
    camera.SetDeviceVersion(NLX_MessageDevice::kApplication, version, true);
    expectReadable();
    NLX_VideoSourceRequest request;
    std::unique_ptr<NLX_LiveVideoSource> source;
    EXPECT_EQ(camera.CreateVideoSource(request, source), 400);
}

TEST(CameraSimulator, SavesItselfAsASimulatorElementThatReadsBack) {
    NLX_CameraSimulator saved;
    std::string bytes;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
    ASSERT_EQ(saved.WriteConfiguration(writer), NLX_STATUS_OK);
    ASSERT_EQ(writer.Close(), NLX_STATUS_OK);
    const size_t simulator = bytes.find("<simulator>");
    ASSERT_NE(simulator, std::string::npos);
    EXPECT_GT(bytes.find("<camera>"), simulator);
    EXPECT_GT(bytes.find("</simulator>"), bytes.find("</camera>"));

    NLX_CameraSimulator loaded;
    NLX_XmlReader reader;
    NLX_TokenDevice start;
    ASSERT_EQ(nlx_test::OpenAtFirstNode(reader, bytes, start), NLX_STATUS_OK);
    ASSERT_EQ(start.Id(), NLX_TokenDeviceId::simulator);
    EXPECT_EQ(loaded.ReadConfiguration(reader, start), NLX_STATUS_OK);
    EXPECT_EQ(reader.Close(), NLX_STATUS_OK);
}

TEST(CameraSimulator, ReadsOnlyCameraElementsInsideItsElement) {
    struct Case {
        const char* body;
        NLX_Status status;
    } const cases[] = {
        {"<simulator/>", NLX_STATUS_OK},
        {"<simulator></simulator>", NLX_STATUS_OK},
        {"<simulator><!-- kept --><camera/></simulator>", NLX_STATUS_OK},
        {"<simulator><quillarbor/></simulator>", NLX_STATUS_FILE_INVALID_FORMAT},
        {"<simulator><simulator/></simulator>", NLX_STATUS_FILE_INVALID_FORMAT},
        {"<simulator><camera><other/></camera></simulator>", NLX_STATUS_FILE_INVALID_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NLX_CameraSimulator camera;
        NLX_XmlReader reader;
        NLX_TokenDevice start;
        const std::string document = nlx_test::InternalDocument(c.body);
        ASSERT_EQ(nlx_test::OpenAtFirstNode(reader, document, start), NLX_STATUS_OK);
        EXPECT_EQ(camera.ReadConfiguration(reader, start), c.status);
        if (c.status == NLX_STATUS_OK) {
            EXPECT_EQ(reader.Close(), NLX_STATUS_OK);
        }
    }
}

class CameraSimulatorModelTest : public nlx_test::ModelTest {
  protected:
    CameraSimulatorModelTest() { NLX_RegisterAllProtocols(); }
};

TEST_F(CameraSimulatorModelTest, ARefreshInTheModelIsAnsweredByTheProgramsSimulatorAndOpens) {
    // the tracking poll after the open reads a value its answer lacks
    log.ExpectErrors();
    model->SetMultiDevice(1);
    auto owned = std::make_unique<NLX_CameraSimulator>();
    NLX_Camera* camera = owned.get();
    ASSERT_EQ(model->AddDevice(std::move(owned)), NLX_STATUS_OK);
    auto openStates = [&] {
        std::vector<int32_t> states;
        for (const nlx_test::SeenEvent& event : sink.Of("open")) {
            EXPECT_EQ(event.camera, camera);
            states.push_back(event.value);
        }
        return states;
    };
    ASSERT_EQ(camera->Refresh(0), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        const std::vector<int32_t> states = openStates();
        return !states.empty() && (states.back() == 5 || states.back() == 0);
    }));
    EXPECT_EQ(openStates().back(), 5);
    EXPECT_FALSE(log.Contains(L"Open camera failed"));
    for (const wchar_t* line : {L"Simulator <-- ModelGet", L"Simulator <-- ZoomRangeGet",
                                L"Simulator <-- PanGet", L"Simulator <-- TiltGet"})
        EXPECT_TRUE(log.Contains(line)) << nlx_test::Narrow(line);
    // the block's magnifications as the simulator gave them
    const NLX_CameraParameters& parameters = *camera->GetCameraParameters();
    EXPECT_EQ(parameters.zoomRangeReadState.load(), NLX_STATUS_OK);
    EXPECT_EQ(parameters.zoomWideMagnification.load(), 100);
    EXPECT_EQ(parameters.zoomTeleMagnification.load(), 2300);
}

}  // namespace
