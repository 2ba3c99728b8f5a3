// The NTCIP object list: the table's order, on which the look-up by
// identifier relies, the look-ups, the loader's once-only guard and the HDLC
// frame check.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraModels.h"
#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Crc16Hdlc.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/LogCapture.h"

namespace {

// Parses a tail below the common prefix, so "7.4.1" stands for 1.3.6.1.4.1.1206.4.2.7.4.1. A text
// that fails to parse is reported without ending the test, and the caller still gets an identifier
// back.
NLX_ObjectIdentifier Oid(const std::string& tail) {
    NLX_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromDottedText("1.3.6.1.4.1.1206.4.2." + tail), NLX_STATUS_OK) << tail;
    return oid;
}

class NtcipMibTest : public nlx_test::LogTest {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
    // loaded table.
    void SetUp() override { ASSERT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); }
    void TearDown() override { NLX_UnloadMib(); }
};

TEST_F(NtcipMibTest, TableIsInStrictByteOrderWithNoIdentifierLeadingAnother) {
    ASSERT_EQ(NLX_GetMibObjectCount(), 86u);
    // Comparing neighbours is enough. Strict order carries over from pair to pair, and in byte
    // order an identifier that leads any later one also leads its direct successor. The loop
    // starts at 1 because i - 1 would wrap at 0.
    for (size_t i = 1; i < NLX_GetMibObjectCount(); ++i) {
        const NLX_ObjectIdentifier& before = NLX_GetMibObject(i - 1)->GetOid();
        const NLX_ObjectIdentifier& after = NLX_GetMibObject(i)->GetOid();
        EXPECT_TRUE(before < after) << NLX_GetMibObject(i)->GetName();
        EXPECT_FALSE(before.IsPrefixOf(after)) << NLX_GetMibObject(i)->GetName();
    }
    // Ids 1 to 87 without 56, each once.
    std::vector<int> seen(88, 0);
    // The 88 slots cover ids 0 to 87, and at() throws on any id outside them instead of writing
    // past the end.
    for (size_t i = 0; i < NLX_GetMibObjectCount(); ++i) ++seen.at(NLX_GetMibObject(i)->GetId());
    for (int id = 1; id <= 87; ++id) EXPECT_EQ(seen[id], id == 56 ? 0 : 1) << id;
}

TEST_F(NtcipMibTest, LoadsOnceEvenFromSeveralThreadsAtOnce) {
    // SetUp has already loaded the table, so it is unloaded here to let the eight threads compete
    // for the first load.
    NLX_UnloadMib();
    std::vector<std::thread> links;
    for (int i = 0; i < 8; ++i)
        links.emplace_back([] { EXPECT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); });
    // All threads must have ended before the count and the log are read, and destroying a thread
    // that is still joinable would end the program.
    for (std::thread& t : links) t.join();
    EXPECT_EQ(NLX_GetMibObjectCount(), 86u);
    EXPECT_TRUE(log.Contains(L"NTCIP 1205 MIB already loaded"));
    // The camera's hook reaches the same loader once the library registered.
    NLX_RegisterCohuPelcoNtcipProtocols();
    EXPECT_EQ(NLX_LoadNtcipMib(), NLX_STATUS_OK);
    EXPECT_EQ(NLX_GetMibObjectCount(), 86u);
}

TEST_F(NtcipMibTest, FindByOidGivesTheObjectAndItsInstance) {
    struct Case {
        const char* tail;
        NLX_Status status;
        const char* name;  // null: no object
        // Compared only in rows that name an object.
        uint32_t instance;
    };
    // A missing instance arc counts as 0, and 200 is encoded as the two bytes 0x81 0x48 (1 * 128 +
    // 72). One arc too many is refused, yet the object is still handed back. "7.4" finds nothing
    // because it is only the beginning of identifiers such as 7.4.1.
    const Case cases[] = {
        {"7.4.1.0", NLX_STATUS_OK, "positionPan", 0},
        {"7.4.1", NLX_STATUS_OK, "positionPan", 0},
        {"7.9.2.1.3.5", NLX_STATUS_OK, "zonePanLeftLimit", 5},
        {"7.9.2.1.3.200", NLX_STATUS_OK, "zonePanLeftLimit", 200},  // a two-byte arc
        {"7.9.2.1.3.5.1", NLX_STATUS_INVALID_CALL, "zonePanLeftLimit", 0},
        {"7.1.10.0", NLX_STATUS_OK, "rangeIrisLimit", 0},  // 7.1.1 does not lead 7.1.10
        {"6.1.1.0", NLX_STATUS_OK, "globalSetIDParameter", 0},
        {"7.11.2.0", NLX_STATUS_OK, "menuControl", 0},
        {"7.12.1.0", NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, nullptr, 0},
        {"6.0", NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, nullptr, 0},
        {"7.4", NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, nullptr, 0},
    };
    log.ExpectErrors();  // the refusals are traced
    for (const Case& c : cases) {
        const NLX_MibObject* object = nullptr;
        // No row expects 99, so a look-up that leaves the instance unwritten fails the comparison
        // below.
        uint32_t instance = 99;
        EXPECT_EQ(NLX_FindMibObjectByOid(Oid(c.tail), object, instance), c.status) << c.tail;
        if (!c.name) {
            EXPECT_EQ(object, nullptr) << c.tail;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.tail;
        EXPECT_EQ(object->GetName(), c.name);
        EXPECT_EQ(instance, c.instance) << c.tail;
    }
    // An instance arc cut short: its last byte says more follow.
    NLX_ObjectIdentifier cut = Oid("7.4.1");
    // The byte is appended by hand since dotted text cannot express an unfinished arc. In 0x81 the
    // top bit announces a further byte, which the raised length does not include.
    cut.encoded[cut.length++] = 0x81;
    const NLX_MibObject* object = nullptr;
    uint32_t instance = 0;
    EXPECT_EQ(NLX_FindMibObjectByOid(cut, object, instance), NLX_STATUS_OPERATION_FAILED);
    // The object is expected even with the failed status, because its own identifier matched
    // before the arc broke off.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), "positionPan");
}

TEST_F(NtcipMibTest, FindByIdAndTheObjectsBuiltFromTheirRows) {
    const NLX_MibObject* object = nullptr;
    ASSERT_EQ(NLX_FindMibObjectById(1, object), NLX_STATUS_OK);
    EXPECT_EQ(object->GetName(), "globalTime");
    EXPECT_EQ(object->GetValue().GetType(), NLX_VARIANT_UNKNOWN);
    EXPECT_EQ(object->GetAccess(), NLX_MIB_READ_WRITE);

    ASSERT_EQ(NLX_FindMibObjectById(75, object), NLX_STATUS_OK);
    EXPECT_EQ(object->GetName(), "labelText");
    EXPECT_TRUE(object->IsColumn());
    ASSERT_EQ(object->GetRowCount(), 8u);
    // The text starts as "x" so that the empty result proves the row was read. Row 7 is the last
    // of the eight, and value starts at -1 below for the same reason.
    std::string text = "x";
    EXPECT_EQ(object->GetRow(7).GetOctetString(text), NLX_STATUS_OK);
    EXPECT_EQ(text, "");

    ASSERT_EQ(NLX_FindMibObjectById(66, object), NLX_STATUS_OK);
    int32_t value = -1;
    EXPECT_EQ(object->GetRow(3).GetInteger(value), NLX_STATUS_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(NLX_FindMibObjectById(86, object), NLX_STATUS_OK);
    EXPECT_EQ(object->GetValue().GetInteger(value), NLX_STATUS_OK);
    EXPECT_EQ(value, 255);
    EXPECT_FALSE(object->IsColumn());

    log.ExpectErrors();
    // 56 is the gap in the ids, 88 lies just past the last and 0 just before the first. On entry
    // the pointer still holds the object of id 86, so the null check shows that a failed look-up
    // clears it.
    for (int32_t id : {56, 88, 0}) {
        EXPECT_EQ(NLX_FindMibObjectById(id, object), NLX_STATUS_INTERNAL_ERROR);
        EXPECT_EQ(object, nullptr);
    }
    // The log line gives the id in decimal and then in hexadecimal: 88 is 0x58.
    EXPECT_TRUE(log.Contains(L"MIB object with ID of 88 (58) not found"));
}

TEST(Crc16Hdlc, CheckValueSplitUpdatesAndTable) {
    const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
    EXPECT_EQ(NLX_Crc16HdlcCompute(digits, 9), 0x6E90);
    EXPECT_EQ(NLX_Crc16HdlcUpdate(0xFFFF, digits, 9), 0x6F91);
    // Finishing complements the register and exchanges its bytes: 0x6F91 becomes 0x906E, then
    // 0x6E90.
    EXPECT_EQ(NLX_Crc16HdlcFinish(0x6F91), 0x6E90);
    uint16_t running = NLX_Crc16HdlcUpdate(0xFFFF, digits, 4);
    // An update over no bytes must hand back the running value unchanged, so the pieces of 4, 0
    // and 5 digits give the same result as all nine at once.
    running = NLX_Crc16HdlcUpdate(running, digits + 4, 0);
    running = NLX_Crc16HdlcUpdate(running, digits + 4, 5);
    EXPECT_EQ(NLX_Crc16HdlcFinish(running), 0x6E90);
    // With no data the start value 0xFFFF goes straight to the finish, whose complement is 0.
    EXPECT_EQ(NLX_Crc16HdlcCompute(nullptr, 0), 0x0000);
    EXPECT_EQ(NLX_Crc16HdlcTable[1], 0x1189);
    EXPECT_EQ(NLX_Crc16HdlcTable[255], 0x0F78);
}

}  // namespace
