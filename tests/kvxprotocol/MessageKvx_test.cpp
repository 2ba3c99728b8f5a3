/*
 * Checks a KVX message from request arguments to bytes and from response bytes to values, traces
 * and dumps. Most tests write a frame as hex and either compare it with what GenerateRawSendBuffer
 * built or hand it to Parse. Where the caller's view of a reply matters, Normalised hangs the
 * parsed response under its request and reads the values from the request. The rest covers
 * sequence numbers, response timeouts, frame search in a stream, masking of secrets, the factory
 * and the message pool. Sequence counter, pool and log are shared state, so some tests compare
 * with a value taken beforehand.
 */
#include "kvxprotocol/MessageKvx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "comms/IoHandleSocket.h"
#include "comms/MessageIds.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageKvxCan.h"
#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"
#include "kvxprotocol/MessageSequenceKvxVideoApply.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Bytes;
using kvx_test::Header;
using kvx_test::Hex;
using kvx_test::Make;
using kvx_test::MessagePtr;

// Holds the device the messages belong to and the two ways of treating a response: Parse for the
// frame by itself, Normalised for the frame as the answer to a request.
class MessageKvxTest : public nlx_test::LogTest {
  protected:
    // A response of the given bytes, parsed.
    MessagePtr Parse(const std::string& hex, int32_t messageId, NLX_Status expected) {
        // The response is given the identifier of the request it answers, since the frame itself
        // names just an operation and properties.
        MessagePtr m = Make(&device, messageId);
        const std::string bytes = Bytes(hex);
        // The buffer has to be filled before parsing. A bad frame is still accepted here; its
        // status comes from the parse below.
        EXPECT_EQ(m->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())),
                  NLX_STATUS_OK);
        EXPECT_EQ(m->ParseRawReadBufferForAResponse(), expected) << hex;
        return m;
    }
    // The values of a request after the response became its child and was
    // normalised.
    std::vector<NLX_Variant> Normalised(MessagePtr& request, const std::string& response) {
        MessagePtr child = Parse(response, request->GetMessageId(), NLX_STATUS_OK);
        request->AddChild(child.get());
        // The smart pointer lets go once the child has been added, so that the child is not
        // released a second time when this function ends. The plain pointer stays usable while the
        // request lives.
        NLX_MessageKvx* raw = child.release();
        // Needs the parent's identifier and arguments, for example the index an ID line was asked
        // for, so it must come after AddChild.
        raw->CheckResponseMatchesRequest();
        // Counted after the normalising, which can change the number: an empty reply may gain a
        // value and a byte array may become several.
        std::vector<NLX_Variant> values(request->GetResponseValueCount());
        for (size_t i = 0; i < values.size(); ++i) request->GetResponseValue(i, values[i]);
        return values;
    }

    kvx_test::KvxDevice device;
};

// The same request is checked as bytes and as trace text, so that the two descriptions of a frame
// cannot drift apart.
TEST_F(MessageKvxTest, TheModelGetAndThePanGetAsBytesAndTrace) {
    MessagePtr model = Make(&device, NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(1u)});
    model->SetSequenceNumber(48);
    ASSERT_EQ(model->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // The first five bytes spell "<KVX>". Then come 0 address options, sequence number 48 (30), a
    // Get (00), one field and property 1.
    EXPECT_EQ(Hex(*model), "3C 4B 56 58 3E 00 30 00 01 01");
    EXPECT_EQ(model->GetTraceText(), L"<KVX><AdrOpt=0><Seq=48><GetRequest><1><NLX_KMGID_MODEL>");

    MessagePtr pan = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    pan->SetSequenceNumber(50);
    ASSERT_EQ(pan->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*pan), "3C 4B 56 58 3E 00 32 00 01 1E");
}

// Address options stand between "<KVX>" and the sequence number, after a byte that counts them.
// Each is a type, a length and its data, so a header with options is longer than the usual 7
// bytes.
TEST_F(MessageKvxTest, AddressOptionsInTheirOrder) {
    NLX_Address to;
    ASSERT_EQ(to.Parse(L"127.0.0.1:53935"), NLX_STATUS_OK);
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const uint8_t other[6] = {0x02, 0, 0, 0, 0, 0x07};
    to.SetBroadcast(true);
    to.SetMacFilter(NLX_MacAddress(mac));
    to.AddIgnoredMac(NLX_MacAddress(other));
    to.SetReplyDelay(500);
    MessagePtr m = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    m->SetAddressOverride(to);
    // The bus identifier belongs to the message and not to the address, yet it goes out as the
    // last of the address options.
    m->SetBusMessageId(0x1A);
    m->SetSequenceNumber(48);
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // Count 5, then broadcast (04, length 0), the MAC filter (05), the ignored MAC (06), the delay
    // (07) and the bus identifier (08). Numbers in options have the low byte first, unlike field
    // values: 500 is F4 01 00 00.
    EXPECT_EQ(Hex(*m),
              "3C 4B 56 58 3E 05 04 00 05 06 00 1A 2B 3C 4D 5E 06 06 02 00 00 00 00 07 "
              "07 04 F4 01 00 00 08 04 1A 00 00 00 30 00 01 1E");
    EXPECT_EQ(m->GetTraceText(),
              L"<KVX><AdrOpt=5><Broadcast><Mac=00-1A-2B-3C-4D-5E><MacIgnore=02-00-00-00-00-07>"
              L"<RespDelayMax=500><CanMsgId=001A><Seq=48><GetRequest><1><NLX_KMGID_PAN>");

    // A MAC filter of zeros is no filter.
    NLX_Address plain;
    plain.Parse(L"127.0.0.1:53935");
    // A filter of zeros must leave the option count at 0. Sent as an option, it would make a
    // device compare its own MAC with zeros and reject the request.
    plain.SetMacFilter(NLX_MacAddress());
    MessagePtr none = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    none->SetAddressOverride(plain);
    none->SetSequenceNumber(48);
    ASSERT_EQ(none->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*none), Header(48) + " 00 01 1E");
}

TEST_F(MessageKvxTest, SequenceNumbersRunFrom48To207AndResendsKeepTheirs) {
    // Peeking does not use the number up, so the first message built below must get exactly this
    // one.
    const uint32_t first = NLX_MessageKvx::PeekNextSequenceNumber();
    MessagePtr m = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(m->GetSequenceNumber(), first);
    // Building again stands for a resend. The number must stay the same, and the check below shows
    // that three builds advanced the counter by one.
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(m->GetSequenceNumber(), first);
    EXPECT_EQ(NLX_MessageKvx::PeekNextSequenceNumber(), first == 207 ? 48u : first + 1);
    // Walk the counter round: every number once, 207 followed by 48.
    std::vector<uint32_t> seen;
    // 48 to 207 are 160 numbers, so the 161st message gets the number of the first. That is why
    // the front and the back of the list are compared at the end.
    for (int i = 0; i < 161; ++i) {
        MessagePtr n = Make(&device, NLX_MESSID_PAN_POSITION_GET);
        n->AssignSequenceNumber();
        seen.push_back(n->GetSequenceNumber());
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 48u);
        EXPECT_LE(seen[i], 207u);
        // The walk starts wherever the counter stands, so the step from 207 to 48 can fall at any
        // place in the list and is checked for each neighbour.
        EXPECT_EQ(seen[i], seen[i - 1] == 207 ? 48u : seen[i - 1] + 1);
    }
    EXPECT_EQ(seen.front(), seen.back());
}

TEST_F(MessageKvxTest, GetResponsesWithStatusFields) {
    // Pan 12, then a status field with 203 for it, tilt -2.
    MessagePtr m = Parse(Header(48) + " 01 03 1E 01 0C 78 12 00 00 00 CB 26 01 FE",
                         NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_OK);
    // The frame counts three fields but yields two values: the status field (78 with type 12)
    // belongs to the value before it and takes no place of its own. CB is 203, which is reported
    // as a timeout.
    ASSERT_EQ(m->GetResponseValueCount(), 2u);
    int32_t v = 0;
    NLX_Status s = 0;
    m->GetResponseInt(0, v);
    EXPECT_EQ(v, 12);
    m->GetResponseValueStatus(0, s);
    EXPECT_EQ(s, NLX_STATUS_TIME_OUT);
    // No status field follows the tilt, so its status is OK; the status of the pan must not carry
    // over.
    m->GetResponseValueStatus(1, s);
    EXPECT_EQ(s, NLX_STATUS_OK);
    EXPECT_EQ(m->GetSequenceNumber(), 48u);
    // The trace shows the frame as it was sent, so it counts three fields and lists the status as
    // one of them.
    EXPECT_EQ(m->GetTraceText(),
              L"<KVX><AdrOpt=0><Seq=48><GetResponse><3><NLX_KMGID_PAN==12>"
              L"<NLX_KMGID_KMGID_STATUS==NLX_STATUS_TIME_OUT><NLX_KMGID_TILT==-2>");

    // 03 is the answer to a Set. Zero fields is a valid answer and not a short frame.
    MessagePtr empty = Parse(Header(49) + " 03 00", NLX_MESSID_PAN_36, NLX_STATUS_OK);
    EXPECT_EQ(empty->GetResponseValueCount(), 0u);

    // A skipped value keeps the place of the values after it.
    MessagePtr skipped = Parse(Header(49) + " 01 02 1E 14 01 00 26 01 05",
                               NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_OK);
    // Type 14 with length 1 is stepped over by its length. A null value takes its place, so a
    // caller that reads by position still finds the 5 at index 1.
    ASSERT_EQ(skipped->GetResponseValueCount(), 2u);
    NLX_Variant first;
    skipped->GetResponseValue(0, first);
    EXPECT_EQ(first.GetType(), NLX_VARIANT_NULL);
    skipped->GetResponseInt(1, v);
    EXPECT_EQ(v, 5);
}

TEST_F(MessageKvxTest, TextsAreDecodedWhereTheyStandInTheFrame) {
    // "h\u00E9", "a" + a bad byte + "z", "ab" + a terminator + "c", then pan 5.
    MessagePtr m = Parse(Header(48) +
                             " 01 04 75 10 03 68 C3 A9 75 10 03 61 FF 7A"
                             " 75 10 04 61 62 00 63 1E 01 05",
                         NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_OK);
    // Four fields were announced and four must come out, although the texts hold a two-byte
    // character, an invalid byte and a zero.
    ASSERT_EQ(m->GetResponseValueCount(), 4u);
    const wchar_t* const texts[] = {L"h\u00E9", L"a?z", L"ab"};
    // C3 A9 is one character in UTF-8, the invalid FF becomes a question mark, and the zero byte
    // ends the third text although its length is 4.
    for (size_t i = 0; i < std::size(texts); ++i) {
        std::wstring text;
        EXPECT_EQ(m->GetResponseString(i, text), NLX_STATUS_OK);
        EXPECT_EQ(text, texts[i]);
    }
    int32_t pan = 0;
    m->GetResponseInt(3, pan);
    // The pan is found because the parser moves on by the announced length. Moving on by the
    // decoded "ab" would leave it in the middle of the text.
    EXPECT_EQ(pan, 5);
}

TEST_F(MessageKvxTest, BadResponsesFailWithTheirStatus) {
    log.ExpectErrors();
    const struct {
        std::string hex;
        NLX_Status status;
    } cases[] = {
        {"3C 4B 56 58 00 00 30 01 00", NLX_STATUS_COM_MESSAGE_BAD},             // not a frame
        {Header(48) + " 01 01 78 12 00 00 00 00", NLX_STATUS_COM_MESSAGE_BAD},  // status first
        {Header(48) + " 01 02 1E 01 05 78 01 05", NLX_STATUS_COM_MESSAGE_BAD},  // not a status
        {Header(48) + " 01 FA 01 01", NLX_STATUS_NOT_IMPLEMENTED},              // 257 fields
        {Header(48) + " 00 01 1E", NLX_STATUS_COM_MESSAGE_BAD},                 // a request
        {Header(48) + " 05 07", NLX_STATUS_COM_MESSAGE_BAD},                    // no such operation
        {Header(48) + " 01 02 1E 01 05", NLX_STATUS_OPERATION_FAILED},          // short
        {Header(48) + " 01 01 75 10 09 41", NLX_STATUS_OPERATION_FAILED},       // text past the end
        {Header(48) + " 05 04 01 00 FA 10 00 41", NLX_STATUS_OPERATION_FAILED},   // read data
        {"3C 4B 56 58 3E 01 05 02 00 00 30 01 00", NLX_STATUS_COM_MESSAGE_BAD},   // Mac of 2 bytes
        {"3C 4B 56 58 3E 01 09 FA 01 00 30 01 00", NLX_STATUS_OPERATION_FAILED},  // skip past end
    };
    // The statuses tell the causes apart. Wrong structure is a bad message. A frame that ends too
    // early fails as an operation: two fields announced and one sent, nine characters of text and
    // one there, or 4096 bytes of file data (FA 10 00) with one behind them. A field count of 257,
    // written FA 01 01, is not supported.
    for (const auto& c : cases) Parse(c.hex, NLX_MESSID_PAN_POSITION_GET, c.status);
    MessagePtr other =
        Parse(Header(48) + " 00 01 1E", NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_COM_MESSAGE_BAD);
    // The operation that was refused, here 0, still reaches the trace, so that the log tells what
    // arrived.
    EXPECT_NE(other->GetTraceText().find(L"<MessageID=0>"), std::wstring::npos);
}

// 05 marks a file response and the byte after it the file operation: 01 open, 04 read, 06 close.
// Their parts are turned into values by position, without property identifiers.
TEST_F(MessageKvxTest, FileResponses) {
    MessagePtr close = Parse(Header(48) + " 05 06 05", NLX_MESSID_KVX_RAW, NLX_STATUS_OK);
    ASSERT_EQ(close->GetResponseValueCount(), 1u);
    uint32_t handle = 0;
    NLX_Variant v;
    close->GetResponseValue(0, v);
    v.GetInteger(handle);
    EXPECT_EQ(handle, 5u);
    EXPECT_NE(close->GetTraceText().find(L"<FileResponse><Close><Handle=5>"), std::wstring::npos);

    MessagePtr open =
        Parse(Header(48) + " 05 01 02 FA 10 00 64", NLX_MESSID_KVX_RAW, NLX_STATUS_OK);
    // Four values although the frame ends after 02, 4096 (FA 10 00) and 100 (64): the status is
    // added when it was not sent, so index 3 can always be read.
    ASSERT_EQ(open->GetResponseValueCount(), 4u);
    open->GetResponseValue(3, v);
    v.GetInteger(handle);
    EXPECT_EQ(handle, 0u);  // no status sent: success
    MessagePtr failed =
        Parse(Header(48) + " 05 01 02 FA 10 00 64 CB", NLX_MESSID_KVX_RAW, NLX_STATUS_OK);
    failed->GetResponseValue(3, v);
    v.GetInteger(handle);
    // The same frame with one more byte, CB, which is the status 203. The trace gives its name
    // instead of the number.
    EXPECT_EQ(handle, 203u);
    EXPECT_NE(failed->GetTraceText().find(L"<Status=NLX_STATUS_TIME_OUT>"), std::wstring::npos);

    MessagePtr read =
        Parse(Header(48) + " 05 04 01 00 02 41 42", NLX_MESSID_KVX_RAW, NLX_STATUS_OK);
    ASSERT_EQ(read->GetResponseValueCount(), 4u);
    read->GetResponseValue(3, v);
    // The length byte 02 limits the data to 41 42, which comes back as raw bytes and not as
    // decoded text.
    EXPECT_EQ(v.ToOctetString(), "AB");
}

// Option 05 accepts a frame for one MAC and option 06 refuses it for one. Both are compared with
// the device's own MAC, and a refused frame has its own status, so it is not taken for a damaged
// one.
TEST_F(MessageKvxTest, AddressOptionsOfAResponseAndTheMacFilter) {
    const uint8_t mine[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // A foreign MAC filter while the device's MAC is not known yet, then
    // one that differs, then an ignore of its own.
    MessagePtr unknown = Parse("3C 4B 56 58 3E 01 05 06 00 1A 2B 3C 4D 5E 30 01 00",
                               NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_TRUE(
        log.Contains(L"MAC 'filter' flag is set; rejecting request.  "
                     L"Mine(00-00-00-00-00-00) != Message(00-1A-2B-3C-4D-5E)"));
    // From here on the device knows its MAC. The next frame differs in the last byte alone, 5F
    // against 5E, and must still be refused.
    device.mac = NLX_MacAddress(mine);
    Parse("3C 4B 56 58 3E 01 05 06 00 1A 2B 3C 4D 5F 30 01 00", NLX_MESSID_PAN_POSITION_GET,
          NLX_STATUS_COM_MESSAGE_FILTERED);
    MessagePtr ours = Parse("3C 4B 56 58 3E 01 05 06 00 1A 2B 3C 4D 5E 30 01 00",
                            NLX_MESSID_PAN_POSITION_GET, NLX_STATUS_OK);
    Parse("3C 4B 56 58 3E 01 06 06 00 1A 2B 3C 4D 5E 30 01 00", NLX_MESSID_PAN_POSITION_GET,
          NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_TRUE(
        log.Contains(L"MAC 'ignore' flag is set; rejecting request.  "
                     L"Mine(00-1A-2B-3C-4D-5E) == Message(00-1A-2B-3C-4D-5E)"));

    // Broadcast, a delay of 1000, a CAN id and an unknown option.
    NLX_Address from;
    from.Parse(L"127.0.0.1:53935");
    MessagePtr m = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    m->SetAddress(from);
    const std::string bytes = Bytes(
        "3C 4B 56 58 3E 04 04 00 07 04 E8 03 00 00 08 04 34 12 00 00 09 03 01 02 03 31 01 00");
    m->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    EXPECT_TRUE(m->GetAddress().IsBroadcast());
    EXPECT_EQ(m->GetAddress().GetIpv4(), 0xFFFFFFFFu);
    // The frame gives just the upper limit, E8 03 00 00 = 1000, and the message picks a delay from
    // it. The test can therefore check no more than the range.
    EXPECT_GE(m->GetAddress().GetReplyDelay(), 0);
    EXPECT_LE(m->GetAddress().GetReplyDelay(), 1000);
    EXPECT_EQ(m->GetBusMessageId(), 0x1234);
    const std::wstring trace = m->GetTraceText();
    // Option 09 is unknown, but its length of 3 lets the parser step over it and still find the
    // sequence number behind it.
    for (const wchar_t* piece : {L"<Broadcast>", L"<RespDelayMax=1000><CalcDelay=",
                                 L"<CanMsgId=1234>", L"<IgnoreUnknownAddressOption=9>"})
        EXPECT_NE(trace.find(piece), std::wstring::npos) << nlx_test::Narrow(piece);

    // A delay of 2000 or more is only traced.
    MessagePtr slow = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    slow->SetAddress(from);
    // D0 07 00 00 is 2000, the smallest delay that is no longer applied.
    const std::string late = Bytes("3C 4B 56 58 3E 01 07 04 D0 07 00 00 31 01 00");
    slow->SetRawBuffer(late.data(), static_cast<uint32_t>(late.size()));
    ASSERT_EQ(slow->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    EXPECT_EQ(slow->GetTraceText().find(L"CalcDelay"), std::wstring::npos);
    // The address keeps the delay it had before, so a long delay from the sender cannot hold up
    // the reply.
    EXPECT_EQ(slow->GetAddress().GetReplyDelay(), from.GetReplyDelay());
}

TEST_F(MessageKvxTest, IndexedAndEmptyValuesAreNormalised) {
    // An ID-line text get answered with null: the index and "".
    MessagePtr text = Make(&device, NLX_MESSID_ID_LINE_TEXT_GET, {NLX_Variant(4u)});
    std::vector<NLX_Variant> v = Normalised(text, Header(48) + " 01 01 FB 04 00 6C 00");
    ASSERT_EQ(v.size(), 2u);
    // Starts at 9, a number the reply does not hold, so that a failed conversion cannot pass for
    // the expected 4.
    uint32_t n = 9;
    v[0].GetInteger(n);
    EXPECT_EQ(n, 4u);
    // The type is checked as well: a null on the wire must reach the caller as an empty text, not
    // as a null value.
    EXPECT_EQ(v[1].GetType(), NLX_VARIANT_STRING_UNICODE);
    EXPECT_EQ(v[1].ToUnicodeString(), L"");

    MessagePtr preset = Make(&device, NLX_MESSID_CURRENT_PRESET_GET);
    v = Normalised(preset, Header(48) + " 01 00");
    ASSERT_EQ(v.size(), 1u);
    v[0].GetInteger(n);
    // An empty reply to this request becomes one value with all bits set, so the caller always has
    // a value to read and can tell "none" from preset 0.
    EXPECT_EQ(n, 0xFFFFFFFFu);

    MessagePtr tour = Make(&device, NLX_MESSID_TOUR_GET, {NLX_Variant(2u)});
    v = Normalised(tour, Header(48) + " 01 01 FB 02 00 73 11 03 0A 14 1E");
    // Three bytes, 10, 20 and 30, make one pair; the 30 has no partner and is dropped. The tour
    // number comes from the field's index and stands in front.
    ASSERT_EQ(v.size(), 3u);  // the tour, then one pair
    std::vector<uint32_t> numbers;
    for (const NLX_Variant& x : v) {
        x.GetInteger(n);
        numbers.push_back(n);
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{2, 10, 20}));
}

TEST_F(MessageKvxTest, ModesAndGainsAreNormalised) {
    // The device and the callers number the modes differently: 3 on the wire is mode 0, and from 4
    // on the mode is one lower. Wire value 0 is known and means -1, without an error line.
    const struct {
        int32_t wire;
        int32_t mode;
    } modes[] = {{0, -1}, {1, 1}, {2, 2}, {3, 0}, {4, 3}, {5, 4}, {6, 5}};
    for (const auto& c : modes) {
        MessagePtr m = Make(&device, NLX_MESSID_DEVICE_MODE_GET);
        // The value is appended as a single digit behind a "0", which works for 0 to 9.
        std::vector<NLX_Variant> v =
            Normalised(m, Header(48) + " 01 01 02 01 0" + std::to_string(c.wire));
        ASSERT_EQ(v.size(), 1u);
        int32_t mode = 0;
        v[0].GetInteger(mode);
        EXPECT_EQ(mode, c.mode) << c.wire;
    }
    log.ExpectErrors();
    MessagePtr unknown = Make(&device, NLX_MESSID_DEVICE_MODE_GET);
    std::vector<NLX_Variant> v = Normalised(unknown, Header(48) + " 01 01 02 01 09");
    int32_t mode = 0;
    v[0].GetInteger(mode);
    EXPECT_EQ(mode, -1);
    EXPECT_TRUE(log.Contains(L"MessageKvx - Unknown device mode 9"));
    // Ends the tolerance for error lines, so that the gain checks below fail if they log one.
    log.Strict();

    MessagePtr gains = Make(&device, NLX_MESSID_WHITE_BALANCE_GAINS_GET);
    // One four-byte integer carries both gains: the upper half 00 01 is 1 and the lower half 01 2C
    // is 300.
    v = Normalised(gains, Header(48) + " 01 01 FA 01 15 04 00 01 01 2C");
    ASSERT_EQ(v.size(), 2u);
    uint32_t upper = 0, lower = 0;
    v[0].GetInteger(upper);
    v[1].GetInteger(lower);
    EXPECT_EQ(upper, 1u);
    EXPECT_EQ(lower, 300u);

    MessagePtr range = Make(&device, NLX_MESSID_RED_GAIN_RANGE_GET);
    v = Normalised(range, Header(48) + " 01 02 FA 01 16 00 FA 01 17 01 07");
    ASSERT_EQ(v.size(), 2u);
    // The lower end of the range was sent as null and must still arrive as an integer, so that the
    // caller reads two numbers.
    EXPECT_EQ(v[0].GetType(), NLX_VARIANT_INT32);
}

// The extra time is worked out while the buffer is built, so each message is generated before it
// is asked.
TEST_F(MessageKvxTest, ExtraResponseTimeByRequest) {
    MessagePtr video =
        Make(&device, NLX_MESSID_KVX_PROPERTIES_SET, {NLX_Variant(134u), NLX_Variant(1u)});
    ASSERT_EQ(video->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(video->GetExtraResponseTimeout(), 7000u);
    MessagePtr pan = Make(&device, NLX_MESSID_PAN_36, {NLX_Variant(1000u)});
    ASSERT_EQ(pan->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(pan->GetExtraResponseTimeout(), 0u);
    MessagePtr get = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    ASSERT_EQ(get->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(get->GetExtraResponseTimeout(), 0u);

    // For file requests the time depends on the bytes after the 04. The last byte can matter too:
    // 04 02 49 waits 10000 ms with 02 behind it and 5000 ms with 01.
    const struct {
        const char* body;
        uint32_t ms;
    } files[] = {{"04 02 49 02", 10000}, {"04 02 49 01", 5000}, {"04 02 48", 5000}, {"04 02 47", 0},
                 {"04 01 48", 10000},    {"04 06 01", 10000},   {"04 03 01", 0}};
    for (const auto& f : files) {
        MessagePtr file = Make(&device, NLX_MESSID_KVX_RAW);
        // The header comes first and the body is appended by hand, because a raw message builds no
        // body of its own. The timeout is then read from the finished bytes.
        ASSERT_EQ(file->WriteHeader(), NLX_STATUS_OK);
        const std::string body = Bytes(f.body);
        ASSERT_EQ(file->AppendRawBytes(body.data(), static_cast<uint32_t>(body.size())),
                  NLX_STATUS_OK);
        ASSERT_EQ(file->GenerateRawSendBuffer(), NLX_STATUS_OK);  // left as it was built
        EXPECT_EQ(file->GetExtraResponseTimeout(), f.ms) << f.body;
    }
}

TEST_F(MessageKvxTest, TheFinderWaitsForAWholeFrameAndDropsWhatPrecedesIt) {
    NLX_Address tcp;
    tcp.Parse(L"127.0.0.1:53935");
    tcp.SetTransport(NLX_TRANSPORT_TCP);
    MessagePtr m = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    m->SetAddressOverride(tcp);
    const std::string frame = Bytes(Header(48) + " 01 02 1E 01 0C 75 10 03 61 62 63");
    // The bytes in front contain a 3C that does not begin "<KVX>", so a finder that stops at the
    // first such byte fails here. The two bytes behind are the start of a next frame.
    const std::string stream = Bytes("00 55 3C AA") + frame + Bytes("3C 4B");
    // Offers the first n bytes of the stream, as if no more had arrived. The count goes in as n
    // and comes back without the dropped bytes.
    auto find = [&](size_t n, uint32_t& count, uint32_t& missing, uint32_t& length) {
        count = static_cast<uint32_t>(n);
        return m->CalculateMinBytesToReadForResponse(
            reinterpret_cast<const uint8_t*>(stream.data()), count, missing, length);
    };
    uint32_t count = 0, missing = 0, length = 0;
    // Goes up to one byte short of the complete frame. At each length the finder must ask for more
    // and still report OK, since an incomplete frame is no error.
    for (size_t n = 1; n < 4 + frame.size(); ++n) {
        ASSERT_EQ(find(n, count, missing, length), NLX_STATUS_OK);
        EXPECT_GT(missing, 0u) << n;
    }
    ASSERT_EQ(find(stream.size(), count, missing, length), NLX_STATUS_OK);
    EXPECT_EQ(missing, 0u);
    // The count still includes the two bytes of the next frame, while the length covers this frame
    // alone, so the caller knows what to keep.
    EXPECT_EQ(count, stream.size() - 4);  // the four bytes before "<KVX>" go
    EXPECT_EQ(length, frame.size());

    // A datagram is one frame as it is.
    NLX_Address udp = tcp;
    udp.SetTransport(NLX_TRANSPORT_UDP);
    m->SetAddressOverride(udp);
    EXPECT_EQ(find(3, count, missing, length), NLX_STATUS_NOT_IMPLEMENTED);
}

TEST_F(MessageKvxTest, DumpsAndTracesMaskSecretsOnly) {
    // A password get answered, and a Set of a community and a pan.
    MessagePtr m = Parse(Header(48) + " 01 02 FB 01 00 EC 10 03 61 62 63 1E 01 0C",
                         NLX_MESSID_USER_PASSWORD_GET, NLX_STATUS_OK);
    // Masking depends on the property: the password at index 1 is replaced by stars, while a pan
    // value would be shown.
    EXPECT_EQ(m->GetTraceText().find(L"abc"), std::wstring::npos);
    EXPECT_NE(m->GetTraceText().find(L"<NLX_KMGID_USER_PASSWORD_INDEXED[1]==*****>"),
              std::wstring::npos);
    std::wstring dump;
    m->AppendTrafficDump(m->GetRawBuffer(), m->GetRawLength(), true, false, dump);
    EXPECT_EQ(dump.find(L"abc"), std::wstring::npos);
    EXPECT_NE(dump.find(L"***"), std::wstring::npos);
    EXPECT_EQ(m->GetResponseString(0, dump), NLX_STATUS_OK);
    // Masking touches only the text made for the log. The caller still gets the password it asked
    // for.
    EXPECT_EQ(dump, L"abc");  // the value itself is whole

    MessagePtr set =
        Make(&device, NLX_MESSID_KVX_PROPERTIES_SET,
             {NLX_Variant(570u), kvx_test::Text(L"public"), NLX_Variant(30u), NLX_Variant(7u)});
    ASSERT_EQ(set->GenerateRawSendBuffer(), NLX_STATUS_OK);
    std::wstring sent;
    set->AppendTrafficDump(set->GetRawBuffer(), set->GetRawLength(), true, true, sent);
    EXPECT_EQ(sent.find(L"public"), std::wstring::npos);
    std::wstring plain;
    // The qualified call goes past the masking override to the base class. It proves that "public"
    // really is in the buffer, without which the check before it would mean nothing.
    set->NLX_MessagePhysical::AppendTrafficDump(set->GetRawBuffer(), set->GetRawLength(), true,
                                                true, plain);
    EXPECT_NE(plain.find(L"public"), std::wstring::npos);
    // The mask is as long as what it covers, so columns and lengths in the dump stay right.
    EXPECT_EQ(sent.size(), plain.size());
    EXPECT_EQ(set->GetTraceText().find(L"public"), std::wstring::npos);
}

// Whether a dump shows three bytes of the secret in a row, as characters or
// as hexadecimal digits.
bool ShowsSecret(std::wstring dump, const std::string& secret) {
    // A hex dump puts spaces between the bytes. Without them "5A 71 37" can be found as one run of
    // digits. The dump is passed by value, so the caller's text stays as it was.
    dump.erase(std::remove(dump.begin(), dump.end(), L' '), dump.end());
    // Written as i + 3 <= size because size - 3 would wrap round for a shorter secret. The nine
    // characters of "Zq7secret" give seven pieces. Three bytes in a row are required, since one or
    // two could match by chance.
    for (size_t i = 0; i + 3 <= secret.size(); ++i) {
        const std::string piece = secret.substr(i, 3);
        const std::string hex = Hex(reinterpret_cast<const uint8_t*>(piece.data()), 3);
        std::wstring digits;
        for (char c : hex)
            if (c != ' ')
                digits.push_back(static_cast<wchar_t>(c));
        if (dump.find(std::wstring(piece.begin(), piece.end())) != std::wstring::npos ||
            dump.find(digits) != std::wstring::npos)
            return true;
    }
    return false;
}

// Every dump the transport makes of a reply that holds a password: the
// whole frame, the frame cut anywhere, and what is left of it after bytes
// were dropped, also with bytes before it.
TEST_F(MessageKvxTest, NoDumpOfAReplyShowsItsSecret) {
    // The text must not occur in the rest of a dump, or the search would report a leak that is
    // none.
    const std::string secret = "Zq7secret";
    const std::string field =
        "FB 01 00 EC 10 09 " + Hex(reinterpret_cast<const uint8_t*>(secret.data()), 9);
    struct Case {
        const char* name;
        std::string frame;
        uint32_t lengthBytes;
    };
    const std::string plain = Bytes(Header(48) + " 01 02 " + field + " 1E 01 0C");
    std::string can = plain;
    // The CAN form has a two-byte length behind "<KVX>" that counts the whole frame and itself: 27
    // + 2 = 29. The braces are needed, because with parentheses the string would be built as a
    // count of zero characters.
    can.insert(5, std::string{'\0', static_cast<char>(plain.size() + 2)});
    const Case cases[] = {{"udp", plain, 0}, {"can", can, 2}};
    for (const Case& c : cases) {
        NLX_Message* created = nullptr;
        ASSERT_EQ(c.lengthBytes == 0
                      ? NLX_CreateMessageKvx(NLX_MESSID_USER_PASSWORD_GET, created)
                      : NLX_CreateMessageKvxCan(NLX_MESSID_USER_PASSWORD_GET, created),
                  NLX_STATUS_OK);
        MessagePtr request(static_cast<NLX_MessageKvx*>(created));
        request->SetDevice(&device);
        request->AppendRequestArgUInt(1);
        // Built before the dumps, so that the message is a complete password request. A piece
        // without header or identifier can be recognised as part of a password only through the
        // request it answers.
        ASSERT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
        std::vector<std::string> pieces;
        // Cuts between all neighbouring bytes and keeps both sides, so cuts inside the header, the
        // length and the secret itself are included. The 27 bytes of the plain frame give 52
        // pieces.
        for (size_t k = 1; k < c.frame.size(); ++k) {
            pieces.push_back(c.frame.substr(0, k));
            pieces.push_back(c.frame.substr(k));
        }
        pieces.push_back(c.frame);
        // The stray bytes include 3C 4B, a false start of "<KVX>", which must not make the masking
        // lose the real frame.
        pieces.push_back(Bytes("00 55 3C 4B AA ") + c.frame);
        for (const std::string& bytes : pieces) {
            for (bool asText : {true, false}) {
                std::wstring dump;
                request->AppendTrafficDump(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<uint32_t>(bytes.size()), asText, false,
                                           dump);
                EXPECT_FALSE(ShowsSecret(dump, secret)) << c.name << ": " << nlx_test::Narrow(dump);
            }
        }
        // A reply of another exchange keeps what is no secret.
        MessagePtr pan = Make(&device, NLX_MESSID_PAN_POSITION_GET);
        ASSERT_EQ(pan->GenerateRawSendBuffer(), NLX_STATUS_OK);
        std::wstring dump;
        const std::string tail = c.frame.substr(c.frame.size() - 3);
        pan->AppendTrafficDump(reinterpret_cast<const uint8_t*>(tail.data()), 3, false, false,
                               dump);
        // The opposite check: masking everything would pass the test above, but a pan reply of
        // three loose bytes has to stay readable.
        EXPECT_EQ(dump, L"1E 01 0C") << c.name;
    }
}

TEST_F(MessageKvxTest, FieldsAreTracedOnlyWhileTheTrafficLogWantsThem) {
    const std::string response = Header(48) + " 01 02 FB 01 00 EC 10 03 61 62 63 1E 01 0C";
    NLX_Log& quiet = log.Log();
    quiet.ClearOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    // With the memory list off and no type enabled nothing would show the fields, so the message
    // can save the work of describing them.
    quiet.SetTypeMask(0);
    MessagePtr untraced = Parse(response, NLX_MESSID_USER_PASSWORD_GET, NLX_STATUS_OK);
    // The frame's head is still traced; what is left out is the text of the fields.
    EXPECT_EQ(untraced->GetTraceText(), L"<KVX><AdrOpt=0><Seq=48><GetResponse><2>");
    std::wstring text;
    ASSERT_EQ(untraced->GetResponseString(0, text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"abc");
    MessagePtr request =
        Make(&device, NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(1u), NLX_Variant(30u)});
    ASSERT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // Kept for the comparison below, together with the sequence number, which is part of the
    // bytes.
    const std::string quietBytes = Hex(*request);
    const uint32_t sequence = request->GetSequenceNumber();
    EXPECT_EQ(request->GetTraceText().find(L"NLX_KMGID"), std::wstring::npos);

    // One traffic type on brings the fields back, the secret still masked.
    quiet.SetTypeEnabled(NLX_LOG_RSP_PARSED, true, false);
    MessagePtr traced = Parse(response, NLX_MESSID_USER_PASSWORD_GET, NLX_STATUS_OK);
    EXPECT_NE(traced->GetTraceText().find(L"<NLX_KMGID_USER_PASSWORD_INDEXED[1]==*****>"),
              std::wstring::npos);
    EXPECT_EQ(traced->GetTraceText().find(L"abc"), std::wstring::npos);
    request = Make(&device, NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(1u), NLX_Variant(30u)});
    request->SetSequenceNumber(sequence);
    ASSERT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // Tracing must not influence what is sent. Without the same sequence number the two frames
    // would differ in that byte.
    EXPECT_EQ(Hex(*request), quietBytes);
    EXPECT_NE(request->GetTraceText().find(L"<NLX_KMGID_MODEL>"), std::wstring::npos);
}

}  // namespace

namespace {

// Goes through the general factory, so it also fails if the KVX creator was not registered. The
// casts check the concrete class, since the factory returns the base type.
TEST_F(MessageKvxTest, TheFactoryReachesTheClassThroughTheRegisteredSlot) {
    NLX_Message* pan = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_KVX, NLX_MESSID_PAN_POSITION_GET, pan),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageKvx*>(pan), nullptr);
    // A message is given back with Release and not with delete, because it may belong to a pool.
    pan->Release();
    NLX_Message* raw = nullptr;
    // The raw KVX identifier gives a KVX message under the simulation protocol as well.
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_SIMULATION, NLX_MESSID_KVX_RAW, raw),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageKvx*>(raw), nullptr);
    raw->Release();
    NLX_Message* properties = nullptr;
    // Some identifiers stand for several exchanges. For these the factory must return a sequence
    // object and not a single message.
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_KVX, NLX_MESSID_PROPERTIES_GET, properties),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequenceKvxPropertiesGet*>(properties), nullptr);
    properties->Release();
    NLX_Message* sources = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_KVX, NLX_MESSID_VIDEO_SOURCES_APPLY, sources),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequenceKvxVideoSourcesApplySettings*>(sources), nullptr);
    sources->Release();
}

TEST_F(MessageKvxTest, AReleasedMessageReturnsToItsPoolReset) {
    MessagePtr m = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    m->SetBusMessageId(7);
    m->SetDisconnectAfterCompletion();
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // The counters cover the whole process, so the test compares with this reading instead of a
    // fixed number.
    const NLX_ObjectPoolCounters before = NLX_MessageKvxPool().GetCounters();
    // Taken out of the smart pointer so that the return to the pool happens exactly at the next
    // line.
    NLX_MessageKvx* kept = m.release();
    kept->Release();
    EXPECT_EQ(NLX_MessageKvxPool().GetCounters().returned, before.returned + 1);
    MessagePtr again = Make(&device, NLX_MESSID_PAN_POSITION_GET);
    // The pool hands out the object it got back last, so nothing else may be created in between.
    // The old pointer is used for its address only.
    EXPECT_EQ(again.get(), kept);
    // What was set above must be gone. Otherwise the next request would go out with an old
    // sequence number or bus identifier, or close its connection without being asked to.
    EXPECT_FALSE(again->HasSequenceNumber());
    EXPECT_EQ(again->GetBusMessageId(), -1);
    EXPECT_FALSE(again->DisconnectAfterCompletion());
    EXPECT_EQ(again->GetRawLength(), 0u);
}

}  // namespace
