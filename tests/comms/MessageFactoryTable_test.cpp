// The whole factory table, walked pair by pair against an expected table that
// is written here as the identifier lists of the protocol documentation, text
// for text, independently of the factory's own data.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comms/MessageFactory.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

// Feature values below zero are markers, not feature numbers. In a Row, -1 makes the row
// unconditional; in a Device, the same value means that every feature is supported. The walk
// collects features with a test for >= 0, so a new marker has to be negative too.
constexpr int kAlways = -1;
constexpr int kModel11 = -2;  // the row applies when the camera model is 11

// One line of the expected table. With a non-negative feature the kind holds for devices that
// support it, and the others are expected to get U.
struct Row {
    // Comma-separated identifiers or inclusive ranges, decimal or 0x hex, as ParseRanges reads
    // them. The hyphen is the range sign, so a negative identifier cannot be written here.
    const char* ids;
    NLX_MessageCreatorId kind;
    int feature = kAlways;
};

// The rows shared by one or more protocol numbers, with the kind for an identifier that no row
// lists. The overlap test prints protocols[0], so the list must not be empty.
struct Branch {
    std::vector<int32_t> protocols;
    std::vector<Row> rows;
    NLX_MessageCreatorId otherwise;
};

// Listing an identifier with U differs from leaving it out: under protocol 0, 17 is refused, while
// the unlisted 500 falls through to NLX_CREATE_KVX.
constexpr NLX_MessageCreatorId U = NLX_CREATE_SEQUENCE_UNSUPPORTED;

// Expected searches these rows before it looks at the protocol, so they win even where the
// protocol has no branch: 0x5001 with protocol 1 gives NLX_CREATE_COHU and is not reported as an
// unknown protocol.
const std::vector<Row> kIndependent = {
    {"0x2007", NLX_CREATE_KVX},
    {"0x2201", NLX_CREATE_KVX_CAN},
    {"0x2401", NLX_CREATE_TIVA_SERIAL},
    {"0x3001", NLX_CREATE_NTCIP},
    {"0x4001, 0x4801", NLX_CREATE_PELCO_D},
    {"0x5001", NLX_CREATE_COHU},
    {"0x6001", NLX_CREATE_NTCIP_HDLC},
    {"0x6401", NLX_CREATE_JAVELIN},
    {"0x6801", NLX_CREATE_BOSCH},
    {"0x6C01", NLX_CREATE_DIAMOND},
    {"0x6E01-0x6E06", NLX_CREATE_NVDOT_FAST},
    {"0x9001, 0x9002", NLX_CREATE_HTTP},
    {"0x10001", NLX_CREATE_WS_DISCOVERY},
    {"0x20001-0x20004", NLX_CREATE_ONVIF},
    {"0x30001", NLX_CREATE_PASS_THROUGH},
};

// Protocols 1 and 20 have no branch on purpose of the lookup: a number missing here is expected to
// come back as unknown. Protocols 3 and 11 share one branch, while 4 and 5 repeat the same rows
// because their fallback kinds differ.
const std::vector<Branch> kTable = {
    {{0},
     {{"18-25, 32, 33, 113, 169, 170, 229, 335-339, 342, 343, 347, 0x2001, 0x2006, 0x2008-0x200A",
       NLX_CREATE_SEQUENCE_KVX},
      {"17, 224, 332", U},
      {"274", NLX_CREATE_KVX, 57}},
     NLX_CREATE_KVX},
    {{2},
     {{"16, 17, 64, 66, 67, 71, 99, 112, 113, 128, 129, 167, 168, 171, 172, 241, 242",
       NLX_CREATE_SEQUENCE_HITACHI_454R},
      {"37, 49, 132, 166, 174-176, 178, 182, 184, 186-199, 214-219, 225-228, 230-235, 243-246, "
       "249, 251-253, 256-261, 263-270, 274, 288-292, 295, 296, 298-302, 314-334, 344-361",
       U},
      {"72", U, kModel11}},
     NLX_CREATE_HITACHI_454R},
    {{3, 11},
     {{"16, 17, 112, 113, 130, 144, 225, 229, 245, 250, 273, 276, 287",
       NLX_CREATE_SEQUENCE_PELCO_D},
      {"200", NLX_CREATE_SEQUENCE_PELCO_D, 24},
      {"242", NLX_CREATE_SEQUENCE_PELCO_D, 23},
      {"18-20, 32, 131, 132, 145, 166, 175-178, 182, 184, 186-199, 201, 206-209, 213-219, "
       "226-228, 230-237, 243, 246, 253, 256-261, 265-268, 275, 277, 295, 296, 298-334, 339-341, "
       "345-361, 0x200A",
       U},
      {"72, 73", NLX_CREATE_PELCO_D, 56},
      {"84, 100, 172, 174, 202, 203, 205, 210, 211, 251, 271, 272", NLX_CREATE_PELCO_D, 44},
      {"224", NLX_CREATE_PELCO_D, 16},
      {"241", NLX_CREATE_PELCO_D, 23},
      {"262", NLX_CREATE_PELCO_D, 53},
      {"263", NLX_CREATE_PELCO_D, 45},
      {"269, 270", NLX_CREATE_PELCO_D, 48},
      {"274", NLX_CREATE_PELCO_D, 57},
      {"278-280", NLX_CREATE_PELCO_D, 59},
      {"288-290", NLX_CREATE_PELCO_D, 64},
      {"291, 292", NLX_CREATE_PELCO_D, 65},
      {"0x8002", NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL}},
     NLX_CREATE_PELCO_D},
    {{4},
     {{"16, 17, 112, 113", NLX_CREATE_SEQUENCE_NTCIP},
      {"72, 73, 131, 145, 166, 172, 175, 176, 178-180, 182, 184, 186-203, 205-213, 225, 230-237, "
       "241, 242, 247-253, 256-261, 263-270, 274, 275, 288-292, 295, 296, 298-334, 339-341, "
       "344-361, 0x200A",
       U}},
     NLX_CREATE_NTCIP},
    {{5},
     {{"16, 17, 112, 113", NLX_CREATE_SEQUENCE_NTCIP},
      {"72, 73, 131, 145, 166, 172, 175, 176, 178-180, 182, 184, 186-203, 205-213, 225, 230-237, "
       "241, 242, 247-253, 256-261, 263-270, 274, 275, 288-292, 295, 296, 298-334, 339-341, "
       "344-361, 0x200A",
       U}},
     NLX_CREATE_NTCIP_HDLC},
    {{6},
     {{"16, 17, 112, 113, 128, 129, 144, 145, 173, 175, 200, 201, 225, 229, 234, 245, 250, 273, "
       "276, 287, 332",
       NLX_CREATE_SEQUENCE_COHU},
      {"242", NLX_CREATE_SEQUENCE_COHU, 23},
      {"274", NLX_CREATE_SEQUENCE_COHU, 57},
      {"18-20, 32, 190, 196, 197, 199, 215, 216, 218, 219, 226-228, 230, 233, 253, 256, 259, 265, "
       "266, 275, 277, 298-302, 306-312, 345-351, 353-361, 0x200A",
       U},
      {"166", NLX_CREATE_COHU, 75},
      {"182, 184, 186, 188", NLX_CREATE_COHU, 72},
      {"194", NLX_CREATE_COHU, 71},
      {"241", NLX_CREATE_COHU, 23},
      {"243", NLX_CREATE_COHU, 63},
      {"262", NLX_CREATE_COHU, 53},
      {"269, 270", NLX_CREATE_COHU, 48},
      {"271, 272", NLX_CREATE_COHU, 30},
      {"278-280", NLX_CREATE_COHU, 59},
      {"288-290", NLX_CREATE_COHU, 64},
      {"291, 292", NLX_CREATE_COHU, 65},
      {"295, 296", NLX_CREATE_COHU, 85},
      {"303-305, 313", NLX_CREATE_COHU, 81},
      {"0x8002", NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL}},
     NLX_CREATE_COHU},
    {{7}, {}, NLX_CREATE_SIMULATOR},
    {{8},
     {{"16, 0x7001", NLX_CREATE_SEQUENCE_TI_SERIAL_BOOT}, {"0x7002", NLX_CREATE_TI}},
     NLX_CREATE_NOTHING},
    {{9},
     {{"0x8001", NLX_CREATE_SEQUENCE_KVX_RCU_SERIAL_INSTALL},
      {"0x8003-0x8005", NLX_CREATE_KVX_QZA},
      {"16, 17", NLX_CREATE_NOTHING}},
     U},
    {{10},
     {{"16", NLX_CREATE_SEQUENCE_KVX_QZA_MODEL_GET},
      {"0x8002", NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL},
      {"0x8003-0x8005", NLX_CREATE_KVX_QZA}},
     U},
    {{12},
     {{"16-18, 112, 113, 130", NLX_CREATE_SEQUENCE_ONVIF},
      {"37, 49, 71, 128, 129", NLX_CREATE_ONVIF}},
     U},
    {{13},
     {{"16, 17", NLX_CREATE_SEQUENCE_PASS_THROUGH}, {"100, 128-132, 233, 345-347, 353-361", U}},
     NLX_CREATE_PASS_THROUGH},
    {{14},
     {{"16, 17, 83, 99, 112, 113, 173, 229, 276", NLX_CREATE_SEQUENCE_JAVELIN},
      {"84, 100, 128, 129, 174, 225, 257, 0x6402, 0x6403", NLX_CREATE_JAVELIN}},
     U},
    {{15},
     {{"16, 112, 113", NLX_CREATE_SEQUENCE_BOSCH}, {"128, 129, 0x6802", NLX_CREATE_BOSCH}},
     U},
    {{16},
     {{"16, 17, 112, 113, 144", NLX_CREATE_SEQUENCE_DIAMOND},
      {"83, 99, 128, 129, 146, 177, 185, 193, 244-246, 0x6C02, 0x6C03", NLX_CREATE_DIAMOND}},
     U},
    {{17},
     {{"16, 17, 112, 113", NLX_CREATE_SEQUENCE_NVDOT_FAST},
      {"36, 37, 48, 49, 72, 73, 83, 84, 128, 129, 165, 166, 173, 174, 191-194, 198, 226, 227",
       NLX_CREATE_NVDOT_FAST}},
     U},
    {{18},
     {{"16, 17, 112, 113, 173, 210, 211, 242, 249, 250, 262, 271, 272, 0x2202, 0x2207, 0x2208",
       NLX_CREATE_SEQUENCE_KVX_CAN},
      {"18-20, 32, 169, 170, 229, 0x2001, 0x2006, 0x2008-0x200A", NLX_CREATE_SEQUENCE_KVX},
      {"66, 71-73, 83, 84, 99, 100, 172, 174, 177-180, 200-205, 241, 251, 252, 254, 255, 263-266, "
       "269, 270, 288-292, 0x2203-0x2206, 0x6F03-0x6F0A",
       NLX_CREATE_KVX_CAN},
      {"274", NLX_CREATE_KVX_CAN, 57},
      {"0x240B", NLX_CREATE_SEQUENCE_TIVA_SERIAL},
      {"224, 260, 261, 267, 268, 295, 296, 332, 339-341", U}},
     NLX_CREATE_KVX_CAN},
    {{19},
     {{"16, 17, 112, 113, 173, 210, 211, 229, 242, 249, 250, 271, 272, 287, 0x6F0B",
       NLX_CREATE_SEQUENCE_SONY_VISCA},
      {"66, 71-73, 83, 84, 99, 100, 172, 174, 177-180, 200-205, 241, 251, 252, 254, 255, 263, "
       "264, 269, 270, 288-292, 0x6F01-0x6F0A",
       NLX_CREATE_SONY_VISCA},
      {"0x240B", NLX_CREATE_SEQUENCE_TIVA_SERIAL}},
     U},
    {{21},
     {{"229, 0x2402, 0x2404-0x2407, 0x2409, 0x240A", NLX_CREATE_TIVA_SERIAL},
      {"0x2403, 0x2408, 0x240B", NLX_CREATE_SEQUENCE_TIVA_SERIAL}},
     U},
    {{22},
     {{"362-364, 368, 370, 371", NLX_CREATE_SEQUENCE_ANALYTICS_VIA},
      {"365-367, 369, 0x21001-0x21008", NLX_CREATE_ANALYTICS_VIA}},
     U},
};

// The identifier families of the identifier space, for the walk's edges.
const char* const kFamilies =
    "0x2001-0x200A, 0x2201-0x2208, 0x2401-0x240B, 0x3001, 0x4001, 0x4801, 0x5001, 0x6001, "
    "0x6401-0x6403, 0x6801-0x6802, 0x6C01-0x6C03, 0x6E01-0x6E06, 0x6F01-0x6F0B, 0x7001-0x7002, "
    "0x8001-0x8005, 0x9001-0x9002, 0x10001, 0x20001-0x20004, 0x21001-0x21008, 0x30001";

// Reads one number of the table. std::from_chars does not accept a 0x prefix, so it is cut off
// here and selects base 16.
int32_t ParseId(std::string_view text) {
    int base = 10;
    if (text.substr(0, 2) == "0x") {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars leaves the value untouched on failure, so a malformed entry yields -1 besides
    // failing the test.
    int32_t value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check is needed as well as the error check: from_chars stops at the first character
    // that is no digit and still reports success, so "12x" would pass as 12.
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Turns a list into inclusive pairs: "16, 17, 0x8003-0x8005" becomes {16,16}, {17,17},
// {0x8003,0x8005}. An empty text gives no pairs.
std::vector<std::pair<int32_t, int32_t>> ParseRanges(std::string_view text) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    while (!text.empty()) {
        size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all that is left, so the last
        // item needs no special case.
        std::string_view item = text.substr(0, comma);
        // npos + 1 wraps to 0, so without this test the last item would be parsed again and again
        // and the loop would not end.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        size_t dash = item.find('-');
        int32_t first = ParseId(item.substr(0, dash));
        // A single number becomes a range from itself to itself, which lets the callers handle one
        // form.
        int32_t last = dash == std::string_view::npos ? first : ParseId(item.substr(dash + 1));
        EXPECT_LE(first, last) << item;
        ranges.emplace_back(first, last);
    }
    return ranges;
}

// Tells whether the row names the identifier, both ends of a range included.
bool Lists(const Row& row, int32_t id) {
    // The walk asks about the same rows for thousands of pairs, so each text is parsed once and
    // kept. The key is the address, not the text, which works because the rows point at string
    // literals that live as long as the program.
    static std::map<const char*, std::vector<std::pair<int32_t, int32_t>>> parsed;
    auto it = parsed.find(row.ids);
    if (it == parsed.end())
        it = parsed.emplace(row.ids, ParseRanges(row.ids)).first;
    for (auto [first, last] : it->second)
        if (id >= first && id <= last)
            return true;
    return false;
}

// The device as the expected table sees it. The walk builds a matching FakeDevice from it for the
// factory.
struct Device {
    // -3 equals neither kAlways nor a feature number of the table, so Supports answers false for
    // all of them.
    int feature;  // the one feature supported, kAlways for every one, -3 for none
    bool model11;
    bool Supports(int f) const { return feature == kAlways || feature == f; }
};

// The reference answer: independent rows first, then the branch of the protocol, then its
// fallback. Protocol 6 with 241 gives NLX_CREATE_COHU when feature 23 is supported and U when it
// is not; 500 is in no row and gives the branch's NLX_CREATE_COHU; protocol 1 with 16 is unknown.
NLX_MessageChoice Expected(const Device& d, int32_t protocol, int32_t id) {
    NLX_MessageChoice choice;
    for (const Row& row : kIndependent)
        if (Lists(row, id)) {
            choice.creator = row.kind;
            return choice;
        }
    for (const Branch& branch : kTable) {
        if (std::find(branch.protocols.begin(), branch.protocols.end(), protocol) ==
            branch.protocols.end())
            continue;
        for (const Row& row : branch.rows) {
            if (!Lists(row, id))
                continue;
            // This marker has to be tested before the feature: Supports(-2) is true for a device
            // with every feature, which would apply the row to a camera that is not model 11. The
            // other models get the ordinary Hitachi kind, not U.
            if (row.feature == kModel11)
                choice.creator = d.model11 ? row.kind : NLX_CREATE_HITACHI_454R;
            else if (row.feature == kAlways || d.Supports(row.feature))
                choice.creator = row.kind;
            else
                choice.creator = U;
            // A listed identifier ends the search even if its feature is missing; it must not go
            // on to the fallback kind.
            return choice;
        }
        choice.creator = branch.otherwise;
        return choice;
    }
    // The creator keeps its default value here, and the walk compares it along with the flag.
    choice.unknownProtocol = true;
    return choice;
}

// Every identifier the table names, the ends of every range and their
// neighbours, all of 0..400, and values far outside.
std::set<int32_t> IdsToWalk() {
    std::set<int32_t> ids = {-1, 0, 0x1FFF, 0x2000, 0x7FFFFFFF, INT32_MIN};
    for (int32_t id = 0; id <= 400; ++id) ids.insert(id);
    // For 18-25 this adds 17, 18, 25 and 26, so a factory range that is one too long or too short
    // shows up. The set drops the duplicates.
    auto addEdges = [&](const char* text) {
        for (auto [first, last] : ParseRanges(text))
            for (int32_t id : {first - 1, first, last, last + 1}) ids.insert(id);
    };
    addEdges(kFamilies);
    for (const Row& row : kIndependent) addEdges(row.ids);
    for (const Branch& branch : kTable)
        for (const Row& row : branch.rows) addEdges(row.ids);
    return ids;
}

// Expected stops at the first row that lists an identifier, so an overlap would make the answer
// depend on the order of the rows. The check runs within one branch; different protocols may list
// the same identifier.
TEST(MessageFactoryTable, RowsOfOneProtocolNeverOverlap) {
    for (const Branch& branch : kTable) {
        std::set<int32_t> seen;
        for (const Row& row : branch.rows)
            for (auto [first, last] : ParseRanges(row.ids))
                for (int32_t id = first; id <= last; ++id)
                    EXPECT_TRUE(seen.insert(id).second)
                        << "protocol " << branch.protocols[0] << " lists " << id << " twice";
    }
}

// Compares the factory with Expected for each combination of device, protocol and identifier, and
// counts the comparisons.
TEST(MessageFactoryTable, EveryPairMapsToTheNamedKind) {
    const std::set<int32_t> ids = IdsToWalk();
    size_t pairs = 0;
    // No feature, every feature, each named feature alone; model 11 or not.
    std::vector<Device> devices = {{-3, false}, {kAlways, false}, {-3, true}};
    std::set<int> features;
    // Protocols whose answer can change with a feature. Protocol 2 is not among them, as its
    // conditional row depends on the model.
    std::set<int32_t> protocolsWithFeatures;
    for (const Branch& branch : kTable)
        for (const Row& row : branch.rows)
            if (row.feature >= 0) {
                features.insert(row.feature);
                protocolsWithFeatures.insert(branch.protocols.begin(), branch.protocols.end());
            }
    for (int f : features) devices.push_back({f, false});
    for (const Device& d : devices) {
        // The range runs past both ends of the known protocols and over the gaps at 1 and 20, so
        // unknown protocols are walked too.
        for (int32_t protocol = -2; protocol <= 24; ++protocol) {
            // For the other protocols a single feature changes nothing, and the device without
            // features has already covered them.
            if (d.feature >= 0 && !protocolsWithFeatures.count(protocol))
                continue;
            nlx_test::FakeDevice device(protocol);
            // The table distinguishes 11 from the rest, so 8 serves as a model that is not 11.
            device.model = d.model11 ? 11 : 8;
            // FakeDevice holds an explicit set of features, so "every feature" is spelled out as 0
            // to 127. The highest number in the table is 85; a row with 128 or more would need a
            // higher limit.
            for (int32_t f = 0; f < 128; ++f)
                if (d.Supports(f))
                    device.features.insert(f);
            for (int32_t id : ids) {
                const NLX_MessageChoice want = Expected(d, protocol, id);
                const NLX_MessageChoice got = NLX_ChooseMessageCreator(&device, protocol, id);
                ++pairs;
                EXPECT_EQ(got.unknownProtocol, want.unknownProtocol) << protocol << "/" << id;
                // std::dec is set back because the hex flag stays on the stream and would change
                // the numbers printed after it.
                EXPECT_EQ(got.creator, want.creator)
                    << "protocol " << protocol << " id " << id << " (0x" << std::hex << id
                    << std::dec << ") feature " << d.feature << " model 11 " << d.model11 << ": "
                    << testing::PrintToString(std::wstring(NLX_MessageCreatorName(got.creator)))
                    << " instead of "
                    << testing::PrintToString(std::wstring(NLX_MessageCreatorName(want.creator)));
            }
        }
    }
    // Guards against a walk that passes because it compared next to nothing. The three general
    // devices alone give 3 * 27 protocols * at least 401 identifiers, which is 32481.
    EXPECT_GT(pairs, 30000u);
}

// A type of its own, so that a dynamic_cast can prove that the registered creator made the object.
class StubMessage : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

// Returns an object with a wrong identifier and an old argument, so the test can see that the
// factory sets the one and clears the other.
NLX_Status CreateStub(int32_t, NLX_Message*& out) {
    out = new StubMessage;
    out->SetMessageId(1);
    out->AppendRequestArgUInt(7);  // left over from an earlier use
    return NLX_STATUS_OK;
}

NLX_Status CreateFailing(int32_t, NLX_Message*& out) {
    out = nullptr;
    return NLX_STATUS_MALLOC_FAILED;
}

class CreateMessageTest : public nlx_test::LogTest {
  protected:
    // The registration outlives the test, and FailuresOfTheFactory expects no creator for Cohu, so
    // it is taken back here.
    void TearDown() override { NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr); }
};

// 0x5001 is independent of the protocol, so the Cohu creator is chosen although the device speaks
// ONVIF, and the message still carries the device's protocol.
TEST_F(CreateMessageTest, SetsUpTheObjectOfTheChosenCreator) {
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateStub);
    nlx_test::FakeDevice device(NLX_PROTOCOL_ONVIF);
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, 0x5001, m), NLX_STATUS_OK);
    ASSERT_NE(dynamic_cast<StubMessage*>(m), nullptr);
    EXPECT_EQ(m->GetDevice(), &device);
    EXPECT_EQ(m->GetMessageId(), 0x5001);
    EXPECT_EQ(m->GetProtocol(), NLX_PROTOCOL_ONVIF);
    EXPECT_EQ(m->GetRequestArgCount(), 0u);
    m->Release();

    // If the old 7 survived, there would be three arguments and index 1 would hold 3 instead of 4.
    ASSERT_EQ(NLX_CreateDeviceMessage2(&device, 0x5001, 3, 4, m), NLX_STATUS_OK);
    uint32_t b = 0;
    EXPECT_EQ(m->GetRequestArgCount(), 2u);
    EXPECT_EQ(m->GetRequestArgUInt(1, b), NLX_STATUS_OK);
    EXPECT_EQ(b, 4u);
    m->Release();

    log.ExpectErrors();
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateFailing);
    // 500 is in no row of protocol 6, so the fallback leads to the failing creator. Its status
    // must reach the caller, and m, which still points at the released message, must become null.
    EXPECT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_COHU, 500, m), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(m, nullptr);
}

}  // namespace
