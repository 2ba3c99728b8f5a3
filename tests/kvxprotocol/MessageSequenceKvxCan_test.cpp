/*
 * Asks the message factory for a sample of identifiers under the CAN protocol and checks the class
 * of each object that comes back. One table drives the test: a row's message is created for a
 * shared camera object, its dynamic type is tested, and it is released before the next row. An
 * identifier without a class closes the test, where an error status and a null pointer must come
 * back together.
 */
#include "kvxprotocol/MessageSequenceKvxCan.h"

#include <gtest/gtest.h>

#include <functional>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "kvxprotocol/MessageKvxCan.h"
#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"
#include "support/LogCapture.h"

namespace {

class KvxCanFactoryTest : public nlx_test::LogTest {};

// The cast also succeeds for classes derived from T, so a row proves the kind of object and not
// its exact class. A null pointer gives false.
template <class T>
bool Is(NLX_Message* m) {
    return dynamic_cast<T*>(m) != nullptr;
}

// The factory's rows of the protocol reach the CAN message, the CAN
// sequences and the maker's protocol's own sequences.
TEST_F(KvxCanFactoryTest, IdentifiersReachTheirClasses) {
    NLX_CameraQuillarborII camera(NLX_PROTOCOL_KVX_CAN);
    struct Case {
        int32_t id;
        std::function<bool(NLX_Message*)> is;
    };
    const Case cases[] = {
        {NLX_MESSID_KVX_CAN_RAW, &Is<NLX_MessageKvxCan>},
        {NLX_MESSID_CAMERA_POWER_GET, &Is<NLX_MessageKvxCan>},
        {NLX_MESSID_CAN_BOOT_PACKET, &Is<NLX_MessageKvxCan>},
        {NLX_MESSID_PAN_POSITION_GET, &Is<NLX_MessageKvxCan>},
        {NLX_MESSID_MODEL_GET, &Is<NLX_MessageSequenceKvxCanModelGet>},
        {17, &Is<NLX_MessageSequenceKvxCanDefaultsGet>},
        {NLX_MESSID_POSITION_LIST_SET, &Is<NLX_MessageSequenceKvxCanPositionListSet>},
        {113, &Is<NLX_MessageSequencePositionWaitComplete>},
        {NLX_MESSID_DAY_NIGHT_MODE_GET, &Is<NLX_MessageSequenceKvxCanCameraSequence>},
        {272, &Is<NLX_MessageSequenceKvxCanCameraSequence>},
        {NLX_MESSID_CAMERA_TYPE_GET, &Is<NLX_MessageSequenceKvxCanBlockCameraTypeGet>},
        {NLX_MESSID_CAN_FILE_INSTALL, &Is<NLX_MessageSequenceKvxCanFileInstall>},
        {NLX_MESSID_CAN_FILE_INSTALL_MULTI, &Is<NLX_MessageSequenceKvxCanFileInstallMulti>},
        {18, &Is<NLX_MessageSequenceKvxPropertiesGet>},
    };
    for (const Case& c : cases) {
        NLX_Message* m = nullptr;
        // ASSERT ends the test at a failed creation, because the lines below call through m.
        ASSERT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_KVX_CAN, c.id, m), NLX_STATUS_OK) << c.id;
        EXPECT_TRUE(c.is(m)) << c.id;
        m->Release();
    }
    // The CAN factory has no class for 0x2207, nor has the maker's protocol's.
    log.ExpectErrors();
    NLX_Message* none = nullptr;
    EXPECT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_KVX_CAN, NLX_MESSID_CAN_2207, none),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
