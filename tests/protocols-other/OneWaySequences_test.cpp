/*
 * Asks the common message factory for identifiers of protocols 15 and 16, compares the dynamic
 * type of what it makes with a table, and then checks that both sequence factories refuse
 * identifiers they do not serve.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "protocols-other/MessageBosch.h"
#include "protocols-other/MessageDiamond.h"
#include "protocols-other/MessageSequenceBosch.h"
#include "protocols-other/MessageSequenceDiamond.h"
#include "support/LogCapture.h"

namespace {

class OneWayFactoryTest : public nlx_test::LogTest {};

}  // namespace

// Protocols 15 and 16 send their sequence identifiers to the sequences and
// the frames to the message classes.
TEST_F(OneWayFactoryTest, TheRowsOfBoschAndDiamondReachTheirClasses) {
    // One camera serves the rows of both protocols, because the protocol is passed to the factory
    // as its own argument.
    NLX_CameraLearn camera(NLX_PROTOCOL_BOSCH);
    const struct {
        int32_t protocol;
        int32_t id;
        const std::type_info* type;
    } rows[] = {
        {15, 16, &typeid(NLX_MessageSequenceBoschModelGet)},
        {15, 112, &typeid(NLX_MessageSequenceBoschPositionListSet)},
        {15, 113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {15, 129, &typeid(NLX_MessageBosch)},
        {16, 16, &typeid(NLX_MessageSequenceDiamondModelGet)},
        {16, 17, &typeid(NLX_MessageSequenceDiamondDefaultsGet)},
        {16, 112, &typeid(NLX_MessageSequenceDiamondPositionListSet)},
        {16, 144, &typeid(NLX_MessageSequenceDiamondTourSet)},
        {16, 245, &typeid(NLX_MessageDiamond)},
    };
    for (const auto& row : rows) {
        NLX_Message* message = nullptr;
        // Ends the test on a failure, before the null pointer is dereferenced below.
        ASSERT_EQ(NLX_CreateMessage(&camera, row.protocol, row.id, message), NLX_STATUS_OK)
            << row.id;
        EXPECT_EQ(typeid(*message), *row.type) << row.protocol << " " << row.id;
        message->Release();
    }
    log.ExpectErrors();
    // Starts as null again, so the last check shows that neither refusal stored a message.
    NLX_Message* message = nullptr;
    EXPECT_EQ(NLX_CreateMessageSequenceBosch(17, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_CreateMessageSequenceDiamond(99, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}
