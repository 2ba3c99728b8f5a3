/*
 * Works out which feature flags a camera gets from its protocol, model, communication model,
 * camera block, link and firmware version. A table of rules per protocol either sets or clears
 * flags at once or marks them as candidates; a second table of version gates then turns marked
 * candidates into flags if the device's version reaches the threshold for its model's family.
 * Flags 24 and 25 are decided afterwards by model and camera block, without a version.
 * NLX_ComputeQuillarborFeatures runs these stages in a fixed order, because rules may clear flags
 * set before them and the last step replaces the whole result for two protocols.
 */
#include "camera/CameraQuillarborFeatures.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/SourceFile.h"

namespace {

using List = std::vector<int32_t>;

// Candidate marks: a gate row is named by its first flag; two further marks
// decide flags 24 and 25 after the gates.
constexpr size_t kX24 = 90;
// The two special marks lie above the highest flag used in the tables, 89, so they cannot collide
// with a gate's key. The bitset needs 92 places to hold index 91, and std::bitset::set throws for
// an index beyond its size.
constexpr size_t kX25 = 91;
using Marks = std::bitset<92>;

bool In(int32_t value, const List& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Both ends are included: Range(16, 19) gives 16, 17, 18, 19. A last value below the first gives
// an empty list.
List Range(int32_t first, int32_t last) {
    List out;
    for (int32_t v = first; v <= last; ++v) out.push_back(v);
    return out;
}

// Keeps order and duplicates, which is harmless because the results are only searched with In.
List Join(std::initializer_list<List> lists) {
    List out;
    for (const List& l : lists) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// ---- per-protocol rules

enum class ModelTest { Any, In, NotIn, InOrOutside6To33, CommIn, CommNotIn };
// Set and Clear act on the flags directly and ignore the firmware version. Mark only nominates: a
// marked flag stays off unless its gate passes, and a mark has no effect for a model without a
// family.
enum class Action { Set, Clear, Mark };

// One row of a protocol's table. The model test and the block test must both hold before the
// action is applied to the items. For Mark, an item is the key of a gate row or one of the two
// special marks, not necessarily a single flag.
struct Rule {
    ModelTest modelTest;
    List models;
    List blocks;  // empty: any camera block
    Action action;
    List items;
};

// The Comm tests look at commModel and the others at model, though both use the same models list,
// so a rule can test only one of the two.
bool Applies(const Rule& rule, const NLX_QuillarborFeatureInputs& in) {
    bool model = true;
    switch (rule.modelTest) {
        case ModelTest::Any:
            break;
        case ModelTest::In:
            model = In(in.model, rule.models);
            break;
        case ModelTest::NotIn:
            model = !In(in.model, rule.models);
            break;
        case ModelTest::InOrOutside6To33:
            // The list adds models to those outside 6 to 33. In Protocol6, model 34 passes by
            // range and model 12 by the list, while model 13 fails both.
            model = In(in.model, rule.models) || in.model < 6 || in.model > 33;
            break;
        case ModelTest::CommIn:
            model = In(in.commModel, rule.models);
            break;
        case ModelTest::CommNotIn:
            model = !In(in.commModel, rule.models);
            break;
    }
    return model && (rule.blocks.empty() || In(in.cameraBlock, rule.blocks));
}

Rule Always(Action action, List items) {
    return {ModelTest::Any, {}, {}, action, std::move(items)};
}

Rule When(ModelTest test, List models, Action action, List items) {
    return {test, std::move(models), {}, action, std::move(items)};
}

// Covers only the combination of listed models, listed blocks and Mark. An empty blocks list would
// make the rule hold for any block.
Rule WhenBlock(List models, List blocks, List items) {
    return {ModelTest::In, std::move(models), std::move(blocks), Action::Mark, std::move(items)};
}

// Marking one of these keys nominates the whole group, since the gate row sets all its flags
// together. Marking another member, such as 54, would do nothing, as no row has it as its first
// flag.
const int32_t G53 = 53;  // the group 53-56, 1, 33
const int32_t G34 = 34;  // the group 34 to 38
const int32_t G15 = 15;  // the group 15-16
const int32_t X24 = static_cast<int32_t>(kX24);
const int32_t X25 = static_cast<int32_t>(kX25);

// Read when the rule tables are built on the first call and again for flags 24 and 25, so it must
// be initialised by then; an empty list in a rule would match any block.
const List kBlocks9And16To19 = Join({{9}, Range(16, 19)});

// Camera-block candidates of the older (B) and newer (C) camera stores.
void StoreB(std::vector<Rule>& rules, const List& models) {
    // Block 13 is in both lists, so it yields 45 as well as 59, 58, 66, 51 and 49; block 12 yields
    // only 45 and block 14 only the second set.
    rules.push_back(WhenBlock(models, {12, 13}, {45}));
    rules.push_back(WhenBlock(models, {13, 14}, {59, 58, 66, 51, 49}));
}

void StoreC(std::vector<Rule>& rules, const List& models) {
    rules.push_back(WhenBlock(models, Join({{1, 2, 9}, Range(16, 19), {255}}), {48}));
    // Unlike 48 above, 58 and 59 do not depend on the camera block for these models.
    rules.push_back(When(ModelTest::In, models, Action::Mark, {58, 59}));
}

// For example, model 9 with block 17 gets the marks of the newer list, then 45 and 85 because 17
// is in both block lists, 67 from its own rule, 48, 58 and 59 from StoreC, and 23 and 89. It does
// not get 46, which is kept for models 28 and 31.
std::vector<Rule> Protocol0() {
    std::vector<Rule> r;
    r.push_back(Always(Action::Set, {10, 11, 17, 40, 41, 14, 18, 19, 22, 26, 27,
                                     28, 29, 31, 32, 1,  33, 42, 43, 63, 52, 75}));
    r.push_back(When(ModelTest::In, {28, 31}, Action::Set, {86}));
    // Decided by commModel, so two cameras of the same model can differ in flag 12.
    r.push_back(When(ModelTest::CommNotIn, {25, 28, 30, 31, 33}, Action::Set, {12}));
    r.push_back(Always(Action::Mark, {X24, X25, 76, 20, 21, 44, 50, 30, G53, 57, 60, G34,
                                      68,  39,  72, 69, 73, 74, 77, 78, 83,  81, 87}));
    const List older = {6, 7, 21, 22};
    r.push_back(When(ModelTest::In, older, Action::Mark, {48, 61, 64}));
    StoreB(r, older);
    const List newer = {9, 13, 28, 31};
    r.push_back(When(ModelTest::In, newer, Action::Mark, {51, 49, 64, 65, 61, 66, 47, 82}));
    r.push_back(WhenBlock(newer, kBlocks9And16To19, {45}));
    r.push_back(WhenBlock(newer, {17, 18, 255}, {85}));
    r.push_back(When(ModelTest::In, {9, 13}, Action::Mark, {67}));
    StoreC(r, newer);
    r.push_back(When(ModelTest::In, {6, 7, 9, 13, 21, 22, 28, 31}, Action::Mark, {23, 89}));
    r.push_back(When(ModelTest::In, {28, 31}, Action::Mark, {46}));
    r.push_back(When(ModelTest::CommIn, {9}, Action::Mark, {80}));
    return r;
}

// Some flags are set outright for certain models and only marked for others: 23 is certain for 9,
// 13, 28 and 31 but depends on the version for the older list, and 57 and 62 are split likewise.
// Only X24 is marked, so flag 25 stays off for these protocols.
std::vector<Rule> Protocol3And11() {
    std::vector<Rule> r;
    r.push_back(Always(Action::Set, {14, 18, 43}));
    r.push_back(When(ModelTest::In, {9, 13, 28, 31}, Action::Set, {23}));
    r.push_back(When(ModelTest::In, {7, 13, 21}, Action::Set, {57}));
    r.push_back(When(ModelTest::In, {23}, Action::Set, {62}));
    r.push_back(Always(Action::Mark, {X24, 19, 20, 21, 44, 27, 26, 50, 31, G53, 61, G15}));
    const List older = {6, 7, 15, 21, 22};
    r.push_back(When(ModelTest::In, older, Action::Mark, {48, 23, 64}));
    StoreB(r, older);
    const List newer = {9, 13, 28, 31};
    r.push_back(When(ModelTest::In, newer, Action::Mark, {49, 51, 30, 65, 66, 64}));
    r.push_back(WhenBlock(newer, kBlocks9And16To19, {45}));
    StoreC(r, newer);
    r.push_back(When(ModelTest::In, {6, 9, 10, 15, 22, 28, 31}, Action::Mark, {57}));
    r.push_back(When(ModelTest::In, {6, 7, 10, 15, 21, 22}, Action::Mark, {62}));
    r.push_back(When(ModelTest::In, {28, 31}, Action::Mark, {46}));
    return r;
}

std::vector<Rule> Protocol4And5() {
    // The model test excludes only -1, so flag 60 is given to every other model, including those
    // without a family.
    return {Always(Action::Set, {18}), When(ModelTest::NotIn, {-1}, Action::Set, {60}),
            Always(Action::Mark, {50, 43})};
}

std::vector<Rule> Protocol6() {
    std::vector<Rule> r;
    r.push_back(Always(Action::Set, {14, 18, 19, 22, 26, 27, 31, 1, 33}));
    // Between 6 and 33, this rule skips exactly the models that FamilyOf knows, except 12. Those
    // can still earn 60 through the mark below, subject to their version, while 28, 29 and 32 have
    // no gate and stay off for them here.
    r.push_back(When(ModelTest::InOrOutside6To33,
                     Join({{8, 11, 12}, Range(16, 20), {24, 26, 27, 29, 32}}), Action::Set,
                     {28, 29, 32, 60}));
    r.push_back(Always(Action::Set, {34, 35, 36, 37, 42, 43, 52}));
    // These three models get 48 without a version check, which is why their marks further down
    // leave it out, whereas 6 and 22 have to pass its gate.
    r.push_back(When(ModelTest::In, {7, 15, 21}, Action::Set, {48}));
    r.push_back(When(ModelTest::In, {23}, Action::Set, {38, 62}));
    r.push_back(When(ModelTest::In, {7, 13, 21}, Action::Set, {57}));
    r.push_back(When(ModelTest::In, {7, 13, 14, 21}, Action::Set, {75, 77}));
    r.push_back(Always(Action::Mark, {X24, X25, 20, 21, 44, 50, 30, G53, 76, 61, 60, G15, 63,
                                      68,  39,  69, 70, 71, 72, 73, 74,  81, 78, 89, 82}));
    r.push_back(When(ModelTest::In, {6, 22}, Action::Mark, {48, 38, 64, 23}));
    StoreB(r, {6, 22});
    r.push_back(When(ModelTest::In, {7, 15, 21}, Action::Mark, {38, 64, 23}));
    StoreB(r, {7, 15, 21});
    const List newer = {9, 13, 28, 31};
    r.push_back(When(ModelTest::In, newer, Action::Mark, {51, 49, 23, 38, 64, 65, 66, 80, 47}));
    // Block 255 counts for 45 here, but not in Protocol0.
    r.push_back(WhenBlock(newer, Join({kBlocks9And16To19, {255}}), {45}));
    r.push_back(WhenBlock(newer, {17, 18, 255}, {85}));
    StoreC(r, newer);
    r.push_back(When(ModelTest::In, {6, 9, 10, 22, 28, 31}, Action::Mark, {57, 75, 77}));
    r.push_back(When(ModelTest::In, {10, 15}, Action::Mark, {62}));
    r.push_back(When(ModelTest::In, {28, 31}, Action::Mark, {46}));
    return r;
}

std::vector<Rule> Protocol12() {
    return {Always(Action::Set, {11, 17, 40, 41, 18, 19, 22, 27, 28, 29, 31, 32, 1, 33}),
            Always(Action::Mark, {X24, X25, 20, 21})};
}

// The clears work on the flags set before the rules run. Model 24 starts with 0, 2 to 7 and 13 and
// keeps only 6 and 7, plus 79 if the video interface is 1. Other models except 17 get flags 24 and
// 25 directly, with no block test.
std::vector<Rule> Protocol18() {
    return {When(ModelTest::In, {17}, Action::Clear, {3, 5}),
            When(ModelTest::In, {24}, Action::Clear, {0, 2, 4, 3, 5, 13}),
            When(ModelTest::NotIn, {17, 24}, Action::Set,
                 {53, 44, 27, 30, 50, 51, 26, 49, 64, 31, 1,
                  33, 45, 48, 24, 25, 22, 23, 18, 19, 20, 21})};
}

// All tables are built on the first call, whichever protocol is asked for, and then live until the
// program ends, so the returned reference stays valid. A protocol without a case gets an empty
// table and keeps just what the rest of the computation gives it.
const std::vector<Rule>& RulesFor(int32_t protocol) {
    static const std::vector<Rule> kNone;
    static const std::vector<Rule> k0 = Protocol0();
    static const std::vector<Rule> k3 = Protocol3And11();
    static const std::vector<Rule> k4 = Protocol4And5();
    static const std::vector<Rule> k6 = Protocol6();
    static const std::vector<Rule> k12 = Protocol12();
    static const std::vector<Rule> k14 = {Always(Action::Set, {52, 18, 15})};
    static const std::vector<Rule> k15 = {Always(Action::Clear, {3, 5})};
    static const std::vector<Rule> k16 = {Always(Action::Set, {35, 22, 37, 14, 43})};
    static const std::vector<Rule> k17 = {Always(Action::Set, {1, 33, 18, 35, 34, 75, 17})};
    static const std::vector<Rule> k18 = Protocol18();
    static const std::vector<Rule> k19 = {Always(Action::Set, {16})};
    switch (protocol) {
        case 0:
            return k0;
        case 3:
        case 11:
            return k3;
        case 4:
        case 5:
            return k4;
        case 6:
            return k6;
        case 12:
            return k12;
        case 14:
            return k14;
        case 15:
            return k15;
        case 16:
            return k16;
        case 17:
            return k17;
        case 18:
            return k18;
        case 19:
            return k19;
        default:
            return kNone;
    }
}

// ---- version gates

// Threshold families by model; -1 for a model without gates.
int32_t FamilyOf(int32_t model) {
    // The position in this array is the column index into Gate::thresholds, so reordering the
    // families means reordering every gate row too. No model appears twice.
    static const List kFamilies[5] = {
        {6, 9, 10, 12, 22, 25, 28, 30, 31, 33}, {7, 21}, {13}, {14}, {15, 23}};
    for (int32_t family = 0; family < 5; ++family) {
        if (In(model, kFamilies[family]))
            return family;
    }
    return -1;
}

// When a gate's second text replaces its first.
enum class Alternative { None, ModelNot9, ProtocolNot3Or11 };

// A gate opens when its first flag is marked and the device reaches the threshold in its family's
// column, and then sets all its flags. A null alternative leaves the normal threshold in force,
// even when the alternative's condition holds.
struct Gate {
    List flags;  // the first names the candidate
    bool withSuffix;
    const wchar_t* thresholds[5];  // families A to E; null: the default version
    Alternative alternativeWhen = Alternative::None;
    const wchar_t* alternatives[5] = {};
};

// Family A's thresholds with their dates (parsed, never compared).
constexpr const wchar_t* A250 = L"2.5.0.r 2013/03/01 00:00:00";
constexpr const wchar_t* A253 = L"2.5.3.r 2013/09/01 00:00:00";
constexpr const wchar_t* A261 = L"2.6.1.r 2013/11/21 00:00:00";
constexpr const wchar_t* A262 = L"2.6.2.r 2014/05/15 00:00:00";
constexpr const wchar_t* A276 = L"2.7.6.r 2015/02/04 00:00:00";
constexpr const wchar_t* A279 = L"2.7.9.r 2014/11/18 00:00:00";
constexpr const wchar_t* A279b = L"2.7.9.r 2015/01/09 00:00:00";
constexpr const wchar_t* A299 = L"2.9.9.r 2016/01/20 00:00:00";
constexpr const wchar_t* A2108 = L"2.10.8.r 2017/01/31 00:00:00";
constexpr const wchar_t* A2109 = L"2.10.9.r 2017/03/13 00:00:00";
constexpr const wchar_t* A21110 = L"2.11.10.r 2017/08/14 00:00:00";
constexpr const wchar_t* A2130 = L"2.13.0.r 2018/02/05 00:00:00";
constexpr const wchar_t* A2133 = L"2.13.3.r 2018/08/07 00:00:00";
constexpr const wchar_t* A350 = L"3.5.0.r 2023/03/15 00:00:00";
constexpr const wchar_t* A2140 = L"2.14.0.r 2018/09/10 00:00:00";
constexpr const wchar_t* A2150 = L"2.15.0.r 2018/10/15 00:00:00";
constexpr const wchar_t* A2164 = L"2.16.4.r 2020/04/02 00:00:00";
constexpr const wchar_t* A310 = L"3.1.0.r 2021/03/25 00:00:00";
constexpr const wchar_t* A3210 = L"3.2.10.r 2022/02/08 00:00:00";
constexpr const wchar_t* A3211 = L"3.2.11.r 2022/05/02 00:00:00";
constexpr const wchar_t* A3316 = L"3.3.16.r 2023/05/31 00:00:00";
constexpr const wchar_t* A341 = L"3.4.1.r 2023/09/25 00:00:00";
constexpr const wchar_t* A342 = L"3.4.2.r 2023/10/30 00:00:00";
constexpr const wchar_t* A377 = L"3.7.7.r 2026/01/06 00:00:00";

constexpr bool a = false;  // at least: numbers only
constexpr bool s = true;   // at least with suffix

const std::vector<Gate>& Gates() {
    static const std::vector<Gate> kGates = [] {
        std::vector<Gate> g;
        // Makes a separate row per flag, all with the same thresholds, so each flag needs its own
        // mark. The list must not exceed five texts, the size of the array it is copied into; a
        // shorter one would leave the remaining families null.
        auto each = [&g](List flags, bool cmp, std::initializer_list<const wchar_t*> t) {
            for (int32_t flag : flags) {
                Gate gate{{flag}, cmp, {}};
                std::copy(t.begin(), t.end(), gate.thresholds);
                g.push_back(gate);
            }
        };
        // Makes one row for all the flags, so marking the first is enough to nominate them all.
        auto group = [&g](List flags, bool cmp, std::initializer_list<const wchar_t*> t) {
            Gate gate{std::move(flags), cmp, {}};
            std::copy(t.begin(), t.end(), gate.thresholds);
            g.push_back(gate);
        };
        const wchar_t* none = nullptr;
        each({19, 20, 44, 26, 27, 50, 49, 51, 31}, a,
             {A250, L"5.1.86", L"5.2.86", L"5.4.86", L"1.1.24"});
        each({21}, s, {A279b, L"5.1.93e", L"5.2.93e", L"5.4.93e", none});
        each({43}, a, {A253, none, none, none, none});
        group({53, 54, 55, 56, 1, 33}, a, {A261, L"5.1.91", L"5.2.91", L"5.4.91", L"1.1.24"});
        each({45}, a, {A261, L"5.1.91", L"5.2.91", L"5.4.91", L"1.1.24"});
        each({47}, s, {A310, none, L"5.2.95z", none, none});
        each({48}, a, {A261, L"5.1.91", L"5.2.91", L"5.4.91", L"1.1.24"});
        group({23}, a, {A261, L"5.1.95", L"5.2.91", none, L"1.1.27"});
        // The alternative is written to the row just added, so these lines have to stay directly
        // behind their group call. For 23, model 9 needs 2.6.1 and the rest of its family 2.9.9;
        // the other families have no alternative and keep their own thresholds.
        g.back().alternativeWhen = Alternative::ModelNot9;
        g.back().alternatives[0] = A299;
        each({30, 57, 58, 59, 38}, a, {A261, L"5.1.91", L"5.2.91", L"5.4.91", L"1.1.24"});
        each({60}, a, {A262, L"5.1.92", L"5.2.92", L"5.4.92", L"1.1.24"});
        // Letters after the number matter in this row, hence s. Apart from the .r of family A, no
        // row that compares numbers only carries a letter.
        group({61}, s, {A279, L"5.1.93h", L"5.2.93i", L"5.4.93h", L"1.1.24.p"});
        g.back().alternativeWhen = Alternative::ProtocolNot3Or11;
        // Protocols 3 and 11 need 5.1.93h and 5.4.93h in the second and fourth families, the
        // others only 5.1.91 and 5.4.91; the third family needs 5.2.93i either way.
        g.back().alternatives[1] = L"5.1.91";
        g.back().alternatives[3] = L"5.4.91";
        each({62}, s, {A279, L"5.1.93h", none, L"5.4.93h", L"1.1.24.p"});
        group({15, 16}, a, {A279, none, none, none, none});
        // Flag 38 has two ways in: its own mark with the 2.6.1 row above, as used by Protocol6, or
        // mark 34 with this row, as used by Protocol0.
        group({34, 35, 36, 37, 38}, a, {A279, none, none, none, none});
        each({63}, s, {A276, L"5.1.93g", L"5.2.93g", L"5.4.93g", none});
        group({64}, s, {A279b, L"5.1.95a", L"5.2.93h", L"5.4.93h", L"1.1.27.c"});
        g.back().alternativeWhen = Alternative::ModelNot9;
        g.back().alternatives[0] = A299;
        group({65}, s, {A341, none, L"5.2.56", none, none});
        g.back().alternativeWhen = Alternative::ProtocolNot3Or11;
        g.back().alternatives[2] = L"5.2.81";
        each({66}, s, {A2108, none, L"5.2.95l", none, none});
        each({67}, s, {A2109, none, none, none, none});
        each({68, 39, 69, 70, 71, 72}, s, {A21110, L"5.1.95n", L"5.2.95n", L"5.4.95n", none});
        each({73, 74, 75}, s, {A2130, L"5.1.95r", L"5.2.95r", L"5.4.95r", none});
        each({77}, s, {A2133, none, none, none, none});
        each({78}, s, {A350, L"5.1.96c", L"5.2.96c", L"5.4.96c", none});
        each({80}, s, {A2140, none, L"5.2.95v", none, none});
        each({81}, s, {A3211, L"5.1.96a", L"5.2.96a", L"5.4.96a", none});
        each({89}, s, {A377, L"5.1.96a", L"5.2.96a", L"5.4.96a", none});
        each({83}, s, {A2150, none, none, none, none});
        each({85}, s, {A2164, none, L"5.2.95y", none, none});
        each({46}, s, {A3210, none, none, none, none});
        each({87}, s, {A3316, none, none, none, none});
        each({76}, s, {A342, L"5.1.96c", L"5.2.96c", L"5.4.96c", none});
        each({82}, s, {A377, L"5.1.96f", L"5.2.96f", L"5.4.96f", none});
        return g;
    }();
    return kGates;
}

// Picks the text for the family, swaps in the alternative if its condition holds and there is a
// text for it, and parses the result. The family must be 0 to 4, as it indexes the arrays
// unchecked.
NLX_Version Threshold(const Gate& gate, int32_t family, const NLX_QuillarborFeatureInputs& in) {
    const wchar_t* text = gate.thresholds[family];
    const bool alternative = (gate.alternativeWhen == Alternative::ModelNot9 && in.model != 9) ||
                             (gate.alternativeWhen == Alternative::ProtocolNot3Or11 &&
                              in.protocol != 3 && in.protocol != 11);
    if (alternative && gate.alternatives[family] != nullptr)
        text = gate.alternatives[family];
    NLX_Version version;  // the program's own version where a family sets none
    if (text == nullptr)
        return version;
    // A space separates version and date, so its presence tells which format to parse with; family
    // A's texts have one and the others do not.
    const bool dated = std::wstring_view(text).find(L' ') != std::wstring_view::npos;
    if (version.Parse(text, dated ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION) !=
        NLX_STATUS_OK) {
        NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
        // A text that does not parse is traced and replaced by the program's version, so the
        // comparison does not depend on what the failed Parse left behind.
        version.SetToProgramVersion();
    }
    return version;
}

bool Passes(const NLX_Version& device, const NLX_Version& threshold, bool withSuffix) {
    return withSuffix ? device.IsNotOlderRelease(threshold) : device >= threshold;
}

void Apply(NLX_CameraFeatureFlags& flags, Marks& marks, const Rule& rule) {
    for (int32_t item : rule.items) {
        const size_t index = static_cast<size_t>(item);
        switch (rule.action) {
            case Action::Set:
                flags.set(index);
                break;
            case Action::Clear:
                flags.reset(index);
                break;
            case Action::Mark:
                marks.set(index);
                break;
        }
    }
}

}  // namespace

// After the rules, flags are only added until the final override. For protocol 0 at version 2.7.0,
// both models 9 and 28 mark 23, but only 9 gets it, because its threshold is 2.6.1 and 28 needs
// 2.9.9.
NLX_CameraFeatureFlags NLX_ComputeQuillarborFeatures(const NLX_QuillarborFeatureInputs& in) {
    NLX_CameraFeatureFlags flags;
    Marks marks;
    const int32_t model = in.model;
    const int32_t protocol = in.protocol;

    // The base set has to come before the rules, because the Clear rules for protocols 15 and 18
    // take flags out of it.
    if (protocol != 13) {
        for (size_t f : {0, 2, 3, 4, 5, 6, 7, 13}) flags.set(f);
    }
    if (In(model, {6, 9, 10, 12, 22, 28, 31}) && in.networkLink)
        flags.set(9);
    // These flags do not depend on the link, unlike 9 and 84. Flags 15 and 16 are given here
    // without their version gate.
    if (In(model, {7, 13, 14, 15, 21, 23}))
        flags.set(11).set(15).set(16);
    if (In(model, {25, 30, 33}) && in.networkLink)
        flags.set(9).set(84);

    for (const Rule& rule : RulesFor(protocol)) {
        if (Applies(rule, in))
            Apply(flags, marks, rule);
    }

    if (in.videoInterface == 1)
        flags.set(79);

    if (const int32_t family = FamilyOf(model); family >= 0) {
        for (const Gate& gate : Gates()) {
            const size_t key = static_cast<size_t>(gate.flags.front());
            // The mark is tested first, so thresholds are parsed only for nominated rows. The
            // order of the rows does not matter, since a row only adds flags and changes no marks.
            if (!marks.test(key) ||
                !Passes(in.version, Threshold(gate, family, in), gate.withSuffix))
                continue;
            for (int32_t flag : gate.flags) flags.set(static_cast<size_t>(flag));
        }
    }

    if (marks.test(kX24) || marks.test(kX25)) {
        // The older models qualify whatever their camera block, and 8 qualifies although it has no
        // family and so passes no gates. The newer ones need block 9 or 16 to 19: model 13 with
        // block 17 qualifies, with block 255 it does not.
        const bool older = In(model, {6, 7, 8, 10, 15, 21, 22});
        const bool newer = In(model, {9, 13, 28, 31}) && In(in.cameraBlock, kBlocks9And16To19);
        if (older || newer) {
            if (marks.test(kX24))
                flags.set(24);
            if (marks.test(kX25))
                flags.set(25);
        }
    }

    // Must stay last: these two protocols end up with flag 11 alone, and anything set after the
    // reset, such as the base set or 79, would survive it.
    if (protocol == 9 || protocol == 10) {
        flags.reset();
        flags.set(11);
    }
    return flags;
}
