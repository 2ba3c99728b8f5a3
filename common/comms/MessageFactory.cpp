/*
 * Turns a protocol number and a message identifier into a new message object. Constant tables map
 * the pair to a creator id, the device's camera model or features may change that choice, and a
 * registry of function pointers maps the id to the function that builds the object. The result is
 * then stamped with its device, identifier and protocol. Creators have to be registered before
 * messages are made, since a chosen id without a function fails. The registry is the only state
 * shared between threads; the last table lookup is remembered per thread.
 */
#include "comms/MessageFactory.h"

#include <atomic>
#include <initializer_list>

#include "comms/MessageDevice.h"
#include "comms/MessageHttp.h"
#include "comms/MessageSimulator.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Indexed by creator id. Static storage starts out as null pointers, and null means that nobody
// has registered the id. The entries are atomic, so a thread may look up a creator while another
// registers one.
std::atomic<NLX_MessageCreator> g_creators[NLX_CREATOR_COUNT];

// Both ends are included, so a single identifier is written twice, as in {17, 17}.
struct Range {
    int32_t first;
    int32_t last;
};

// One row of a protocol's table: the identifiers it covers, the creator it
// picks, and the condition under which it does (otherwise the unsupported
// sequence answers).
enum Condition : int32_t { kAlways = -1, kModel11 = -2 };

// An initializer_list does not own its elements. The brace initialisation of the namespace-scope
// tables keeps the element arrays alive as long as the tables themselves; giving Rule or Branch a
// constructor that takes the lists would end that and leave them dangling. Copying a Rule copies
// only the view of its ranges.
struct Rule {
    std::initializer_list<Range> ids;
    NLX_MessageCreatorId creator;
    int32_t feature = kAlways;  // a feature number, or a Condition
};

// The rules are tried in order and the first one covering the identifier decides; 'otherwise'
// takes the identifiers that no rule covers. A branch whose 'otherwise' is a protocol's own
// creator therefore lists the exceptions, while one that ends in U has to list each identifier it
// supports. Protocol 7 has no rules, so what reaches its branch goes to the simulator.
struct Branch {
    std::initializer_list<int32_t> protocols;
    std::initializer_list<Rule> rules;
    NLX_MessageCreatorId otherwise;
};

// Short name that keeps the table rows readable.
constexpr NLX_MessageCreatorId U = NLX_CREATE_SEQUENCE_UNSUPPORTED;

// Identifiers that pick their class whatever the protocol.
const Rule kIndependent[] = {
    {{{0x2007, 0x2007}}, NLX_CREATE_KVX},
    {{{0x2201, 0x2201}}, NLX_CREATE_KVX_CAN},
    {{{0x2401, 0x2401}}, NLX_CREATE_TIVA_SERIAL},
    {{{0x3001, 0x3001}}, NLX_CREATE_NTCIP},
    {{{0x4001, 0x4001}, {0x4801, 0x4801}}, NLX_CREATE_PELCO_D},
    {{{0x5001, 0x5001}}, NLX_CREATE_COHU},
    {{{0x6001, 0x6001}}, NLX_CREATE_NTCIP_HDLC},
    {{{0x6401, 0x6401}}, NLX_CREATE_JAVELIN},
    {{{0x6801, 0x6801}}, NLX_CREATE_BOSCH},
    {{{0x6C01, 0x6C01}}, NLX_CREATE_DIAMOND},
    {{{0x6E01, 0x6E06}}, NLX_CREATE_NVDOT_FAST},
    {{{0x9001, 0x9002}}, NLX_CREATE_HTTP},
    {{{0x10001, 0x10001}}, NLX_CREATE_WS_DISCOVERY},
    {{{0x20001, 0x20004}}, NLX_CREATE_ONVIF},
    {{{0x30001, 0x30001}}, NLX_CREATE_PASS_THROUGH},
};

// A protocol number belongs in one branch only, because the search stops at the first branch that
// names it. Within a branch, a row placed above another wins where their ranges overlap, so check
// the earlier rows before adding one. For example, protocol 0 sends identifier 18 to the Kvx
// sequences, 17 to the unsupported sequence, 274 to NLX_CREATE_KVX if the device has feature 57,
// and 26, which no row covers, to NLX_CREATE_KVX through 'otherwise'. Numbers without a branch,
// such as 1 and 20, are unknown protocols.
const Branch kBranches[] = {
    {{0},
     {{{{18, 25},
        {32, 33},
        {113, 113},
        {169, 170},
        {229, 229},
        {335, 339},
        {342, 343},
        {347, 347},
        {0x2001, 0x2001},
        {0x2006, 0x2006},
        {0x2008, 0x200A}},
       NLX_CREATE_SEQUENCE_KVX},
      {{{17, 17}, {224, 224}, {332, 332}}, U},
      {{{274, 274}}, NLX_CREATE_KVX, 57}},
     NLX_CREATE_KVX},
    {{2},
     {{{{16, 17},
        {64, 64},
        {66, 67},
        {71, 71},
        {99, 99},
        {112, 113},
        {128, 129},
        {167, 168},
        {171, 172},
        {241, 242}},
       NLX_CREATE_SEQUENCE_HITACHI_454R},
      {{{37, 37},   {49, 49},   {132, 132}, {166, 166}, {174, 176}, {178, 178},
        {182, 182}, {184, 184}, {186, 199}, {214, 219}, {225, 228}, {230, 235},
        {243, 246}, {249, 249}, {251, 253}, {256, 261}, {263, 270}, {274, 274},
        {288, 292}, {295, 296}, {298, 302}, {314, 334}, {344, 361}},
       U},
      {{{72, 72}}, U, kModel11}},
     NLX_CREATE_HITACHI_454R},
    {{3, 11},
     {{{{16, 17},
        {112, 113},
        {130, 130},
        {144, 144},
        {225, 225},
        {229, 229},
        {245, 245},
        {250, 250},
        {273, 273},
        {276, 276},
        {287, 287}},
       NLX_CREATE_SEQUENCE_PELCO_D},
      {{{200, 200}}, NLX_CREATE_SEQUENCE_PELCO_D, 24},
      {{{242, 242}}, NLX_CREATE_SEQUENCE_PELCO_D, 23},
      {{{18, 20},   {32, 32},   {131, 132}, {145, 145}, {166, 166},      {175, 178}, {182, 182},
        {184, 184}, {186, 199}, {201, 201}, {206, 209}, {213, 219},      {226, 228}, {230, 237},
        {243, 243}, {246, 246}, {253, 253}, {256, 261}, {265, 268},      {275, 275}, {277, 277},
        {295, 296}, {298, 334}, {339, 341}, {345, 361}, {0x200A, 0x200A}},
       U},
      {{{72, 73}}, NLX_CREATE_PELCO_D, 56},
      {{{84, 84},
        {100, 100},
        {172, 172},
        {174, 174},
        {202, 203},
        {205, 205},
        {210, 211},
        {251, 251},
        {271, 272}},
       NLX_CREATE_PELCO_D,
       44},
      {{{224, 224}}, NLX_CREATE_PELCO_D, 16},
      {{{241, 241}}, NLX_CREATE_PELCO_D, 23},
      {{{262, 262}}, NLX_CREATE_PELCO_D, 53},
      {{{263, 263}}, NLX_CREATE_PELCO_D, 45},
      {{{269, 270}}, NLX_CREATE_PELCO_D, 48},
      {{{274, 274}}, NLX_CREATE_PELCO_D, 57},
      {{{278, 280}}, NLX_CREATE_PELCO_D, 59},
      {{{288, 290}}, NLX_CREATE_PELCO_D, 64},
      {{{291, 292}}, NLX_CREATE_PELCO_D, 65},
      {{{0x8002, 0x8002}}, NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL}},
     NLX_CREATE_PELCO_D},
    {{4},
     {{{{16, 17}, {112, 113}}, NLX_CREATE_SEQUENCE_NTCIP},
      {{{72, 73},   {131, 131}, {145, 145}, {166, 166}, {172, 172}, {175, 176},
        {178, 180}, {182, 182}, {184, 184}, {186, 203}, {205, 213}, {225, 225},
        {230, 237}, {241, 242}, {247, 253}, {256, 261}, {263, 270}, {274, 275},
        {288, 292}, {295, 296}, {298, 334}, {339, 341}, {344, 361}, {0x200A, 0x200A}},
       U}},
     NLX_CREATE_NTCIP},
    {{5},
     {{{{16, 17}, {112, 113}}, NLX_CREATE_SEQUENCE_NTCIP},
      {{{72, 73},   {131, 131}, {145, 145}, {166, 166}, {172, 172}, {175, 176},
        {178, 180}, {182, 182}, {184, 184}, {186, 203}, {205, 213}, {225, 225},
        {230, 237}, {241, 242}, {247, 253}, {256, 261}, {263, 270}, {274, 275},
        {288, 292}, {295, 296}, {298, 334}, {339, 341}, {344, 361}, {0x200A, 0x200A}},
       U}},
     NLX_CREATE_NTCIP_HDLC},
    {{6},
     {{{{16, 17},
        {112, 113},
        {128, 129},
        {144, 145},
        {173, 173},
        {175, 175},
        {200, 201},
        {225, 225},
        {229, 229},
        {234, 234},
        {245, 245},
        {250, 250},
        {273, 273},
        {276, 276},
        {287, 287},
        {332, 332}},
       NLX_CREATE_SEQUENCE_COHU},
      {{{242, 242}}, NLX_CREATE_SEQUENCE_COHU, 23},
      {{{274, 274}}, NLX_CREATE_SEQUENCE_COHU, 57},
      {{{18, 20},   {32, 32},   {190, 190}, {196, 197}, {199, 199}, {215, 216}, {218, 219},
        {226, 228}, {230, 230}, {233, 233}, {253, 253}, {256, 256}, {259, 259}, {265, 266},
        {275, 275}, {277, 277}, {298, 302}, {306, 312}, {345, 351}, {353, 361}, {0x200A, 0x200A}},
       U},
      {{{166, 166}}, NLX_CREATE_COHU, 75},
      {{{182, 182}, {184, 184}, {186, 186}, {188, 188}}, NLX_CREATE_COHU, 72},
      {{{194, 194}}, NLX_CREATE_COHU, 71},
      {{{241, 241}}, NLX_CREATE_COHU, 23},
      {{{243, 243}}, NLX_CREATE_COHU, 63},
      {{{262, 262}}, NLX_CREATE_COHU, 53},
      {{{269, 270}}, NLX_CREATE_COHU, 48},
      {{{271, 272}}, NLX_CREATE_COHU, 30},
      {{{278, 280}}, NLX_CREATE_COHU, 59},
      {{{288, 290}}, NLX_CREATE_COHU, 64},
      {{{291, 292}}, NLX_CREATE_COHU, 65},
      {{{295, 296}}, NLX_CREATE_COHU, 85},
      {{{303, 305}, {313, 313}}, NLX_CREATE_COHU, 81},
      {{{0x8002, 0x8002}}, NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL}},
     NLX_CREATE_COHU},
    {{7}, {}, NLX_CREATE_SIMULATOR},
    {{8},
     {{{{16, 16}, {0x7001, 0x7001}}, NLX_CREATE_SEQUENCE_TI_SERIAL_BOOT},
      {{{0x7002, 0x7002}}, NLX_CREATE_TI}},
     NLX_CREATE_NOTHING},
    {{9},
     {{{{0x8001, 0x8001}}, NLX_CREATE_SEQUENCE_KVX_RCU_SERIAL_INSTALL},
      {{{0x8003, 0x8005}}, NLX_CREATE_KVX_QZA},
      {{{16, 17}}, NLX_CREATE_NOTHING}},
     U},
    {{10},
     {{{{16, 16}}, NLX_CREATE_SEQUENCE_KVX_QZA_MODEL_GET},
      {{{0x8002, 0x8002}}, NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL},
      {{{0x8003, 0x8005}}, NLX_CREATE_KVX_QZA}},
     U},
    {{12},
     {{{{16, 18}, {112, 113}, {130, 130}}, NLX_CREATE_SEQUENCE_ONVIF},
      {{{37, 37}, {49, 49}, {71, 71}, {128, 129}}, NLX_CREATE_ONVIF}},
     U},
    {{13},
     {{{{16, 17}}, NLX_CREATE_SEQUENCE_PASS_THROUGH},
      {{{100, 100}, {128, 132}, {233, 233}, {345, 347}, {353, 361}}, U}},
     NLX_CREATE_PASS_THROUGH},
    {{14},
     {{{{16, 17}, {83, 83}, {99, 99}, {112, 113}, {173, 173}, {229, 229}, {276, 276}},
       NLX_CREATE_SEQUENCE_JAVELIN},
      {{{84, 84}, {100, 100}, {128, 129}, {174, 174}, {225, 225}, {257, 257}, {0x6402, 0x6403}},
       NLX_CREATE_JAVELIN}},
     U},
    {{15},
     {{{{16, 16}, {112, 113}}, NLX_CREATE_SEQUENCE_BOSCH},
      {{{128, 129}, {0x6802, 0x6802}}, NLX_CREATE_BOSCH}},
     U},
    {{16},
     {{{{16, 17}, {112, 113}, {144, 144}}, NLX_CREATE_SEQUENCE_DIAMOND},
      {{{83, 83},
        {99, 99},
        {128, 129},
        {146, 146},
        {177, 177},
        {185, 185},
        {193, 193},
        {244, 246},
        {0x6C02, 0x6C03}},
       NLX_CREATE_DIAMOND}},
     U},
    {{17},
     {{{{16, 17}, {112, 113}}, NLX_CREATE_SEQUENCE_NVDOT_FAST},
      {{{36, 37},
        {48, 49},
        {72, 73},
        {83, 84},
        {128, 129},
        {165, 166},
        {173, 174},
        {191, 194},
        {198, 198},
        {226, 227}},
       NLX_CREATE_NVDOT_FAST}},
     U},
    {{18},
     {{{{16, 17},
        {112, 113},
        {173, 173},
        {210, 211},
        {242, 242},
        {249, 250},
        {262, 262},
        {271, 272},
        {0x2202, 0x2202},
        {0x2207, 0x2208}},
       NLX_CREATE_SEQUENCE_KVX_CAN},
      {{{18, 20},
        {32, 32},
        {169, 170},
        {229, 229},
        {0x2001, 0x2001},
        {0x2006, 0x2006},
        {0x2008, 0x200A}},
       NLX_CREATE_SEQUENCE_KVX},
      {{{66, 66},
        {71, 73},
        {83, 84},
        {99, 100},
        {172, 172},
        {174, 174},
        {177, 180},
        {200, 205},
        {241, 241},
        {251, 252},
        {254, 255},
        {263, 266},
        {269, 270},
        {288, 292},
        {0x2203, 0x2206},
        {0x6F03, 0x6F0A}},
       NLX_CREATE_KVX_CAN},
      {{{274, 274}}, NLX_CREATE_KVX_CAN, 57},
      {{{0x240B, 0x240B}}, NLX_CREATE_SEQUENCE_TIVA_SERIAL},
      {{{224, 224}, {260, 261}, {267, 268}, {295, 296}, {332, 332}, {339, 341}}, U}},
     NLX_CREATE_KVX_CAN},
    {{19},
     {{{{16, 17},
        {112, 113},
        {173, 173},
        {210, 211},
        {229, 229},
        {242, 242},
        {249, 250},
        {271, 272},
        {287, 287},
        {0x6F0B, 0x6F0B}},
       NLX_CREATE_SEQUENCE_SONY_VISCA},
      {{{66, 66},
        {71, 73},
        {83, 84},
        {99, 100},
        {172, 172},
        {174, 174},
        {177, 180},
        {200, 205},
        {241, 241},
        {251, 252},
        {254, 255},
        {263, 264},
        {269, 270},
        {288, 292},
        {0x6F01, 0x6F0A}},
       NLX_CREATE_SONY_VISCA},
      {{{0x240B, 0x240B}}, NLX_CREATE_SEQUENCE_TIVA_SERIAL}},
     U},
    {{21},
     {{{{229, 229}, {0x2402, 0x2402}, {0x2404, 0x2407}, {0x2409, 0x240A}}, NLX_CREATE_TIVA_SERIAL},
      {{{0x2403, 0x2403}, {0x2408, 0x2408}, {0x240B, 0x240B}}, NLX_CREATE_SEQUENCE_TIVA_SERIAL}},
     U},
    {{22},
     {{{{362, 364}, {368, 368}, {370, 371}}, NLX_CREATE_SEQUENCE_ANALYTICS_VIA},
      {{{365, 367}, {369, 369}, {0x21001, 0x21008}}, NLX_CREATE_ANALYTICS_VIA}},
     U},
};

// Scans the ranges one by one; they need not be sorted. With {18, 25} and {32, 33}, identifier 25
// is covered and 26 is not.
bool Covers(const Rule& rule, int32_t id) {
    for (const Range& r : rule.ids)
        if (id >= r.first && id <= r.last)
            return true;
    return false;
}

// Settles the condition of a row that is already chosen. A failed condition does not send the
// search on to later rows or to the branch's 'otherwise'; the substitute is fixed here. A null
// device fails each condition, but rows marked kAlways still work without one.
NLX_MessageCreatorId Pick(const Rule& rule, const NLX_MessageDevice* device) {
    if (rule.feature == kAlways)
        return rule.creator;
    // The substitute is the Hitachi creator itself, since a rule does not know its branch.
    // kModel11 therefore only fits rows of protocol 2: there identifier 72 is unsupported on
    // camera model 11 and goes to NLX_CREATE_HITACHI_454R on other models. Used in another branch,
    // it would build a message of the wrong protocol.
    if (rule.feature == kModel11)
        return device && device->GetCameraModel() == 11 ? rule.creator : NLX_CREATE_HITACHI_454R;
    // For example, identifier 243 on protocol 6 gives NLX_CREATE_COHU when the device reports
    // feature 63, and the unsupported sequence when it does not.
    return device && device->IsFeatureSupported(rule.feature) ? rule.creator : U;
}

// Indexed by creator id, so the order must follow the NLX_MessageCreatorId enumeration. The
// compiler rejects a surplus name, but a missing one leaves a null pointer at the end and a
// swapped pair goes unnoticed.
const wchar_t* const kCreatorNames[NLX_CREATOR_COUNT] = {
    L"NLX_MessageKvx",
    L"NLX_MessageKvxCan",
    L"NLX_MessageKvxQza",
    L"NLX_MessageTivaSerial",
    L"NLX_MessageTi",
    L"NLX_MessageNtcip",
    L"NLX_MessageNtcipHdlc",
    L"NLX_MessagePelcoD",
    L"NLX_MessageCohu",
    L"NLX_MessageHitachi454R",
    L"NLX_MessageJavelin",
    L"NLX_MessageBosch",
    L"NLX_MessageDiamond",
    L"NLX_MessageNvdotFast",
    L"NLX_MessageSonyVisca",
    L"NLX_MessagePassThrough",
    L"NLX_MessageHttp",
    L"NLX_MessageOnvif",
    L"NLX_MessageAnalyticsVia",
    L"NLX_MessageWsDiscovery",
    L"NLX_MessageSimulator",
    L"sequences Kvx",
    L"sequences KvxCan",
    L"sequences TivaSerial",
    L"sequences Ntcip",
    L"sequences PelcoD",
    L"sequences Cohu",
    L"sequences Hitachi454R",
    L"sequences Javelin",
    L"sequences Bosch",
    L"sequences Diamond",
    L"sequences NvdotFast",
    L"sequences SonyVisca",
    L"sequences PassThrough",
    L"sequences Onvif",
    L"sequences AnalyticsVia",
    L"unsupported",
    L"NLX_MessageSequenceKvxQzaSerialInstall",
    L"NLX_MessageSequenceKvxQzaModelGet",
    L"NLX_MessageSequenceKvxRcuSerialInstall",
    L"NLX_MessageSequenceTiSerialBoot",
};

}  // namespace

// Fills three registry slots; the other creators have to be registered separately. Until this has
// run, even an identifier routed to the unsupported sequence fails with NLX_STATUS_NOT_IMPLEMENTED
// instead of getting that sequence.
void NLX_RegisterCommsProtocols() {
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &NLX_CreateMessageSimulator);
    NLX_RegisterMessageCreator(NLX_CREATE_HTTP, &NLX_CreateMessageHttp);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_UNSUPPORTED,
                               &NLX_CreateMessageSequenceUnsupported);
}

// The latest registration replaces an earlier one, and a null creator empties the slot again. An
// id outside the table is ignored without a status, so the caller does not learn of it.
void NLX_RegisterMessageCreator(NLX_MessageCreatorId id, NLX_MessageCreator creator) {
    if (id >= 0 && id < NLX_CREATOR_COUNT)
        g_creators[id].store(creator);
}

// Null stands both for an id outside the table and for one that has no creator yet.
NLX_MessageCreator NLX_GetMessageCreator(NLX_MessageCreatorId id) {
    return id >= 0 && id < NLX_CREATOR_COUNT ? g_creators[id].load() : nullptr;
}

// The bounds test also keeps ids that are not table entries from reading past the names; they are
// all called "none".
const wchar_t* NLX_MessageCreatorName(NLX_MessageCreatorId id) {
    return id >= 0 && id < NLX_CREATOR_COUNT ? kCreatorNames[id] : L"none";
}

namespace {

// The row that routes an identifier on a protocol, before the device's
// features are asked: a rule, or a creator that needs no device.
struct Route {
    // When set, it takes precedence over 'creator' and the device still has to be asked through
    // Pick. It points into kBranches, which is never changed or freed, so a route may be kept for
    // any length of time.
    const Rule* rule = nullptr;
    // Used only while 'rule' is null. NLX_CREATE_NOTHING can also come from a table row, so it
    // does not by itself mean that the protocol is unknown.
    NLX_MessageCreatorId creator = NLX_CREATE_NOTHING;
    // Kept apart from the creator so that NLX_CreateMessage can log an unknown protocol number,
    // which it does not do for an identifier that the protocol merely lacks.
    bool unknownProtocol = false;
};

// Searches the protocol-independent rows first, so their identifiers are routed even for a
// protocol without a branch: protocol -1 with 0x9001 gives NLX_CREATE_HTTP, while -1 with 16 is
// unknown. On protocol 11, identifier 200 yields the row that asks for feature 24, and 21 falls
// through to NLX_CREATE_PELCO_D. The device takes no part here, which makes the result depend on
// the two numbers alone.
Route FindRoute(int32_t protocol, int32_t messageId) {
    Route route;
    for (const Rule& rule : kIndependent)
        if (Covers(rule, messageId)) {
            // Only the creator is taken over, so a feature written into a kIndependent row would
            // have no effect.
            route.creator = rule.creator;
            return route;
        }
    for (const Branch& branch : kBranches) {
        bool mine = false;
        // A branch may serve several protocols, as the one for 3 and 11 does; one match is enough.
        for (int32_t p : branch.protocols) mine |= p == protocol;
        if (!mine)
            continue;
        for (const Rule& rule : branch.rules)
            if (Covers(rule, messageId)) {
                route.rule = &rule;
                return route;
            }
        // The protocol is known but no row names the identifier. Returning here also keeps the
        // search from reaching the unknown-protocol result below.
        route.creator = branch.otherwise;
        return route;
    }
    route.unknownProtocol = true;
    return route;
}

}  // namespace

// Remembers the route but not the final choice. The device is not part of the key, and its
// features or model may differ between calls, so Pick runs on each call, even when the route is
// reused.
NLX_MessageChoice NLX_ChooseMessageCreator(const NLX_MessageDevice* device, int32_t protocol,
                                           int32_t messageId) {
    // The tables are constant: each thread keeps its last route, since a
    // link makes the same response for every frame of a request.
    struct Last {
        // Without this flag, a thread's first call with protocol 0 and identifier 0 would match
        // the zeros below and return the empty route, NLX_CREATE_NOTHING, instead of
        // NLX_CREATE_KVX.
        bool valid = false;
        int32_t protocol = 0;
        int32_t messageId = 0;
        Route route;
    };
    // One entry per thread needs no lock. A thread that alternates between two identifiers
    // searches the tables each time, with the same result.
    thread_local Last last;
    if (!last.valid || last.protocol != protocol || last.messageId != messageId)
        last = {true, protocol, messageId, FindRoute(protocol, messageId)};
    NLX_MessageChoice choice;
    choice.unknownProtocol = last.route.unknownProtocol;
    choice.creator = last.route.rule ? Pick(*last.route.rule, device) : last.route.creator;
    return choice;
}

// Chooses a creator, looks up its function, builds the message and stamps it. A null device is
// accepted, but conditional rows then take their substitute. On success the message has no parent
// from this function: the caller holds it and has to hand it on or Release it.
NLX_Status NLX_CreateMessage(NLX_MessageDevice* device, int32_t protocol, int32_t messageId,
                             NLX_Message*& out) {
    // Cleared before the first check, so 'out' is null after each failure, whatever it held
    // before.
    out = nullptr;
    const NLX_MessageChoice choice = NLX_ChooseMessageCreator(device, protocol, messageId);
    if (choice.unknownProtocol) {
        NLX_LOG(NLX_LOG_ERROR, L"The Message protocol %d is unknown", protocol);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // An identifier that the protocol has no object for is a bad request.
    if (choice.creator == NLX_CREATE_NOTHING)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_MessageCreator creator = NLX_GetMessageCreator(choice.creator);
    // The tables know the identifier but nobody registered the creator. This status sets it apart
    // from a bad request, which is NLX_STATUS_INVALID_PARAMETER.
    if (!creator)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    NLX_Message* message = nullptr;
    NLX_Status status = creator(messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A creator may report success and still deliver no object; this is answered as a failed
    // allocation, before the pointer is used.
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The creator was given only the identifier, so the device and protocol have to be set here.
    // Clearing the arguments makes the list start empty whatever the creator left in it, so
    // callers must add theirs after this function returns.
    message->SetDevice(device);
    message->SetMessageId(messageId);
    message->ClearRequestArgs();
    message->SetProtocol(protocol);
    out = message;
    return NLX_STATUS_OK;
}

// Takes the protocol from the device, which is why null is refused here although NLX_CreateMessage
// accepts it. A device that keeps the default protocol of -1 can only make the
// protocol-independent identifiers.
NLX_Status NLX_CreateDeviceMessage(NLX_MessageDevice* device, int32_t messageId,
                                   NLX_Message*& out) {
    out = nullptr;
    if (!device)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_CreateMessage(device, device->GetMessageProtocol(), messageId, out);
}

namespace {
// Common path of the three functions below: the caller gets either a message with its full
// argument list or null and a status, not a message with its arguments missing.
NLX_Status CreateWithArgs(NLX_MessageDevice* device, int32_t id, size_t count,
                          const uint32_t* values, NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(device, id, out);
    // The status has already gone through NLX_FAIL in the function called, and 'out' is already
    // null.
    if (status != NLX_STATUS_OK)
        return status;
    status = out->SetRequestArgsUInt(count, values);
    if (status != NLX_STATUS_OK) {
        // the caller gets no message, so none is left behind
        out->Release();
        // The message may be back in a pool or deleted after Release, so the pointer must not
        // reach the caller.
        out = nullptr;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}
}  // namespace

// The address of the parameter serves as an array of one value. It is valid only during this call,
// so the values have to be taken over before the call returns.
NLX_Status NLX_CreateDeviceMessage1(NLX_MessageDevice* device, int32_t id, uint32_t a,
                                    NLX_Message*& out) {
    return CreateWithArgs(device, id, 1, &a, out);
}

NLX_Status NLX_CreateDeviceMessage2(NLX_MessageDevice* device, int32_t id, uint32_t a, uint32_t b,
                                    NLX_Message*& out) {
    // The order sets the argument index: 'a' becomes request argument 0 and 'b' argument 1.
    const uint32_t values[2] = {a, b};
    return CreateWithArgs(device, id, 2, values, out);
}

NLX_Status NLX_CreateDeviceMessage3(NLX_MessageDevice* device, int32_t id, uint32_t a, uint32_t b,
                                    uint32_t c, NLX_Message*& out) {
    const uint32_t values[3] = {a, b, c};
    // The count has to match the array's length, because nothing further down can check it: a
    // larger number would read past the end, and a smaller one would drop the last arguments.
    return CreateWithArgs(device, id, 3, values, out);
}
