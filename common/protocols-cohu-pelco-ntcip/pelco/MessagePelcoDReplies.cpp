// The contents of the four reply kinds: response values and trace.

#include <cmath>
#include <string>

#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

// Decodes the replies of a camera into the message's response values and a readable trace line.
// General and query replies are read straight from the raw buffer, while an extended reply arrives
// as a command word and a data word, and ParseExtendedResponse picks the decoder by the command
// word. The decoders write trace text, store one or more response values and pass the storing
// status through Traced, which hands a failure to NLX_FAIL and leaves success alone. Unknown codes
// do not fail the message; they are stored raw or as a default value.
NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The row order of the table below is the index taken from the reply, so rows must not be sorted
// or inserted in between.
struct SerialProtocol {
    int32_t protocol;
    const wchar_t* name;
};

// By the configuration byte's bits 1 and 2.
const SerialProtocol kSerialProtocols[] = {
    {NLX_PROTOCOL_PELCO_D, L"PelcoD"},
    {NLX_PROTOCOL_PELCO_P, L"PelcoP"},
    {NLX_PROTOCOL_COHU, L"Cohu"},
    {NLX_PROTOCOL_JAVELIN, L"Javelin"},
};

// A plain reply: its data word, traced under its name.
struct PlainReply {
    uint32_t code;
    const wchar_t* tag;
};

// Each tag ends in an equals sign because the data word and the closing bracket are written after
// it.
const PlainReply kPlainReplies[] = {
    {0x59, L"<QueryPanResponse="},
    {0x5B, L"<QueryTiltResponse="},
    {0x63, L"<QueryZoomMagResponse="},
};

}  // namespace

// The frame must already be in the raw buffer with at least three bytes. The alarm byte is stored
// even when it is zero, so a caller reads 0 as no alarm.
NLX_Status NLX_MessagePelcoD::ParseGeneralResponse() {
    const uint32_t alarm = GetRawBuffer()[2];
    if (alarm == 0)
        TraceText() << L"<OK>";
    else
        TraceText() << L"<Alarm=" << NLX_PelcoHex2(alarm) << L">";
    return Traced(SetResponseUInt(alarm));
}

NLX_Status NLX_MessagePelcoD::ParseQueryResponse() {
    const uint8_t* frame = GetRawBuffer();
    std::wstring model;
    // The model text is at most 15 characters, from bytes 2 to 16, and a zero byte ends it early.
    for (uint32_t i = 2; i <= 16 && frame[i] != 0; ++i) model += static_cast<wchar_t>(frame[i]);
    TraceText() << L"<QueryResponse><Adr=" << static_cast<uint32_t>(frame[1]) << L"><Model="
                << model << L">";
    return Traced(AppendResponseString(model));
}

NLX_Status NLX_MessagePelcoD::ParseExtendedResponse(uint32_t commandWord, uint32_t dataWord) {
    // A data word of 0x0103 splits into data1 = 1 and data2 = 3.
    const uint32_t data1 = dataWord >> 8;
    const uint32_t data2 = dataWord & 0xFF;
    switch (commandWord) {
        case 0x47:
            return ParseConfigurationByteResponse(dataWord);
        case 0x5D:
            return ParseZoomPositionResponse(dataWord);
        case 0x83:
            return ParseVideoOutputFormatResponse(data1, data2);
        case 0xAD:
            return ParseOverlayStatusResponse(data1, data2);
        case 0xB1:
            return ParseWhiteBalanceModeResponse(data1, data2);
        case 0xB3:
            return ParseWhiteBalanceGainResponse(data1, data2);
        default:
            break;
    }
    // Replies without a decoder of their own end here. A command word missing from the plain table
    // still succeeds: its data word is stored unchanged and the trace shows the code in hex.
    const PlainReply* plain = nullptr;
    for (const PlainReply& row : kPlainReplies)
        if (row.code == commandWord)
            plain = &row;
    if (plain)
        TraceText() << plain->tag << dataWord << L">";
    else
        TraceText() << L"<Response_0x" << NLX_PelcoHex2(commandWord) << L"=" << dataWord << L">";
    return Traced(SetResponseUInt(dataWord));
}

// The inverse of the zoom position set: the position over the camera's whole
// range back to a magnification (hundredths).
NLX_Status NLX_MessagePelcoD::ParseZoomPositionResponse(uint32_t dataWord) {
    const NLX_MessageDevice* device = GetDevice();
    const int32_t maximum = device ? device->GetZoomMagnificationMax() : 0;
    TraceText() << L"<QueryZoomPosResponse=" << dataWord << L">";
    // Without a device the maximum is 0, so this test also keeps the division below from dividing
    // by zero.
    if (maximum < 100)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The position of 1.00x. For a maximum of 3000 (30x) it is 2184.5, rounded up to 2185, so that
    // the truncation below still gives 100 and not 99.
    const uint32_t lowest = static_cast<uint32_t>(std::ceil(6553500.0 / maximum));
    uint32_t position = dataWord;
    if (position < lowest) {
        NLX_LOG(NLX_LOG_INFO, L"PelcoD - Limiting zoom to minimum of %d",
                static_cast<int32_t>(lowest));
        position = lowest;
    }
    // With a maximum of 3000, position 32768 gives 1500.02 and is cut to 1500, that is 15.00x.
    const uint32_t magnification =
        static_cast<uint32_t>(static_cast<double>(maximum) * position / 65535.0);
    TraceText() << L"<" << magnification / 100.0 << L"x>";
    return Traced(SetResponseUInt(magnification));
}

NLX_Status NLX_MessagePelcoD::ParseWhiteBalanceModeResponse(uint32_t, uint32_t data2) {
    // An unknown code is logged but still answered, with mode 0 and a success status.
    int32_t mode = 0;
    const NLX_PelcoWhiteBalance* row = NLX_FindPelcoWhiteBalanceCode(data2);
    if (row) {
        mode = row->mode;
        TraceText() << L"<WhiteBalanceModeGet><Mode=" << row->name << L">";
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown white balance mode %d",
                static_cast<int32_t>(data2));
        TraceText() << L"<WhiteBalanceModeGet>";
    }
    return Traced(SetResponseUInt(static_cast<uint32_t>(mode)));
}

NLX_Status NLX_MessagePelcoD::ParseWhiteBalanceGainResponse(uint32_t red, uint32_t blue) {
    TraceText() << L"<WhiteBalanceGainGet><RedGain=" << red << L"><BlueGain=" << blue << L">";
    return Traced(SetResponseUInt2(red, blue));
}

NLX_Status NLX_MessagePelcoD::ParseVideoOutputFormatResponse(uint32_t, uint32_t data2) {
    // 255 is what the caller receives for a code that the format table does not hold.
    int32_t format = 255;
    const wchar_t* name = L"???";
    const NLX_PelcoVideoFormat* row = NLX_FindPelcoVideoFormatCode(data2);
    if (row) {
        format = row->format;
        name = row->name;
    } else
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown video format %d", static_cast<int32_t>(data2));
    TraceText() << L"<VideoOutputFormatGet><Format=" << name << L">";
    return Traced(SetResponseUInt(static_cast<uint32_t>(format)));
}

// Offsets and reticle packed in the data word: horizontal in bits 10-15,
// vertical in bits 5-9, the reticle style in bits 2-4.
NLX_Status NLX_MessagePelcoD::ParseOverlayStatusResponse(uint32_t data1, uint32_t data2) {
    // Example: 0x0C45 gives horizontal 3, vertical 2 and reticle 1. The reticle bits lie wholly in
    // the low byte, so data2 is enough for them.
    const uint32_t word = data1 * 256 + data2;
    const uint32_t horizontal = word >> 10;
    const uint32_t vertical = (word >> 5) & 0x1F;
    const uint32_t reticle = (data2 >> 2) & 7;
    // The values are appended, so old ones must go first. Readers depend on the order reticle,
    // horizontal, vertical, which differs from the order in the trace.
    ClearResponseValues();
    NLX_Status status = AppendResponseUInt(reticle);
    if (status == NLX_STATUS_OK)
        status = AppendResponseUInt(horizontal);
    if (status == NLX_STATUS_OK)
        status = AppendResponseUInt(vertical);
    TraceText() << L"<OverlayStatus><Horz=" << horizontal << L"><Vert=" << vertical << L"><Reticle="
                << reticle << L">";
    return Traced(status);
}

NLX_Status NLX_MessagePelcoD::ParseConfigurationByteResponse(uint32_t dataWord) {
    // The mask leaves 0, 2, 4 or 6, so the index stays within the four rows; a byte of 4 selects
    // row 2, Cohu.
    const SerialProtocol& protocol = kSerialProtocols[(dataWord & 6) >> 1];
    TraceText() << L"<QueryConfigurationByte><Protocol=" << protocol.name << L">";
    // Only the serial protocol query gets the translated protocol identifier; another message that
    // leads here gets the untouched data word.
    const uint32_t value = GetMessageId() == NLX_MESSID_SERIAL_PROTOCOL_GET
                               ? static_cast<uint32_t>(protocol.protocol)
                               : dataWord;
    return Traced(SetResponseUInt(value));
}

NLX_Status NLX_MessagePelcoD::ParseCameraDataResponse(const uint8_t* bytes, uint32_t count) {
    ClearResponseValues();
    return Traced(DecodeCameraData(*this, bytes, count));
}
