/*
 * Checks that the message factory builds the expected class for a table of identifiers under
 * protocol 2. Each row creates a message for the same camera, compares its runtime type with the
 * expected one and releases it. At the end the sequence factory is called directly with an
 * identifier it does not know, which must fail and leave the pointer null.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "protocols-other/MessageHitachi454R.h"
#include "protocols-other/MessageSequenceHitachi454R.h"
#include "support/LogCapture.h"

namespace {

class HitachiFactoryTest : public nlx_test::LogTest {};

}  // namespace

// Protocol 2 sends its sequence identifiers to the sequences (the DISC220's
// format pair among them) and 74 and 229 to the message class.
TEST_F(HitachiFactoryTest, TheRowsOfProtocol2ReachTheirClasses) {
    NLX_CameraHitachiDisc220 camera;
    // The rows hold pointers because std::type_info cannot be copied. The objects typeid refers to
    // live until the program ends, so the addresses stay valid.
    const std::pair<int32_t, const std::type_info*> rows[] = {
        {16, &typeid(NLX_MessageSequenceHitachi454RModelGet)},
        {17, &typeid(NLX_MessageSequenceHitachi454RDefaultsGet)},
        {64, &typeid(NLX_MessageSequenceHitachi454RZoomRangeGet)},
        {66, &typeid(NLX_MessageSequenceHitachi454RZoom)},
        {67, &typeid(NLX_MessageSequenceHitachi454RZoomByX)},
        {71, &typeid(NLX_MessageSequenceHitachi454RZoomGet)},
        {99, &typeid(NLX_MessageSequenceHitachi454RFocusAutoSet)},
        {112, &typeid(NLX_MessageSequenceHitachi454RPositionListSet)},
        {113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {128, &typeid(NLX_MessageSequenceHitachi454RPresetSave)},
        {129, &typeid(NLX_MessageSequenceHitachi454RPresetGoto)},
        {167, &typeid(NLX_MessageSequenceHitachi454RIrTypeSet)},
        {168, &typeid(NLX_MessageSequenceHitachi454RIrTypeGet)},
        {171, &typeid(NLX_MessageSequenceHitachi454RBrightnessSet)},
        {172, &typeid(NLX_MessageSequenceHitachi454RBrightnessGet)},
        {241, &typeid(NLX_MessageSequenceHitachiDisc220VideoOutputFormatGet)},
        {242, &typeid(NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet)},
        {74, &typeid(NLX_MessageHitachi454R)},
        {229, &typeid(NLX_MessageHitachi454R)},
    };
    for (const auto& [id, type] : rows) {
        NLX_Message* message = nullptr;
        // A failed creation ends the test here, before the null pointer would be dereferenced
        // below.
        ASSERT_EQ(NLX_CreateMessage(&camera, 2, id, message), NLX_STATUS_OK) << id;
        // Dereferencing gives the type of the actual object, not of the base pointer. The match is
        // exact: a class derived from the expected one fails.
        EXPECT_EQ(typeid(*message), *type) << id;
        message->Release();
    }
    log.ExpectErrors();
    NLX_Message* message = nullptr;
    EXPECT_EQ(NLX_CreateMessageSequenceHitachi454R(4097, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}
