// The manager's document on the ".kvxcameras" file with the real model: a
// list that saves and reopens, a file that does not read, a file that
// cannot be written, and the question before modified properties go.

#include "manager/VostraneDoc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "camera/CameraModels.h"
#include "comms/IoHandleSocket.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/VostraneStrings.h"
#include "manager/core/CameraSimulator.h"
#include "quendrel/shell/ModelController.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"

namespace {

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class VostraneDocTest : public nlx_test::ModelTest {
  protected:
    VostraneDocTest() {
        NLX_RegisterStringTable(NLX_VostraneStringTable());
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
    }
    ~VostraneDocTest() override {
        document.reset();
        NLX_RegisterStringTable({});
    }
    NLX_Camera* Add(std::unique_ptr<NLX_Camera> device, const wchar_t* address, int32_t transport) {
        NLX_Address link;
        EXPECT_EQ(link.Parse(address), NLX_STATUS_OK);
        link.SetTransport(transport);
        device->GetLinkParams()->SetAddress(link);
        NLX_Camera* raw = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        return raw;
    }
    std::string File(const char* name) const { return (files.Path() / name).string(); }

    nlx_test::TempFolder files;
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
};

TEST_F(VostraneDocTest, AListSavesAndReopensIntoTheModelWithTheFirstDeviceSelected) {
    // a camera element of model 0 has no default overlay font
    log.ExpectErrors();
    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55011", NLX_TRANSPORT_UDP);
    Add(std::make_unique<NLX_CameraQuillarborII>(static_cast<NLX_eMessageProtocol>(0)),
        L"127.0.0.1:55012", NLX_TRANSPORT_TCP_TLS);
    document->SetModifiedFlag();
    const std::string path = File("three.kvxcameras");
    ASSERT_TRUE(document->OnSaveDocument(Wide(path)));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetPathName(), Wide(path));

    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(model->GetDeviceCount(), 0u);
    ASSERT_TRUE(document->OnOpenDocument(Wide(path)));
    const std::vector<NLX_Camera*> devices = model->GetDevices();
    ASSERT_EQ(devices.size(), 3u);
    const wchar_t* addresses[] = {L"127.0.0.1:55010", L"127.0.0.1:55011", L"127.0.0.1:55012"};
    for (size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->GetLinkParams()->GetAddress().GetText(), addresses[i]);
        EXPECT_EQ(devices[i]->GetDeviceProperties()->GetPropertiesRead(), 3);
    }
    EXPECT_NE(dynamic_cast<NLX_CameraSimulator*>(devices[0]), nullptr);
    EXPECT_NE(dynamic_cast<NLX_CameraQuillarborII*>(devices[2]), nullptr);
    EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{devices[0]});
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(VostraneDocTest, AFileThatDoesNotReadLeavesTheModelEmptyAndTheFileAsItWas) {
    log.ExpectErrors();
    const std::string path = File("bad.kvxcameras");
    ASSERT_TRUE(document->OnSaveDocument(Wide(path)));
    std::string bytes = ReadFile(path);
    const size_t list = bytes.find("<devicelist>");
    ASSERT_NE(list, std::string::npos);
    bytes.insert(list + 12, "<device><simulator/><colour>red</colour></device>");
    std::ofstream(path, std::ios::binary) << bytes;

    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    EXPECT_FALSE(document->OnOpenDocument(Wide(path)));
    EXPECT_EQ(model->GetDeviceCount(), 0u);
    EXPECT_EQ(document->GetPathName(), L"");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Failed to open document.");
    EXPECT_EQ(ReadFile(path), bytes);

    // a list that is empty opens to an empty model
    const std::string empty = File("empty.kvxcameras");
    ASSERT_TRUE(document->OnSaveDocument(Wide(empty)));
    EXPECT_TRUE(document->OnOpenDocument(Wide(empty)));
    EXPECT_EQ(model->GetDeviceCount(), 0u);

    EXPECT_FALSE(document->OnOpenDocument(Wide(File("missing.kvxcameras"))));
    EXPECT_FALSE(document->OnSaveDocument(Wide(File("no/such/folder.kvxcameras"))));
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[2].text, L"Failed to save document.");
}

TEST_F(VostraneDocTest, ModifiedPropertiesAreAskedAboutBeforeTheDocumentGoes) {
    NLX_Camera* device =
        Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    EXPECT_TRUE(document->SaveModified());
    EXPECT_TRUE(boxes.Shown().empty());
    {
        NLX_ConfigurationHold hold(device->GetDeviceProperties());
        device->GetDeviceProperties()->SetModified(true);
    }
    boxes.Answer(NLX_IDNO);
    EXPECT_FALSE(document->SaveModified());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"Properties have been modified but not saved.  Are you sure you want to exit?");
    boxes.Answer(NLX_IDYES);
    EXPECT_TRUE(document->SaveModified());
}

}  // namespace
