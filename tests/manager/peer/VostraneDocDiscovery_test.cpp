// The manager document's discovery from end to end: Add Device with a
// pasted list of three addresses runs the real learn, and the scripted
// device of the maker's protocol that answers at one of them, in a network
// namespace of the test's own, is added, selected and refreshed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comms/TransportEthernet.h"
#include "core/UIServices.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "manager/AddDeviceDialog.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "shell/ModelTestSupport.h"
#include "support/ClockPump.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using kvx_test::KvxValue;

constexpr int kKvxPort = 53935;  // the maker's protocol's default port

// The framework's UDP transport, its thread started inside the namespace.
class TransportInside : public NLX_CameraTransportLink {
  public:
    explicit TransportInside(const nlx_test::NetworkNamespace& space) : m_space(space) {}
    ~TransportInside() override { m_transport.Shutdown(); }
    int32_t GetTransportType() const override { return m_transport.GetKind(); }
    NLX_TransportQueue* GetQueue() override { return &m_transport; }
    NLX_Status Start() override {
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        m_space.RunInside([&] { status = m_transport.Start(); });
        return status;
    }
    NLX_Status RequestShutdown() override { return m_transport.RequestShutdown(); }
    NLX_Status Shutdown() override { return m_transport.Shutdown(); }

  private:
    NLX_TransportEthernet m_transport;
    const nlx_test::NetworkNamespace& m_space;
};

nlx_test::NetworkNamespace* g_space = nullptr;

NLX_Status MakeTransportInside(const NLX_Address&, std::unique_ptr<NLX_CameraTransportLink>& out) {
    out = std::make_unique<TransportInside>(*g_space);
    return NLX_STATUS_OK;
}

// Hands the document the events that the list view passes on.
class DocumentEvents : public NLX_QuendrelModelAttachment {
  public:
    explicit DocumentEvents(CVostraneDoc& document) : m_document(document) {}
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) override {
        return m_document.OnOpenEvent(event);
    }

  private:
    CVostraneDoc& m_document;
};

class VostraneDocDiscoveryTest : public nlx_test::ModelTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (!m_space.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        NLX_RegisterAllProtocols();
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
        events = std::make_unique<DocumentEvents>(*document);
        NLX_GetEventSource(*model).AddSink(events.get());
        sink.onLearn = [this](NLX_ModelLearnStatusEvent& event) {
            if (event.learnStatus == 2)
                links.push_back(event.option.GetLinkAddress().GetText());
            if (event.learnStatus == 4)
                probes = device->Requests().size();
            document->OnLearnStatusEvent(event);
        };
        ASSERT_TRUE(m_space.RunInside([&] {
            device = std::make_unique<kvx_test::ScriptedKvxDevice>("127.0.0.22", kKvxPort);
        }));
        device->SetMac(std::string("\x00\x1A\x2B\x3C\x4D\x22", 6));
        device->Store(NLX_KMGID_MODEL, KvxValue::Int(6));
        device->Store(NLX_KMGID_MODE_UBOOT, KvxValue::Int(1));
        device->Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("Mast 22"));
        device->Store(NLX_KMGID_MAC_ADDRESS, KvxValue::Text("00-1A-2B-3C-4D-22"));
        device->Store(NLX_KMGID_MAIN_SOFTWARE_VERSION,
                      KvxValue::Text("3.7.2.r 2025/04/25 00:00:00"));
        g_space = &m_space;
        NLX_Camera::SetTransportFactory(&MakeTransportInside);
    }
    void TearDown() override {
        if (!document)
            return;
        // The devices stop before their transports' namespace goes.
        sink.onLearn = nullptr;
        NLX_GetEventSource(*model).RemoveSink(events.get());
        for (NLX_ModelEventSource* source : Sources()) source->RemoveSink(&sink);
        {
            nlx_test::ClockPump pump(clock, 50);
            model->Shutdown();
        }
        document.reset();
        model.reset();
        NLX_Camera::SetTransportFactory(nullptr);
        g_space = nullptr;
        device.reset();
    }
    bool LearnEnded() const {
        const std::vector<int32_t> statuses = sink.LearnStatuses();
        return !statuses.empty() && statuses.back() == 4;
    }

    nlx_test::NetworkNamespace m_space{"vdd"};
    std::unique_ptr<kvx_test::ScriptedKvxDevice> device;
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
    std::unique_ptr<DocumentEvents> events;
    std::vector<std::wstring> links;
    size_t probes = 0;  // the requests the device had when the learn ended
};

TEST_F(VostraneDocDiscoveryTest, TheDeviceThatAnswersIsAddedSelectedAndRefreshed) {
    log.ExpectErrors();  // the silent addresses' probes time out
    QApplication::clipboard()->setText(QStringLiteral("127.0.0.21, 127.0.0.22\n127.0.0.23"));
    nlx_test::RunModal([&] { document->OnCmdMsg(vostrane::kIdAddDevice, nullptr); },
                       {[](QWidget& modal) {
                           auto& window = dynamic_cast<ui::Window&>(modal);
                           QWidget* edit = window.GetControl(NLX_AddDeviceDialog::kAddress);
                           ASSERT_NE(edit, nullptr);
                           edit->setFocus();
                           QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                           ASSERT_TRUE(nlx_test::ClickControl(window, NLX_IDOK));
                       }});
    ASSERT_TRUE(model->IsLearnInProgress());
    {
        nlx_test::ClockPump pump(clock, 50);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return LearnEnded(); }, 60000));
    }
    // one discovery over the three addresses
    EXPECT_EQ(links, (std::vector<std::wstring>{L"127.0.0.21", L"127.0.0.22", L"127.0.0.23"}));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(model->IsLearnInProgress());
    ASSERT_EQ(model->GetDeviceCount(), 1u);
    NLX_Camera* found = model->GetDevices()[0];
    EXPECT_EQ(found->GetLinkParams()->GetAddress().GetText(), L"127.0.0.22:53935");
    EXPECT_EQ(found->GetCameraModel(), 6);
    EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{found});
    EXPECT_TRUE(document->GetOperationManager().IsDeviceBusy(found));

    // the refresh talks to the device and finishes its batch
    EXPECT_GT(probes, 0u);
    {
        nlx_test::ClockPump pump(clock, 50);
        ASSERT_TRUE(nlx_test::PumpUntil(
            [&] { return !document->GetOperationManager().HasBatches(); }, 60000));
    }
    EXPECT_GT(device->Requests().size(), probes);
    EXPECT_FALSE(sink.Of("open").empty());
}

}  // namespace
