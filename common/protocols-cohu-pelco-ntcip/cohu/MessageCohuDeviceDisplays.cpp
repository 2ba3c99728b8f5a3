// The Cohu device side's on-screen texts and menus: ID and alarm lines,
// sectors and privacy zones, the label displays, the north offset, preset names, the on-screen menu
// and the camera overlay with its reticle.

#include <string>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuDeviceAnswer.h"

namespace {

// Turns numbered display messages into calls on the camera and formats the answers.
// NLX_CohuDisplayHandlers gives out kRows, which pairs each case number with a handler; a handler
// takes its parameter bytes from the NLX_CohuAnswer in message order, checks them, then calls
// a.camera and ends with a reply, an acknowledgement or a refusal. A failed read returns its
// status before the camera is touched. Messages that differ in a letter, a label or a zone kind
// share one worker function, told apart by arguments or by constant tables. Nothing is kept here
// between messages.
constexpr uint32_t kTextLength = NLX_COHU_TEXT_LENGTH;

// A received text field: byte for byte, bytes from 128 on as '?'.
NLX_Status ReadText(NLX_CohuAnswer& a, std::wstring& text) {
    char field[kTextLength];
    // The field has a fixed size, so exactly kTextLength bytes are read and no terminator is
    // looked for; padding the sender put in stays in the text. On failure the caller's string is
    // left as it was.
    const NLX_Status status = NLX_CohuReadBytes(a, field, kTextLength);
    if (status != NLX_STATUS_OK)
        return status;
    text.clear();
    // The cast to unsigned char matters where plain char is signed: byte 0xE9 would otherwise be
    // negative, pass the test below 0x80 and be widened to a wrong character.
    for (char c : field)
        text += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?';
    return NLX_STATUS_OK;
}

// A text of the camera's picked by one byte (an ID line's digit, a preset's
// code): the reply echoes the byte, then the text in its field (blanks where
// the camera has none).
struct IndexedText {
    const wchar_t* name;    // of the traces
    const wchar_t* change;  // of the change log
    // Maps the received byte to an index from 0, or to a negative number for a byte that must be
    // refused. Both workers test only the sign, so a new mapping has to keep to this.
    int32_t (*index)(uint8_t code);
    NLX_Status (NLX_Camera::*get)(int32_t, std::wstring&) const;
    NLX_Status (NLX_Camera::*set)(int32_t, const std::wstring&);
};

// Shared reply for the texts picked by one byte. The byte is turned into an index before the
// camera is asked, so a bad byte is refused without a camera call.
NLX_Status IndexedTextGet(NLX_CohuAnswer& a, const IndexedText& t) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t index = t.index(code);
    if (index < 0)
        return NLX_CohuRefused();
    // The getter's status is not looked at. The string starts out empty, and whatever it holds
    // afterwards is brought to the field length, so the reply keeps its layout.
    std::wstring text;
    (a.camera.*t.get)(index, text);
    const std::string sent = NLX_CohuFixedText(text, kTextLength);
    a.Trace() << L"<" << t.name << L"Get><" << index + 1 << L">";
    a.ReplyTrace() << L"<" << t.name << L"Get><" << index + 1 << L"><" << NLX_CohuWide(sent)
                   << L">";
    // The byte is echoed as received, not rebuilt from the index, so the sender sees its own code
    // again whatever mapping t.index uses.
    return a.Reply(a.text + static_cast<char>(code) + sent);
}

// Shared store for the same texts. The text is read only if the code byte was there, and the index
// is checked after both reads, so a refusal comes with the whole parameter part already consumed.
NLX_Status IndexedTextSet(NLX_CohuAnswer& a, const IndexedText& t) {
    uint8_t code = 0;
    std::wstring text;
    NLX_Status status = NLX_CohuReadByte(a, code);
    if (status == NLX_STATUS_OK)
        status = ReadText(a, text);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t index = t.index(code);
    if (index < 0)
        return NLX_CohuRefused();
    a.Trace() << L"<" << t.name << L"Set><" << index + 1 << L"><" << text << L">";
    a.LogChange(t.change);
    // The outer parentheses are required: the call binds tighter than the member pointer operator,
    // while t.set is already taken first. The setter's status decides what Ack sends.
    return a.Ack((a.camera.*t.set)(index, text));
}

// ---------------------------------------------------------------- ID and alarm lines

// A line digit '1'..'0' + count as the line's index, or -1.
int32_t LineOf(uint8_t digit, int32_t count) {
    // The result counts from 0 while the digit counts from 1. With count 3, '3' gives 2, and both
    // '0' and '4' give -1.
    return digit >= '1' && digit < '1' + count ? digit - '1' : -1;
}

// The number of lines the camera reports. It starts at 0, so loops bounded by it do nothing if the
// camera leaves the value alone.
int32_t LineCount(const NLX_Camera& camera) {
    int32_t count = 0;
    camera.GetIdLineCount(count);
    return count;
}

// LineOf needs a count as well as the digit, so a lambda fixes it at 5. It must stay without
// captures, since only then does it convert to the plain function pointer in IndexedText.
const IndexedText kIdLineText = {L"IDLineText", L"ID line change",
                                 [](uint8_t digit) { return LineOf(digit, 5); },
                                 &NLX_Camera::GetIdLineText, &NLX_Camera::SetIdLineText};

NLX_Status IdLineTextGet(NLX_CohuAnswer& a) {
    return IndexedTextGet(a, kIdLineText);
}

NLX_Status IdLineTextSet(NLX_CohuAnswer& a) {
    return IndexedTextSet(a, kIdLineText);
}

NLX_Status IdLineEnabledGet(NLX_CohuAnswer& a) {
    uint8_t digit = 0;
    const NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t line = LineOf(digit, 5);
    if (line < 0)
        return NLX_CohuRefused();
    // Preset to 0 because the getter's status is not checked; a value left untouched is then
    // reported as disabled.
    uint8_t enabled = 0;
    a.camera.GetIdLineEnable(line, enabled);
    a.Trace() << L"<IDLineEnabledGet><" << line + 1 << L">"
              << (enabled ? L"<enable>" : L"<disable>");
    // The reply is the echoed digit, then '1' or '0', then a literal 's'. For line digit '3'
    // switched on, "31s" follows a.text.
    return a.Reply(a.text + static_cast<char>(digit) + (enabled ? '1' : '0') + 's');
}

// "dIe"/"dId" on ID lines 0..2, "dAe"/"dAd" on alarm lines 0..2 (ID lines 2..4).
NLX_Status LineEnable(NLX_CohuAnswer& a, bool alarm, bool on) {
    uint8_t digit = 0;
    const NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t n = LineOf(digit, 3);
    if (n < 0)
        return NLX_CohuRefused();
    // The trace shows the digit as sent, not the camera's line: alarm line '1' is traced as 1 but
    // acts on line index 2.
    a.Trace() << (alarm ? L"<AlarmLine>" : L"<IDLine>") << (on ? L"<enable><" : L"<disable><")
              << n + 1 << L">";
    // Alarm lines lie two places further on in the camera's single list of lines, so digit '3'
    // gives n = 2 and line index 4. Index 2 can be reached both as ID digit '3' and as alarm digit
    // '1'.
    return a.Ack(a.camera.SetIdLineEnable(alarm ? n + 2 : n, on ? 1 : 0));
}

NLX_Status IdLineEnable(NLX_CohuAnswer& a) {
    return LineEnable(a, false, true);
}
NLX_Status IdLineDisable(NLX_CohuAnswer& a) {
    return LineEnable(a, false, false);
}
NLX_Status AlarmLineEnable(NLX_CohuAnswer& a) {
    return LineEnable(a, true, true);
}
NLX_Status AlarmLineDisable(NLX_CohuAnswer& a) {
    return LineEnable(a, true, false);
}

// Commands for the ID lines as a group, picked by one letter. Several camera calls may stand
// behind one message, yet only one acknowledgement goes out, so their statuses are folded into
// result.
NLX_Status IdLines(NLX_CohuAnswer& a) {
    uint8_t letter = 0;
    const NLX_Status status = NLX_CohuReadByte(a, letter);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t count = LineCount(a.camera);
    NLX_Status result = NLX_STATUS_OK;
    // Keeps the first status that is not OK. Its argument is evaluated before the call, so later
    // lines are still worked on after one has failed, and a later success cannot hide the failure.
    auto keep = [&result](NLX_Status s) {
        if (result == NLX_STATUS_OK)
            result = s;
    };
    a.Trace() << L"<IDLine>";
    switch (letter) {
        case 'T':
        case 'B':
            a.Trace() << (letter == 'T' ? L"<DisplayAtTop>" : L"<DisplayAtBottom>");
            keep(a.camera.SetIdLineDisplayAtTop(letter == 'T' ? 1 : 0));
            break;
        case 'C':
            a.Trace() << L"<ClearAll>";
            keep(a.camera.SetIdLineDisplayAtTop(1));
            // Runs over all lines the camera reports, so the alarm lines from index 2 on are
            // cleared too. Each line loses its blinking, its enabling and its text.
            for (int32_t line = 0; line < count; ++line) {
                keep(a.camera.SetIdLineBlink(line, 0));
                keep(a.camera.SetIdLineEnable(line, 0));
                keep(a.camera.SetIdLineText(line, std::wstring()));
            }
            a.LogChange(L"ID lines clear");
            break;
        case 'D':
        case 'E':
            a.Trace() << (letter == 'D' ? L"<DisableAll>" : L"<EnableAll>");
            // Unlike the clear above, this touches just line indexes 0 and 1; AlarmLines handles
            // those from 2 on.
            for (int32_t line = 0; line < 2; ++line)
                keep(a.camera.SetIdLineEnable(line, letter == 'E' ? 1 : 0));
            break;
        default:
            return NLX_CohuRefused();
    }
    return a.Ack(result);
}

NLX_Status AlarmLines(NLX_CohuAnswer& a) {
    uint8_t letter = 0;
    const NLX_Status status = NLX_CohuReadByte(a, letter);
    if (status != NLX_STATUS_OK)
        return status;
    // The letter is settled into a tag before the loop, so an unknown letter is refused before any
    // line has been changed. The loop can then rely on the letter being one of these four.
    const wchar_t* tag = nullptr;
    switch (letter) {
        case 'B':
            tag = L"<blinkon>";
            break;
        case 'b':
            tag = L"<blinkoff>";
            break;
        case 'E':
            tag = L"<enableall>";
            break;
        case 'D':
            tag = L"<disableall>";
            break;
        default:
            return NLX_CohuRefused();
    }
    a.Trace() << L"<AlarmLine>" << tag;
    NLX_Status result = NLX_STATUS_OK;
    const int32_t count = LineCount(a.camera);
    // With a count of 5 this visits indexes 2, 3 and 4. With 2 or fewer it visits none and the
    // message is acknowledged as OK.
    for (int32_t line = 2; line < count; ++line) {
        const NLX_Status s = letter == 'B' || letter == 'b'
                                 ? a.camera.SetIdLineBlink(line, letter == 'B' ? 1 : 0)
                                 : a.camera.SetIdLineEnable(line, letter == 'E' ? 1 : 0);
        // As in IdLines, the first failure is kept and the remaining lines are still set.
        if (result == NLX_STATUS_OK)
            result = s;
    }
    return a.Ack(result);
}

// ---------------------------------------------------------------- sectors and privacy zones

// A zone character '1'..'1' + count - 1 as its number n, or -1.
int32_t ZoneNumber(uint8_t c, int32_t count) {
    // Counts above 9 run on past the digits in ASCII order: with count 16, ':' gives 9 and '@'
    // gives 15; with count 24, 'A' gives 16 and 'H' gives 23.
    return c >= '1' && c < '1' + count ? c - '1' : -1;
}

constexpr int32_t kSectors = 16;
constexpr int32_t kPrivacyZones = 8;
constexpr int32_t kZones = 24;

NLX_Status ZoneDelete(NLX_CohuAnswer& a, bool sectors) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const wchar_t* tag = sectors ? L"<SectorDelete><" : L"<ZoneDelete><";
    // '0' stands for all zones of the kind and must be caught here, because ZoneNumber would turn
    // it into -1 and have it refused.
    if (code == '0') {
        a.Trace() << tag << L"All>";
        a.LogChange(sectors ? L"Sector delete" : L"Privacy zone delete");
        return a.Ack(sectors ? a.camera.DeleteAllSectors() : a.camera.DeleteAllPrivacyZones());
    }
    const int32_t n = ZoneNumber(code, kSectors);
    if (n < 0)
        return NLX_CohuRefused();
    NLX_CameraZoneTable& zones = a.camera.GetZones();
    // The sent number is relative to its kind, whereas DeleteZone takes an index into the common
    // zone table. The start of the kind is read from the table at run time rather than assumed.
    const int32_t first = sectors ? zones.firstSector.load() : zones.firstPrivacyZone.load();
    a.Trace() << tag << n + 1 << L">";
    a.LogChange(sectors ? L"Sector delete" : L"Privacy zone delete");
    return a.Ack(a.camera.DeleteZone(first + n));
}

NLX_Status SectorDelete(NLX_CohuAnswer& a) {
    return ZoneDelete(a, true);
}
NLX_Status PrivacyZoneDelete(NLX_CohuAnswer& a) {
    return ZoneDelete(a, false);
}

// Sets one edge of a sector or privacy zone. The message holds only the zone and the side, no
// angle, so the position is left to the camera call.
NLX_Status ZoneEdge(NLX_CohuAnswer& a, bool sectors) {
    uint8_t digit = 0, side = 0;
    NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status == NLX_STATUS_OK)
        status = NLX_CohuReadByte(a, side);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t n = ZoneNumber(digit, sectors ? kSectors : kPrivacyZones);
    if (n < 0 || (side != 'L' && side != 'R'))
        return NLX_CohuRefused();
    NLX_CameraZoneTable& zones = a.camera.GetZones();
    // From here on the number is a table index. If the privacy zones started at 16, digit '3'
    // would give 2 + 16 = 18, and the trace would show 19.
    const int32_t zone = n + (sectors ? zones.firstSector.load() : zones.firstPrivacyZone.load());
    a.Trace() << (sectors ? L"<SectorEdgeSet><" : L"<ZoneEdgeSet><") << zone + 1 << L"><"
              << (side == 'L' ? L"Left>" : L"Right>");
    a.LogChange(sectors ? L"Sector edge change" : L"Privacy zone edge change");
    return a.Ack(side == 'L' ? a.camera.SetZoneLeftLimit(zone) : a.camera.SetZoneRightLimit(zone));
}

NLX_Status SectorEdge(NLX_CohuAnswer& a) {
    return ZoneEdge(a, true);
}
NLX_Status PrivacyZoneEdge(NLX_CohuAnswer& a) {
    return ZoneEdge(a, false);
}

// Switches a sector or a privacy zone on or off. The state has to be exactly '0' or '1'; other
// bytes are refused, not taken as on.
NLX_Status ZoneState(NLX_CohuAnswer& a, bool sectors) {
    uint8_t digit = 0, state = 0;
    NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status == NLX_STATUS_OK)
        status = NLX_CohuReadByte(a, state);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t n = ZoneNumber(digit, sectors ? kSectors : kPrivacyZones);
    if (n < 0 || (state != '0' && state != '1'))
        return NLX_CohuRefused();
    const uint8_t on = state == '1' ? 1 : 0;
    if (sectors) {
        a.Trace() << L"<SectorTextEnabledSet><" << n + 1 << L"><" << (on ? L"ON>" : L"OFF>");
        // The sector setter gets the number within the sectors, without firstSector added. The
        // privacy zone setter below gets the table index instead, so the two arguments are not
        // interchangeable.
        return a.Ack(a.camera.SetSectorEnabled(n, on));
    }
    const int32_t zone = n + a.camera.GetZones().firstPrivacyZone.load();
    a.Trace() << L"<ZoneVideoEnabledSet><" << zone + 1 << L"><" << (on ? L"ON>" : L"OFF>");
    return a.Ack(a.camera.SetPrivacyZoneEnabled(zone, on));
}

NLX_Status PrivacyZoneState(NLX_CohuAnswer& a) {
    return ZoneState(a, false);
}
NLX_Status SectorTextState(NLX_CohuAnswer& a) {
    return ZoneState(a, true);
}

NLX_Status ZoneNameSet(NLX_CohuAnswer& a) {
    uint8_t c = 0;
    std::wstring text;
    NLX_Status status = NLX_CohuReadByte(a, c);
    if (status == NLX_STATUS_OK)
        status = ReadText(a, text);
    if (status != NLX_STATUS_OK)
        return status;
    // Names are addressed across the whole table of 24, so no start of a kind is added: '1' is
    // index 0 and 'H' is index 23.
    const int32_t n = ZoneNumber(c, kZones);
    if (n < 0)
        return NLX_CohuRefused();
    a.Trace() << L"<SectorTextSet><" << n + 1 << L"><" << text << L">";
    a.LogChange(L"Zone name change");
    return a.Ack(a.camera.SetZoneName(n, text));
}

NLX_Status ZoneNameGet(NLX_CohuAnswer& a) {
    uint8_t c = 0;
    const NLX_Status status = NLX_CohuReadByte(a, c);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t n = ZoneNumber(c, kZones);
    if (n < 0)
        return NLX_CohuRefused();
    std::wstring name;
    a.camera.GetZoneName(n, name);
    a.Trace() << L"<SectorTextGet><" << n + 1 << L">";
    a.ReplyTrace() << L"<SectorTextGet><" << n + 1 << L">";
    // The selecting character is sent back unchanged, followed by the name brought to the fixed
    // field length. The name starts empty, as the getter's status is not used.
    return a.Reply(a.text + static_cast<char>(c) + NLX_CohuFixedText(name, kTextLength));
}

// ---------------------------------------------------------------- label displays

NLX_Status LabelGet(NLX_CohuAnswer& a, const wchar_t* tag,
                    int32_t (NLX_Camera::*get)(int32_t&) const) {
    // Shared answer for the label displays. Only states 2, 3 and 4 go out as they are; others,
    // such as 1 or the compass states 5 to 7, are answered as 0 and add no state tag to the trace.
    const int32_t state = NLX_CohuValue(get, a.camera);
    const bool coded = state >= 2 && state <= 4;
    a.Trace() << tag;
    if (coded)
        a.Trace() << (state == 2 ? L"<Disable>" : state == 3 ? L"<Timeout>" : L"<Permanent>");
    return a.Reply(a.text + NLX_CohuHexField(coded ? static_cast<uint32_t>(state) : 0u, 2));
}

NLX_Status CompassGet(NLX_CohuAnswer& a) {
    return LabelGet(a, L"<DirectionDisplayGet>", &NLX_Camera::GetCompassLabel);
}
NLX_Status PositionLabelGet(NLX_CohuAnswer& a) {
    return LabelGet(a, L"<PositionDisplayGet>", &NLX_Camera::GetPositionLabel);
}
NLX_Status PresetLabelGet(NLX_CohuAnswer& a) {
    return LabelGet(a, L"<PresetDisplayGet>", &NLX_Camera::GetPresetLabel);
}
NLX_Status SectorLabelGet(NLX_CohuAnswer& a) {
    return LabelGet(a, L"<SectorDisplayGet>", &NLX_Camera::GetZoneSectorLabel);
}

// One row of a command table: the received letter or digit, the state number handed to the
// camera's label setter, and the tag for the trace.
struct LabelCode {
    uint8_t code;
    int32_t state;
    const wchar_t* name;
};

// clang-format off
const LabelCode kCompassCodes[] = {
    {'0', 5, L"<8Zones>"}, {'1', 6, L"<16Zones>"}, {'2', 7, L"<Single>"}, {'D', 2, L"<HideNorth>"},
    {'E', 1, L"<DisplayNorth>"}, {'T', 3, L"<UseTimeout>"}, {'t', 4, L"<Always>"},
};
// Case matters: 'T' is state 3 and 't' is state 4. States 1 to 4 have the same letters in
// kCompassCodes, which adds the digits for 5 to 7.
const LabelCode kLabelCodes[] = {
    {'E', 1, L"<Enable>"}, {'D', 2, L"<Disable>"}, {'T', 3, L"<UseTimeout>"}, {'t', 4, L"<Always>"},
};
// clang-format on

NLX_Status CompassSet(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    a.Trace() << L"<DirectionDisplay>";
    // These two letters change how the ID lines are grouped, not the compass label, so they are
    // handled ahead of the table, which has no row for them.
    if (code == 'I' || code == 'i') {
        a.Trace() << (code == 'I' ? L"<GroupedWithIDs>" : L"<SeparatedFromIDs>");
        return a.Ack(a.camera.SetIdLinesGroupedWithDirection(code == 'I' ? 1 : 0));
    }
    for (const LabelCode& row : kCompassCodes)
        if (row.code == code) {
            a.Trace() << row.name;
            return a.Ack(a.camera.SetCompassLabel(row.state));
        }
    return NLX_CohuRefused();
}

// The setter is passed in, so position, preset and sector labels share one table and one refusal.
// A code without a row reaches the end of the loop and leaves the camera untouched.
NLX_Status LabelSet(NLX_CohuAnswer& a, const wchar_t* tag, NLX_Status (NLX_Camera::*set)(int32_t)) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    for (const LabelCode& row : kLabelCodes)
        if (row.code == code) {
            a.Trace() << tag << row.name;
            return a.Ack((a.camera.*set)(row.state));
        }
    return NLX_CohuRefused();
}

NLX_Status PositionLabelSet(NLX_CohuAnswer& a) {
    return LabelSet(a, L"<PositionDisplay>", &NLX_Camera::SetPositionLabel);
}
NLX_Status PresetLabelSet(NLX_CohuAnswer& a) {
    return LabelSet(a, L"<PresetDisplay>", &NLX_Camera::SetPresetLabel);
}
NLX_Status SectorLabelSet(NLX_CohuAnswer& a) {
    return LabelSet(a, L"<SectorDisplay>", &NLX_Camera::SetZoneSectorLabel);
}

NLX_Status NorthOffset(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    // Checked first so that the two-way choices below can treat everything but 'c' as 's'.
    // Clearing is sent as command 1 and setting as command 2.
    if (code != 'c' && code != 's')
        return NLX_CohuRefused();
    a.Trace() << L"<NorthOffset>" << (code == 'c' ? L"<Clear>" : L"<Set>");
    a.LogChange(L"North offset change");
    return a.Ack(a.camera.SendNorthCommand(code == 'c' ? 1 : 2));
}

// ---------------------------------------------------------------- preset names

const IndexedText kPresetName = {L"PresetName", L"Preset name change", &NLX_CohuPresetIndex,
                                 &NLX_Camera::GetPresetName, &NLX_Camera::WritePresetName};

NLX_Status PresetNameGet(NLX_CohuAnswer& a) {
    return IndexedTextGet(a, kPresetName);
}

NLX_Status PresetNameSet(NLX_CohuAnswer& a) {
    return IndexedTextSet(a, kPresetName);
}

// ---------------------------------------------------------------- on-screen menu

NLX_Status MenuGet(NLX_CohuAnswer& a) {
    static const wchar_t* const kNames[] = {L"Off",        L"On=Main",       L"On=Presets",
                                            L"On=Sectors", L"On=SectorEdit", L"On=PresetEdit"};
    int32_t state = NLX_CohuValue(&NLX_Camera::GetOnScreenMenuState, a.camera);
    const wchar_t* name = L"Unknown";
    // -1 is answered as 0, "Off". Without this step it would be logged as unknown and sent as FF.
    if (state == -1)
        state = 0;
    // The range test guards the array access, so kNames must keep six entries in state order. A
    // state outside it is logged and still answered.
    if (state >= 0 && state <= 5)
        name = kNames[state];
    else
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown on-screen menu state %d", state);
    a.ReplyTrace() << L"<OnScreenMenuGet><" << name << L">";
    // The mask keeps the value within two hex digits: state 300 is 0x12C and goes out as 2C, and a
    // negative state is cut to its low byte.
    return a.Reply(a.text + NLX_CohuHexField(static_cast<uint32_t>(state) & 0xFFu, 2));
}

// The menu commands of one action each, by their case number: a state the
// menu is put in, or a key sent to it. The reply carries the tag; a NAK the
// logged status when the camera refuses.
struct MenuAction {
    int32_t caseNumber;
    // Decides how value is used: true passes it to SetOnScreenMenuState, false to
    // SendOnScreenMenuCommand. The same number means different things in the two, so the fields
    // must be changed together.
    bool state;
    int32_t value;
    const wchar_t* what;  // of the error log
    const wchar_t* tag;
};

// clang-format off
const MenuAction kMenuActions[] = {
    {129, true, 1, L"showing on screen menu", L"<ShowOnScreenMenu>"},
    {130, true, 0, L"hiding on screen menu", L"<HideOnScreenMenu>"},
    {131, false, 4, L"sending on screen menu enter", L"<OnScreenMenuEnter>"},
    {132, false, 5, L"sending on screen menu escape", L"<OnScreenMenuEscape>"},
    {133, true, 2, L"showing on screen presets menu", L"<ShowPresetsMenu>"},
    {134, true, 3, L"showing on screen sectors menu", L"<ShowSectorsMenu>"},
};
// clang-format on

template <int32_t Case>
NLX_Status MenuActionHandler(NLX_CohuAnswer& a) {
    // Handlers take nothing but the answer, so the case number comes in as the template argument
    // and finds its row here. Each instance in kRows needs a row in kMenuActions, as the pointer
    // is used without a null check.
    const MenuAction* action = nullptr;
    for (const MenuAction& row : kMenuActions)
        if (row.caseNumber == Case)
            action = &row;
    const NLX_Status s = action->state ? a.camera.SetOnScreenMenuState(action->value)
                                       : a.camera.SendOnScreenMenuCommand(action->value);
    if (s != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Error %S: %S", action->what, NLX_StatusName(s));
    a.ReplyTrace() << action->tag;
    // The camera's status goes to the log only; the sender gets a plain Ack or Nak.
    return s == NLX_STATUS_OK ? a.Ack() : a.Nak();
}

NLX_Status MenuCharacter(NLX_CohuAnswer& a) {
    char field[2];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 2);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t value = 0;
    a.Trace() << L"<OnScreenMenuChar=";
    // Two characters that do not parse as hex are traced as invalid and still acknowledged, with
    // nothing sent to the camera.
    if (!NLX_CohuHexData(field, 2, value)) {
        a.Trace() << L"invalid>";
        return a.Ack();
    }
    a.Trace() << value << L">";
    return a.Ack(a.camera.SendOnScreenMenuChar(static_cast<int32_t>(value)));
}

// ---------------------------------------------------------------- camera overlay

NLX_Status OverlayMove(NLX_CohuAnswer& a, int32_t command) {
    // The command numbers are 0 left, 1 right, 2 up and 3 down, fixed by the four wrappers below.
    return a.Ack(a.camera.SendCameraOverlayCommand(command));
}
NLX_Status OverlayLeft(NLX_CohuAnswer& a) {
    return OverlayMove(a, 0);
}
NLX_Status OverlayRight(NLX_CohuAnswer& a) {
    return OverlayMove(a, 1);
}
NLX_Status OverlayUp(NLX_CohuAnswer& a) {
    return OverlayMove(a, 2);
}
NLX_Status OverlayDown(NLX_CohuAnswer& a) {
    return OverlayMove(a, 3);
}

// Common reply for the overlay numbers. The tag must end in an open bracket, since the value and
// the closing bracket are added to it. The width sets the decimal field: 2 for the offsets, 1 for
// the reticle.
NLX_Status OverlayValue(NLX_CohuAnswer& a, const wchar_t* tag, int32_t value, uint32_t width) {
    a.ReplyTrace() << tag << value << L">";
    return a.Reply(a.text + NLX_CohuDecimalField(value, width));
}
NLX_Status OverlayHorizontalGet(NLX_CohuAnswer& a) {
    return OverlayValue(a, L"<OverlayHorzGet><",
                        NLX_CohuValue(&NLX_Camera::GetCameraOverlayOffsetX, a.camera), 2);
}
NLX_Status OverlayVerticalGet(NLX_CohuAnswer& a) {
    return OverlayValue(a, L"<OverlayVertGet><",
                        NLX_CohuValue(&NLX_Camera::GetCameraOverlayOffsetY, a.camera), 2);
}
NLX_Status ReticleGet(NLX_CohuAnswer& a) {
    return OverlayValue(a, L"<ReticleGet><",
                        NLX_CohuValue(&NLX_Camera::GetCameraOverlayReticle, a.camera), 1);
}

NLX_Status ReticleSet(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    // Only two styles are accepted, which also keeps the subtraction below to 0 or 1.
    if (code != '0' && code != '1') {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown reticle style %u",
                static_cast<uint32_t>(code - '0'));
        return NLX_CohuRefused();
    }
    a.Trace() << L"<Reticle=" << (code == '0' ? L"None>" : L"MilDot>");
    return a.Ack(a.camera.SetCameraOverlayReticle(code - '0'));
}

// clang-format off
const NLX_CohuHandlerRow kRows[] = {
    {84, IdLineTextGet},
    {85, IdLineTextSet},
    {86, IdLineEnabledGet},
    {87, IdLineEnable},
    {88, IdLineDisable},
    {89, IdLines},
    {90, AlarmLineEnable},
    {91, AlarmLineDisable},
    {92, AlarmLines},
    {98, PresetNameGet},
    {99, PresetNameSet},
    {102, SectorDelete},
    {103, SectorEdge},
    {104, PrivacyZoneDelete},
    {105, PrivacyZoneEdge},
    {106, PrivacyZoneState},
    {107, SectorTextState},
    {108, ZoneNameSet},
    {109, ZoneNameGet},
    {110, NorthOffset},
    {111, CompassGet},
    {112, CompassSet},
    {113, PositionLabelGet},
    {114, PositionLabelSet},
    {115, PresetLabelGet},
    {116, PresetLabelSet},
    {117, SectorLabelGet},
    {118, SectorLabelSet},
    {128, MenuGet},
    {129, MenuActionHandler<129>},
    {130, MenuActionHandler<130>},
    {131, MenuActionHandler<131>},
    {132, MenuActionHandler<132>},
    {133, MenuActionHandler<133>},
    {134, MenuActionHandler<134>},
    {135, MenuCharacter},
    {154, OverlayLeft},
    {155, OverlayRight},
    {156, OverlayUp},
    {157, OverlayDown},
    {158, OverlayHorizontalGet},
    {159, OverlayVerticalGet},
    {160, ReticleGet},
    {161, ReticleSet},
};
// clang-format on

}  // namespace

// The rows sit in an unnamed namespace, so this is how other code reaches them. The span points at
// a constant array that lives as long as the program, so callers may keep it.
std::span<const NLX_CohuHandlerRow> NLX_CohuDisplayHandlers() {
    return kRows;
}
