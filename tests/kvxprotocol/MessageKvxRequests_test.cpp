// Every identifier the maker's protocol serves, as the bytes after the header.

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "comms/MessageIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageKvx.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Hex;
using kvx_test::Make;
using kvx_test::MessagePtr;

// Wide text goes out with type byte 10, a length and its bytes, so L"ab" ends a field with 10 02
// 61 62.
NLX_Variant Text(const wchar_t* text) {
    return kvx_test::Text(text);
}

// One row of a table: the identifier, the caller's arguments and the bytes expected. A Get row can
// leave the arguments empty, and a plain 5 converts to a variant in place.
struct Case {
    int32_t messageId;
    // For an indexed property the first argument is the index and becomes part of the field's
    // identifier, not its value: {131, {3}} gives FB 03 00 5C.
    std::vector<NLX_Variant> args;
    const char* body;  // after the 7 header bytes of sequence number 48
};

// Builds requests for one device and compares their bytes as hex text. The base class captures the
// log, so a test that provokes error lines calls log.ExpectErrors() before it builds the request.
class RequestTest : public nlx_test::LogTest {
  protected:
    // The body bytes of a request, or the failure.
    std::string Body(int32_t messageId, std::vector<NLX_Variant> args, NLX_Status expected,
                     std::wstring* trace = nullptr) {
        MessagePtr m = Make(&device, messageId, std::move(args));
        // GenerateRawSendBuffer keeps a number that is already set, so the shared sequence counter
        // is not advanced here and the header does not depend on which tests ran before.
        m->SetSequenceNumber(48);
        // ASSERT_EQ cannot be used in a function that returns a value. The streamed identifier is
        // what tells the failing table row from the others.
        EXPECT_EQ(m->GenerateRawSendBuffer(), expected) << messageId;
        if (trace)
            *trace = m->GetTraceText();
        const std::string all = Hex(*m);
        // Hex writes "3C " per byte, so the 7 header bytes take 7 * 3 = 21 characters and the body
        // starts at index 21. The size check covers a refused request that holds no body: substr
        // would throw if 21 lay past the end.
        return all.size() > 21 ? all.substr(21) : std::string();
    }

    // The messages hold a pointer to this device, so it has to outlive them; as a fixture member
    // it outlives the local messages in Body and in the tests. Its feature list can change the
    // form of a request.
    kvx_test::KvxDevice device;
};

// The plain requests (a Set sends argument 0 = 5) and the other table rows.
// clang-format off
const Case kTableCases[] = {
    {16, {}, "00 01 01"},
    {36, {5}, "02 01 1E 01 05"},
    {37, {}, "00 01 1E"},
    {39, {}, "00 02 18 19"},
    {42, {}, "00 02 20 21"},
    {48, {5}, "02 01 26 01 05"},
    {49, {}, "00 01 26"},
    {64, {}, "00 02 28 29"},
    {66, {5}, "02 01 2C 01 05"},
    {71, {}, "00 01 2C"},
    {72, {5}, "02 01 2F 01 05"},
    {73, {}, "00 01 2F"},
    {83, {5}, "02 01 3D 01 05"},
    {84, {}, "00 01 3D"},
    {99, {5}, "02 01 35 01 05"},
    {100, {}, "00 01 35"},
    {129, {3}, "02 01 FB 03 00 5B 01 01"},
    {130, {3, Text(L"ab")}, "02 01 FB 03 00 5C 10 02 61 62"},
    {131, {3}, "00 01 FB 03 00 5C"},
    {132, {}, "00 01 FA 01 38"},
    {145, {3}, "00 01 FB 03 00 73"},
    {146, {3}, "02 01 FB 03 00 5E 01 01"},
    {147, {3}, "02 01 FB 03 00 5F 01 01"},
    {160, {3}, "02 01 FB 03 01 75 01 01"},
    {161, {3}, "02 01 FB 03 01 73 01 01"},
    {162, {3}, "02 01 FB 03 01 74 01 01"},
    {163, {3, 1}, "02 01 FB 03 01 71 01 01"},
    {164, {3, 1}, "02 01 FB 03 01 72 01 01"},
    {165, {3, Text(L"ab")}, "02 01 FB 03 01 70 10 02 61 62"},
    {166, {3}, "00 01 FB 03 01 70"},
    {168, {}, "00 01 44"},
    {171, {5}, "02 01 42 01 05"},
    {172, {}, "00 01 42"},
    {173, {5}, "02 01 4F 01 05"},
    {174, {}, "00 01 4F"},
    {175, {5}, "02 01 FA 01 40 01 05"},
    {176, {}, "00 01 FA 01 40"},
    {177, {5}, "02 01 50 01 05"},
    {178, {}, "00 01 50"},
    {180, {}, "00 01 51"},
    {181, {5}, "02 01 FA 01 78 01 05"},
    {182, {}, "00 01 FA 01 77"},
    {183, {5}, "02 01 FA 01 77 01 05"},
    {184, {}, "00 01 FA 01 76"},
    {185, {5}, "02 01 FA 01 76 01 05"},
    {186, {}, "00 01 FA 01 86"},
    {187, {5}, "02 01 FA 01 86 01 05"},
    {188, {}, "00 01 FA 01 87"},
    {189, {5}, "02 01 FA 01 87 01 05"},
    {190, {}, "00 01 FA 01 6B"},
    {191, {3, Text(L"ab")}, "02 01 FB 03 01 6C 10 02 61 62"},
    {192, {3}, "00 01 FB 03 01 6C"},
    {193, {3, 1}, "02 01 FB 03 01 6D 01 01"},
    {194, {3}, "00 01 FB 03 01 6D"},
    {195, {3, 1}, "02 01 FB 03 01 6E 01 01"},
    {196, {3}, "00 01 FB 03 01 6E"},
    {197, {3}, "00 01 FB 03 01 6F"},
    {198, {5}, "02 01 FA 01 6A 01 05"},
    {199, {}, "00 01 FA 01 6A"},
    {200, {5}, "02 01 53 01 05"},
    {201, {}, "00 01 53"},
    {202, {5}, "02 01 52 01 05"},
    {203, {}, "00 01 52"},
    {204, {5}, "02 01 54 01 05"},
    {205, {}, "00 01 54"},
    {206, {5}, "02 01 55 01 05"},
    {207, {}, "00 01 55"},
    {208, {5}, "02 01 56 01 05"},
    {209, {}, "00 01 56"},
    {210, {5}, "02 01 57 01 05"},
    {211, {}, "00 01 57"},
    {212, {5}, "02 01 58 01 05"},
    {213, {}, "00 01 58"},
    {214, {}, "00 01 69"},
    {215, {5, 300}, "02 02 6A 01 05 6B 02 01 2C"},
    {216, {}, "00 02 6A 6B"},
    {217, {}, "00 01 6C"},
    {218, {5, 300}, "02 02 6D 01 05 6E 02 01 2C"},
    {219, {}, "00 02 6D 6E"},
    {220, {}, "00 01 FA 07 80"},
    {221, {}, "00 01 FA 07 83"},
    {222, {}, "00 01 FA 07 81"},
    {223, {}, "00 01 FA 07 82"},
    {226, {}, "00 01 07"},
    {227, {Text(L"ab")}, "02 01 07 10 02 61 62"},
    {228, {}, "00 01 FA 07 0B"},
    {230, {}, "00 01 02"},
    {231, {}, "00 01 75"},
    {232, {Text(L"ab")}, "02 01 75 10 02 61 62"},
    {234, {5}, "02 01 E6 01 05"},
    {235, {}, "00 01 E6"},
    {236, {}, "00 01 EA"},
    {237, {3}, "00 01 FB 03 00 EB"},
    {238, {3}, "00 01 FB 03 00 EC"},
    {239, {3}, "00 01 FB 03 01 9A"},
    {240, {3}, "00 01 FB 03 01 9B"},
    {241, {}, "00 01 FA 01 2D"},
    {242, {5}, "02 01 FA 01 2D 01 05"},
    {243, {}, "00 01 F7"},
    {244, {5}, "02 01 F7 01 05"},
    {247, {}, "00 02 FA 01 16 FA 01 17"},
    {248, {}, "00 02 FA 01 18 FA 01 19"},
    {249, {}, "00 01 FA 01 15"},
    {251, {}, "00 01 FA 01 1A"},
    {252, {5}, "02 01 FA 01 1A 01 05"},
    {253, {}, "00 02 40 41"},
    {254, {}, "00 01 3A"},
    {255, {}, "00 01 FA 01 1D"},
    {256, {}, "00 01 FA 01 20"},
    {257, {5}, "02 01 FA 01 20 01 05"},
    {258, {5}, "02 01 FA 01 69 01 05"},
    {259, {}, "00 01 FA 01 69"},
    {260, {}, "00 01 FA 01 21"},
    {261, {5}, "02 01 FA 01 21 01 05"},
    {262, {}, "00 01 FA 01 2B"},
    {263, {}, "00 01 FA 01 2C"},
    {264, {5}, "02 01 FA 01 2C 01 05"},
    {265, {}, "00 01 FA 07 0C"},
    {266, {5}, "02 01 FA 07 0C 01 05"},
    {267, {}, "00 01 FA 01 A8"},
    {268, {5}, "02 01 FA 01 A8 01 05"},
    {269, {}, "00 01 FA 01 2E"},
    {270, {5}, "02 01 FA 01 2E 01 05"},
    {271, {}, "00 01 FA 01 2F"},
    {272, {5}, "02 01 FA 01 2F 01 05"},
    {273, {5}, "02 01 FA 01 30 01 05"},
    {275, {}, "00 01 FA 01 32"},
    {276, {5}, "02 01 FA 01 32 01 05"},
    {277, {}, "00 01 FA 01 33"},
    {278, {3}, "02 01 FB 03 01 35 01 01"},
    {279, {3}, "02 01 FB 03 01 34 01 01"},
    {280, {3}, "02 01 FB 03 01 36 01 01"},
    {281, {5}, "02 01 FA 01 79 01 05"},
    {282, {}, "00 01 FA 01 7A"},
    {283, {}, "00 01 FA 01 7B"},
    {284, {}, "00 01 FA 01 7C"},
    {285, {5}, "02 01 FA 01 7C 01 05"},
    {288, {}, "00 01 FA 01 83"},
    {289, {}, "00 01 FA 01 7D"},
    {291, {}, "00 01 FA 01 A9"},
    {293, {}, "00 01 FA 01 84"},
    {294, {5}, "02 01 FA 01 84 01 05"},
    {295, {5}, "02 01 FA 01 A2 01 05"},
    {296, {}, "00 01 FA 01 A2"},
    {298, {}, "00 01 FA 01 85"},
    {299, {5}, "02 01 FA 01 85 01 05"},
    {300, {}, "00 01 FA 07 00"},
    {301, {}, "00 01 FA 07 01"},
    {302, {}, "00 01 FA 07 02"},
    {303, {}, "00 01 FA 07 85"},
    {304, {}, "00 01 FA 07 86"},
    {305, {}, "00 01 FA 07 87"},
    {306, {}, "00 01 FA 07 03"},
    {307, {}, "00 01 FA 07 04"},
    {308, {}, "00 01 FA 07 05"},
    {309, {}, "00 01 FA 07 06"},
    {310, {}, "00 01 FA 07 07"},
    {311, {}, "00 01 FA 07 08"},
    {312, {}, "00 01 FA 07 09"},
    {313, {}, "00 01 FA 07 84"},
    {314, {}, "00 01 FA 06 80"},
    {315, {5}, "02 01 FA 06 80 01 05"},
    {316, {}, "00 01 FA 01 88"},
    {317, {5}, "02 01 FA 01 88 01 05"},
    {318, {}, "00 01 FA 01 93"},
    {319, {5}, "02 01 FA 01 93 01 05"},
    {320, {}, "00 01 FA 01 94"},
    {321, {5}, "02 01 FA 01 94 01 05"},
    {322, {}, "00 01 FA 01 95"},
    {323, {5}, "02 01 FA 01 95 01 05"},
    {324, {}, "00 01 FA 01 96"},
    {325, {}, "00 01 FA 01 97"},
    {326, {}, "00 01 FA 05 80"},
    {327, {5}, "02 01 FA 05 80 01 05"},
    {328, {}, "00 01 FA 05 81"},
    {329, {5}, "02 01 FA 05 81 01 05"},
    {333, {}, "00 01 FA 01 98"},
    {334, {5}, "02 01 FA 01 98 01 05"},
    {340, {}, "00 02 FA 01 3E FA 01 3F"},
    {341, {}, "00 03 FA 01 41 FA 01 42 FA 01 43"},
    {344, {5}, "02 01 FA 0C 01 01 05"},
    {345, {}, "00 01 FA 0C 01"},
    {346, {}, "00 01 FA 0C 02"},
    {348, {}, "00 01 FA 0A 11"},
    {349, {3, 1}, "02 01 FB 03 0A 10 01 01"},
    {350, {}, "00 01 FA 0A 01"},
    {351, {3, 1}, "02 01 FB 03 0A 00 01 01"},
    {352, {}, "02 01 FA 0B 01 01 00"},
    {353, {}, "00 01 FA 0A 20"},
    {354, {5}, "02 01 FA 0A 20 01 05"},
    {355, {}, "00 01 FA 0A 22"},
    {356, {5}, "02 01 FA 0A 22 01 05"},
    {357, {3, 1}, "02 01 FB 03 0A 21 01 01"},
    {358, {}, "00 01 FA 0A 23"},
    {359, {5}, "02 01 FA 0A 23 01 05"},
    {360, {}, "00 01 FA 0A 24"},
    {361, {5}, "02 01 FA 0A 24 01 05"},
    {8194, {}, "00 01 03"},
};
// clang-format on

TEST_F(RequestTest, EveryTableIdentifierAsBytes) {
    // A body is the operation (00 Get, 02 Set), the number of fields and then the fields. A Set
    // field adds a type byte and the value, so {36, {5}} is 02 01 1E 01 05: Set, one field, 1E, a
    // one-byte integer, 5. An identifier above FF follows FA as two bytes, high byte first; an
    // indexed one is FB, the index and two bytes. Values take the smallest width that fits: in row
    // 215 the 5 is 01 05 and the 300 is 02 01 2C.
    for (const Case& c : kTableCases) {
        // Some rows send a value that is not among their arguments: {129, {3}} uses 3 as the index
        // and sends a fixed 1, and 352 takes no argument and sends 0. A new row must give the
        // value the request writes, not the argument it was called with.
        EXPECT_EQ(Body(c.messageId, c.args, NLX_STATUS_OK), c.body) << c.messageId;
    }
    // Pins the number of rows, so that a row lost in an edit fails the test instead of silently
    // narrowing it. Adding a row means raising this number.
    EXPECT_EQ(std::size(kTableCases), 198u);
}

// These requests need more than a table lookup: the argument picks the property, changes the
// number of fields or is converted first. Exposure compensation mode 1 writes 1 to 017D, for
// instance, while mode 3 writes -1 (FF) to 017E.
TEST_F(RequestTest, TheBuiltRequests) {
    // With feature 87 the refresh request is a Set that carries its argument, 02 01 DD 01 01. The
    // same request is built again below without the feature.
    device.features = {87};
    // clang-format off
    const Case cases[] = {
        {NLX_MESSID_PAN_36, {NLX_Variant(1000u)}, "02 01 1E 02 03 E8"},
        {NLX_MESSID_PRESET_SAVE, {NLX_Variant(5u)}, "02 01 FB 05 00 5A 01 01"},
        {NLX_MESSID_PRESET_SAVE, {NLX_Variant(5u), Text(L"ab")}, "02 02 FB 05 00 5A 01 05 FB 05 00 5C 10 02 61 62"},
        {NLX_MESSID_TOUR_SET, {NLX_Variant(2u), NLX_Variant(10u), NLX_Variant(20u), NLX_Variant(30u), NLX_Variant(40u)}, "02 01 FB 02 00 73 11 04 0A 14 1E 28"},
        {NLX_MESSID_TOUR_SET, {NLX_Variant(2u)}, "02 01 FB 02 00 73 11 00"},
        {NLX_MESSID_WHITE_BALANCE_MODE_SET, {NLX_Variant(3u)}, "02 01 51 03 03 00 00"},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {NLX_Variant(1u), NLX_Variant(0x1FFFFu)}, "02 01 FA 01 15 03 01 FF FF"},
        {NLX_MESSID_ZOOM_SPEED_SET, {NLX_Variant(65535u)}, "02 01 FA 01 31 02 01 F4"},
        {NLX_MESSID_ZOOM_SPEED_SET, {NLX_Variant(0u)}, "02 01 FA 01 31 01 00"},
        {NLX_MESSID_REFRESH, {NLX_Variant(1u)}, "02 01 DD 01 01"},
        {NLX_MESSID_OSD_MENU_COMMAND, {NLX_Variant(4u)}, "02 01 FA 01 2A 01 00"},
        {NLX_MESSID_OSD_MENU_COMMAND, {NLX_Variant(9u)}, "02 01 09 01 00"},
        {NLX_MESSID_OSD_MENU_CHARACTER, {NLX_Variant(5u)}, "02 01 FA 05 01 02 05 00"},
        {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, {NLX_Variant(1u)}, "02 01 FA 01 7D 01 01"},
        {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, {NLX_Variant(3u)}, "02 01 FA 01 7E 01 FF"},
        {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, {NLX_Variant(4u)}, "02 01 FA 01 82 01 00"},
        {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET, {NLX_Variant(1u)}, "02 01 FA 01 A9 01 01"},
        {NLX_MESSID_CONTRAST_COMMAND, {NLX_Variant(1u)}, "02 01 FA 01 A3 01 FF"},
        {NLX_MESSID_CONTRAST_COMMAND, {NLX_Variant(2u)}, "02 01 FA 01 A7 01 00"},
        {NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(1u), NLX_Variant(300u)}, "00 02 01 FA 01 2C"},
        {NLX_MESSID_KVX_PROPERTIES_SET, {NLX_Variant(117u), Text(L"ab"), NLX_Variant(44u), NLX_Variant(100u)}, "02 02 75 10 02 61 62 2C 01 64"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Limits and scaling show in the bytes. A zoom speed of 65535 becomes 500 (01 F4), so full
        // scale maps to 500. A white balance gain of 0x1FFFF is cut to FFFF in the lower two
        // bytes. In a tour set the numbers after the tour are packed into one byte array: 10, 20,
        // 30, 40 give 11 04 0A 14 1E 28, and none at all gives an array of length 0.
        EXPECT_EQ(Body(c.messageId, c.args, NLX_STATUS_OK), c.body) << c.messageId;
    }
    // Without the feature the argument is dropped and the refresh becomes a Get of the same
    // property, DD.
    device.features.clear();
    EXPECT_EQ(Body(NLX_MESSID_REFRESH, {NLX_Variant(1u)}, NLX_STATUS_OK), "00 01 DD");
    // The raw identifiers keep what their creator wrote.
    MessagePtr raw = Make(&device, NLX_MESSID_KVX_RAW);
    // The buffer is filled before GenerateRawSendBuffer, which must neither put a header in front
    // nor append a body: the five characters written here are the five bytes counted below.
    ASSERT_EQ(raw->AppendRawAscii("<KVX>"), NLX_STATUS_OK);
    EXPECT_EQ(raw->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(raw->GetRawLength(), 5u);
}

// Arguments come in groups of four: axis, command, speed and position. Each group turns into one
// or two fields, and the order of the groups is the order of the fields.
TEST_F(RequestTest, AxisPositions) {
    // Builds one group with signed numbers, because speeds and nudge directions may be negative.
    const auto group = [](int32_t axis, int32_t command, int32_t v, int32_t p) {
        return std::vector<NLX_Variant>{NLX_Variant(axis), NLX_Variant(command), NLX_Variant(v),
                                        NLX_Variant(p)};
    };
    // Full speed 65535 is sent as 500 and -65535 as -500 (FE 0C). Speed 1 scales to less than 1
    // but is still sent as 1, so that a slow move does not turn into a stop. A nudge multiplies
    // direction and distance: -1 and 7 give -7 (F9). Seeks put the speed field before the
    // position: tilt at 65535 to 900 gives 01 F4, then 03 84. No groups at all is a valid Set with
    // zero fields.
    const struct {
        std::vector<NLX_Variant> args;
        const char* body;
    } cases[] = {
        {group(0, 4, 65535, 0), "02 01 1C 02 01 F4"},
        {group(0, 4, -65535, 0), "02 01 1C 02 FE 0C"},
        {group(2, 4, 1, 0), "02 01 2D 01 01"},
        {group(0, 5, -1, 7), "02 01 F9 F8 01 F9"},
        {group(0, 1, 0, 0), "02 01 1C 01 00"},
        {group(1, 3, 65535, 900), "02 02 25 02 01 F4 26 02 03 84"},
        {group(2, 2, 65535, 100), "02 02 2E 02 01 F4 2C 01 64"},
        {group(8, 3, 0, 50), "02 01 42 01 32"},  // no seek speed at speed 0
        {group(9, 3, 65535, 50), "02 02 FA 01 A5 02 01 F4 FA 01 A2 01 32"},
        {{}, "02 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Body(NLX_MESSID_POSITION_LIST_SET, c.args, NLX_STATUS_OK), c.body) << c.body;
    }

    // Called here and not at the top, so that an error line from one of the valid cases above
    // still counts as a failure.
    log.ExpectErrors();
    // The focus has no nudge: that group adds nothing, the others go out.
    std::vector<NLX_Variant> mixed = group(3, 5, 1, 1);
    // The valid pan stop stands after the unsupported focus group, which shows that the loop over
    // the groups goes on after one that adds nothing.
    for (const NLX_Variant& v : group(0, 1, 0, 0)) mixed.push_back(v);
    EXPECT_EQ(Body(NLX_MESSID_KVX_POSITIONS_SET, mixed, NLX_STATUS_OK), "02 01 1C 01 00");
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled focus position command 5"));
    // A single group for axis 5 has nothing else to send, so the whole request fails as not
    // implemented. Axis 10 and command 6 are out of range and are refused as bad parameters
    // instead.
    Body(NLX_MESSID_POSITION_LIST_SET, group(5, 1, 0, 0), NLX_STATUS_NOT_IMPLEMENTED);
    Body(NLX_MESSID_POSITION_LIST_SET, group(10, 1, 0, 0), NLX_STATUS_INVALID_PARAMETER);
    Body(NLX_MESSID_POSITION_LIST_SET, group(0, 6, 0, 0), NLX_STATUS_INVALID_PARAMETER);
    // Two arguments do not make up a group of four, so the request is refused instead of being
    // filled up with defaults.
    Body(NLX_MESSID_POSITION_LIST_SET, {NLX_Variant(0), NLX_Variant(1)},
         NLX_STATUS_INVALID_PARAMETER);
    // A later group for an axis replaces an earlier one, so that a request
    // holds at most two fields per axis.
    std::vector<NLX_Variant> many;
    // Gives 51 groups for the same axis with positions 0 to 50. Just the last one may survive, so
    // the body below has one speed of 500 and position 50 (32).
    for (int i = 0; i < 51; ++i)
        for (const NLX_Variant& v : group(0, 2, 65535, i)) many.push_back(v);
    EXPECT_EQ(Body(NLX_MESSID_POSITION_LIST_SET, many, NLX_STATUS_OK),
              "02 02 1D 02 01 F4 1F 01 32");
}

// Three kinds of refusal are kept apart: arguments of the wrong number or type, values that have
// no meaning on the wire, and a value type that cannot be written.
TEST_F(RequestTest, RefusedRequests) {
    log.ExpectErrors();
    std::wstring trace;
    // Identifier 38 is in neither table. The log names it in both forms, 0x0026 and 38, and no
    // body is left behind.
    EXPECT_EQ(Body(38, {}, NLX_STATUS_COM_MESSAGE_BAD), "");
    EXPECT_TRUE(log.Contains(
        L"NLX_MessageKvx::GenerateRawSendBuffer does not recognize NLX_MESSID_0x0026  38"));
    // The line is null where no log text is checked. Of the quiet cases, the preset name is a
    // number instead of text, the tour has one number left without a partner, 44 has no value
    // after it, and the property list holds a text where an identifier belongs.
    const struct {
        int32_t messageId;
        std::vector<NLX_Variant> args;
        NLX_Status status;
        const wchar_t* line;
    } cases[] = {
        {NLX_MESSID_PAN_36, {}, NLX_STATUS_INVALID_PARAMETER, nullptr},
        {NLX_MESSID_PRESET_NAME_SET,
         {NLX_Variant(1u), NLX_Variant(2u)},
         NLX_STATUS_INVALID_PARAMETER,
         nullptr},
        {NLX_MESSID_TOUR_SET,
         {NLX_Variant(1u), NLX_Variant(2u)},
         NLX_STATUS_COM_MESSAGE_BAD,
         nullptr},
        {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET,
         {NLX_Variant(5u)},
         NLX_STATUS_COM_MESSAGE_BAD,
         L"KVX - Unknown exposure compensation mode 5"},
        {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET,
         {NLX_Variant(2u)},
         NLX_STATUS_COM_MESSAGE_BAD,
         L"KVX - Unknown backlight compensation mode 2"},
        {NLX_MESSID_CONTRAST_COMMAND,
         {NLX_Variant(3u)},
         NLX_STATUS_COM_MESSAGE_BAD,
         L"KVX - Unknown contrast command 3"},
        {NLX_MESSID_KVX_PROPERTIES_SET, {NLX_Variant(44u)}, NLX_STATUS_INVALID_PARAMETER, nullptr},
        {NLX_MESSID_KVX_PROPERTY_LIST_GET, {Text(L"x")}, NLX_STATUS_INVALID_PARAMETER, nullptr},
    };
    for (const auto& c : cases) {
        // The bytes do not matter here, so the result is dropped; the status is compared inside
        // Body.
        Body(c.messageId, c.args, c.status);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << nlx_test::Narrow(c.line);
        }
    }
    // The arguments form a proper pair, so the check that refuses a lone 44 lets them through. The
    // failure comes later, while the value is written, because a narrow string has no wire type;
    // hence the different status.
    Body(NLX_MESSID_KVX_PROPERTIES_SET, {NLX_Variant(69u), NLX_Variant("x")},
         NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"MessageKvx - Unhandled send arg type: 67"));
}

// The internal camera's version (341) is read only where the camera's
// features say the device reports one (82: 3.7.7 as a release).
TEST(KvxInternalCameraVersionRead, FollowsItsFeature) {
    // The rows stand on both sides of the limit: 3.7.6 is the last version without the read and
    // 3.7.7 the first with it. 3.8.0 shows that a higher minor number counts as newer.
    const struct {
        const wchar_t* version;
        bool read;
    } cases[] = {
        {L"3.7.3.r 2025/10/20 00:00:00", false},
        {L"3.7.6.r 2025/12/01 00:00:00", false},
        {L"3.7.7.r 2026/01/06 00:00:00", true},
        {L"3.8.0.r 2026/03/01 00:00:00", true},
    };
    for (const auto& c : cases) {
        // A new camera for each row, so that features and read states set for one version cannot
        // reach the next.
        NLX_CameraQuillarborII camera(NLX_PROTOCOL_KVX);
        NLX_Version version;
        ASSERT_EQ(version.FromString(c.version, NLX_FORMAT_VERSION_DATE), NLX_STATUS_OK);
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication, version, false);
        // The features are worked out from the version, so the version has to be set first.
        camera.UpdateFeatures(false);
        EXPECT_EQ(camera.IsFeatureSupported(82), c.read) << c.version;
        // NOT_READ marks a setting that is still to be fetched from the device. OK means there is
        // nothing to fetch, so an older device is not asked for a property it does not report.
        EXPECT_EQ(camera.GetSetting(NLX_CS_InternalCameraVersion).readState.load(),
                  c.read ? NLX_STATUS_COM_READ_STATUS_NOT_READ : NLX_STATUS_OK)
            << c.version;
    }
}

}  // namespace
