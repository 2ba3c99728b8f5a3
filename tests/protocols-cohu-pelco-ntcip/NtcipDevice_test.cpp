// The NTCIP device side: Get and Set answered from and applied to the
// camera, error answers with their index, position commands, and requests
// that get no answer.

#include <gtest/gtest.h>

#include <vector>

#include "camera/CameraParameters.h"
#include "protocols-cohu-pelco-ntcip/NtcipSupport.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/LogCapture.h"

namespace {

using namespace nlx_test::ntcip;

class NtcipDeviceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { ASSERT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); }
    void TearDown() override {
        for (NLX_Message* m : m_made) m->Release();
        NLX_UnloadMib();
    }
    NLX_MessageNtcip& Make(int32_t id) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_MessageNtcip::Create(id, message), NLX_STATUS_OK);
        message->SetDevice(&camera);
        message->SetMessageId(id);
        m_made.push_back(message);
        return *dynamic_cast<NLX_MessageNtcip*>(message);
    }
    // The request handled; its answer parsed (null when none was made).
    NLX_MessageNtcip* Handle(const Bytes& request, NLX_Status& status) {
        NLX_MessageNtcip& m = Make(NLX_MESSID_NTCIP_RECEIVED);
        m.SetRawBuffer(request.data(), static_cast<uint32_t>(request.size()));
        status = m.ProcessRequest();
        auto* answer = dynamic_cast<NLX_MessageNtcip*>(m.GetFirstChild());
        if (!answer)
            return nullptr;
        NLX_MessageNtcip& parsed = Make(NLX_MESSID_NTCIP_RECEIVED);
        parsed.ParseBytes(answer->GetRawBuffer(), answer->GetRawLength());
        return &parsed;
    }

    NtcipCamera camera;

  private:
    std::vector<NLX_Message*> m_made;
};

TEST_F(NtcipDeviceTest, AGetIsAnsweredFromTheCamera) {
    camera.GetCameraParameters()->model = 28;
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    NLX_MessageNtcip* answer = Handle(
        Message("tarvok", 0xA0, 17, {Binding("6.1.3.1.4", 1, kNull), Binding("6.1.2", 0, kNull)}),
        status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetPduType(), NLX_NTCIP_PDU_GET_RESPONSE);
    EXPECT_EQ(answer->GetSequenceNumber(), 17u);
    ASSERT_EQ(answer->GetResponseValueCount(), 6u);
    std::string model;
    answer->GetResponseBytes(2, model);
    EXPECT_EQ(model, "Quillarbor RT418");
    int32_t modules = 0;
    answer->GetResponseInt(5, modules);
    EXPECT_EQ(modules, 2);
}

TEST_F(NtcipDeviceTest, ErrorAnswersEchoTheBindingsUpToTheFailingOne) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    // A Get with an index out of range: badValue, index 0, the first binding with NULL.
    NLX_MessageNtcip* get =
        Handle(Message("tarvok", 0xA0, 3, {Binding("6.1.3.1.4", 3, kNull)}), status);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->GetErrorStatus(), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(get->GetErrorIndex(), 0);
    EXPECT_EQ(get->GetResponseValueCount(), 3u);
    // A Set whose second binding is out of range: index 2, both echoed.
    NLX_MessageNtcip* set =
        Handle(Message("tarvok", 0xA3, 4,
                       {Binding("7.2.1", 0, Int(10)), Binding("7.3.1", 0, Int(0)),
                        Binding("7.11.1", 0, Int(1))}),
               status);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetErrorStatus(), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(set->GetErrorIndex(), 2);
    EXPECT_EQ(set->GetResponseValueCount(), 6u);
    // A Set on a read-only object is refused while parsing, with its number.
    NLX_MessageNtcip* readOnly = Handle(
        Message("tarvok", 0xA3, 5, {Binding("7.11.1", 0, Int(0)), Binding("6.1.2", 0, Int(3))}),
        status);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->GetErrorStatus(), NLX_SNMP_READ_ONLY);
    EXPECT_EQ(readOnly->GetErrorIndex(), 2);
}

TEST_F(NtcipDeviceTest, PositionCommandsReachTheCameraTogether) {
    log.ExpectErrors();  // the camera has no link: the position list it starts fails
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    NLX_MessageNtcip* answer =
        Handle(Message("tarvok", 0xA3, 6,
                       {Binding("7.4.1", 0, Tlv(0x04, {0x01, 0x40, 0x01, 0x2C})),
                        Binding("7.11.2", 0, Int(7))}),
               status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetErrorStatus(), 0);
    EXPECT_EQ(answer->GetResponseValueCount(), 6u);
    NLX_CameraAxis* axes = camera.GetAxisStates();
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes[0].command.load(), 2);
    EXPECT_EQ(axes[0].commandSpeed.load(), 300);
    EXPECT_EQ(axes[0].commandValue.load(), NLX_MapRange(64, -127, 127, -65535, 65535));
}

TEST_F(NtcipDeviceTest, RequestsThatGetNoAnswer) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_OK;
    EXPECT_EQ(Handle(Message("tarvok", 0xA1, 7, {Binding("7.1.2", 0, kNull)}), status), nullptr);
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Handle(Message("TARVOK", 0xA0, 8, {Binding("7.1.2", 0, kNull)}), status), nullptr);
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
}

}  // namespace
