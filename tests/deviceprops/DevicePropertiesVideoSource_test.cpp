/*
 * Checks the three kinds of video source: the quad with its grid of cells, the camera, and the
 * network source with its address and protected password. Most tests set values, write the group
 * as XML, read that into a fresh object and compare both getters and text. The rest feed small XML
 * fragments through ReadQuad and ReadNetwork to show which bad values are repaired, which are
 * ignored and which fail the read. Password tests need a credentials context with a generated GUID
 * before anything is protected, and the same GUID again to read it back.
 */
#include "deviceprops/DevicePropertiesVideoSource.h"

#include <gtest/gtest.h>

#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class VideoSourceTest : public nlx_test::LogTest {};

TEST_F(VideoSourceTest, QuadGridStaysWithinSixteenCells) {
    struct Case {
        uint32_t columns, rows;  // start
        bool setColumns;
        uint32_t n;
        uint32_t wantColumns, wantRows;
    };
    // The number set is held within 1 to 16, and the other side is cut only if the product would
    // pass 16. Setting 5 columns on a 4 by 4 grid leaves 16 / 5 = 3 rows; 3 columns by 5 rows make
    // 15 and stay. 0 becomes 1, and 20 rows become 16, which leaves one column.
    const Case cases[] = {
        {2, 2, true, 3, 3, 2},    {4, 4, true, 5, 5, 3}, {2, 2, true, 0, 1, 2},
        {2, 2, false, 20, 1, 16}, {3, 5, true, 3, 3, 5}, {2, 2, true, 0xFFFFFFFF, 16, 1},
    };
    for (const Case& c : cases) {
        NLX_QuadGridSize grid{c.columns, c.rows};
        c.setColumns ? grid.SetColumns(c.n) : grid.SetRows(c.n);
        EXPECT_EQ(grid.columns, c.wantColumns) << c.n;
        EXPECT_EQ(grid.rows, c.wantRows) << c.n;
    }
}

// Wraps the children in the root element, so that a case lists only what it is about.
NLX_Status ReadQuad(NLX_DevicePropertiesVideoSourceQuad& quad, const std::string& children) {
    return ReadGroup<NLX_TokenVideoSourceQuad>(
        quad, "<quadsource id=\"q\" name=\"Quad\">" + children + "</quadsource>");
}

TEST_F(VideoSourceTest, QuadRoundTripAndItsRules) {
    NLX_DevicePropertiesVideoSourceQuad quad;
    quad.SetId(L"VideoSource_2");
    quad.SetColumns(3);
    quad.SetCellSourceId(0, L"VideoSource_0");
    quad.SetCellSourceId(5, L"VideoSource_1");
    quad.SetCellOverlayFlags(5, {1, 2});
    quad.SetFrameRate(15000);
    const std::string text = WriteGroup(quad);
    EXPECT_TRUE(quad.IsModified(false));  // writing a source keeps the flag
    NLX_DevicePropertiesVideoSourceQuad copy;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoSourceQuad>(copy, text), 0);
    // Reading fills the fields without marking them as changed, unlike the setters above.
    EXPECT_FALSE(copy.IsModified(false));
    EXPECT_EQ(copy.GetGrid().columns, 3u);
    EXPECT_EQ(copy.GetFrameRate(), 15000u);
    std::wstring id;
    copy.GetCellSourceId(id, 5);
    EXPECT_EQ(id, L"VideoSource_1");
    std::vector<uint32_t> flags;
    copy.GetCellOverlayFlags(flags, 5);
    EXPECT_EQ(flags, (std::vector<uint32_t>{1, 2}));
    // Equal text also covers the fields that have no getter check here, such as the first cell's
    // source.
    EXPECT_EQ(WriteGroup(copy), text);

    // the default frame rate writes no element
    NLX_DevicePropertiesVideoSourceQuad plain;
    EXPECT_EQ(WriteGroup(plain).find("framerate"), std::string::npos);

    struct Case {
        const char* children;
        uint32_t columns;
        const wchar_t* cell0;
        const wchar_t* cell3;
    };
    // Column counts outside 1 to 16 are ignored in a file and the default of 2 stays, where the
    // grid's own setter would turn 0 into 1. A cell index of 16 is dropped too, and the read still
    // succeeds. The corner elements uleft and lright fill cells 0 and 3.
    const Case cases[] = {
        {"<columns>0</columns>", 2, L"", L""},
        {"<columns>17</columns>", 2, L"", L""},
        {"<sourceid index=\"16\">x</sourceid>", 2, L"", L""},
        {"<sourceid>x</sourceid>", 2, L"x", L""},  // no index: cell 0
        {"<uleft>a</uleft><lright>d</lright>", 2, L"a", L"d"},
    };
    for (const Case& c : cases) {
        // A fresh group for each case, so that no cell keeps an id from the one before.
        NLX_DevicePropertiesVideoSourceQuad q;
        ASSERT_EQ(ReadQuad(q, c.children), 0) << c.children;
        EXPECT_EQ(q.GetGrid().columns, c.columns) << c.children;
        q.GetCellSourceId(id, 0);
        EXPECT_EQ(id, c.cell0) << c.children;
        q.GetCellSourceId(id, 3);
        EXPECT_EQ(id, c.cell3) << c.children;
    }
}

TEST_F(VideoSourceTest, QuadRepairsSizesAndRatesFromFiles) {
    log.ExpectErrors();
    NLX_DevicePropertiesVideoSourceQuad quad;
    // An unlisted but usable size is kept as it is, with -1 as its id.
    ASSERT_EQ(ReadQuad(quad, "<resolution>1000,700</resolution>"), 0);
    EXPECT_EQ(quad.GetResolution().GetId(), -1);
    EXPECT_EQ(quad.GetResolution().GetWidth(), 1000);
    // One bad part spoils the pair: the 700 is dropped with the -1 and the default 1920 wide size
    // is used. The read reports success, so the log is the only sign of the repair.
    ASSERT_EQ(ReadQuad(quad, "<resolution>-1,700</resolution><framerate>0</framerate>"), 0);
    EXPECT_EQ(quad.GetResolution().GetId(), 4);
    EXPECT_EQ(quad.GetResolution().GetWidth(), 1920);
    EXPECT_TRUE(log.Contains(L"Quad - Invalid resolution -1 x 700; using default"));
    EXPECT_TRUE(log.Contains(L"Quad - Invalid frame rate 0; using default"));
    EXPECT_EQ(quad.GetFrameRate(), 30000u);
    // Repair covers bad numbers only. A missing second number or an unknown element fails the
    // read, each with its own status.
    EXPECT_EQ(ReadQuad(quad, "<resolution>1000</resolution>"), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(ReadQuad(quad, "<bogus/>"), NLX_STATUS_FILE_INVALID_FORMAT);

    // setters refuse and keep
    EXPECT_EQ(quad.SetResolution(0, 480), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(quad.SetAspectRatio(0, 9), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(quad.GetAspectRatioX(), 16);
    EXPECT_EQ(quad.SetCellSourceId(16, L"x"), NLX_STATUS_INVALID_PARAMETER);
    // Ids are trimmed of blanks and tabs. A list shorter than the grid's limit is allowed, and the
    // getter still returns all 16 cells, with the rest empty.
    quad.SetCellSourceIds({L"  a\t", L"b"});
    std::vector<std::wstring> ids;
    quad.GetCellSourceIds(ids);
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids[0], L"a");
    EXPECT_EQ(ids[1], L"b");
    EXPECT_EQ(ids[2], L"");
}

TEST_F(VideoSourceTest, CameraSourceIsAnEmptyElement) {
    NLX_DevicePropertiesVideoSourceCamera camera;
    camera.SetId(L"VideoSource_0");
    const std::string text = WriteGroup(camera);
    NLX_DevicePropertiesVideoSourceCamera copy;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoSourceCamera>(copy, text), 0);
    EXPECT_EQ(copy.GetId(), L"VideoSource_0");
    EXPECT_EQ(copy.GetSourceType(), 1);
    log.ExpectErrors();
    // A source nested in itself is refused like an unknown element.
    EXPECT_EQ(
        ReadGroup<NLX_TokenVideoSourceCamera>(copy, "<camerasource><camerasource/></camerasource>"),
        NLX_STATUS_FILE_INVALID_FORMAT);
}

NLX_Status ReadNetwork(NLX_DevicePropertiesVideoSourceNetwork& source,
                       const std::string& children) {
    return ReadGroup<NLX_TokenVideoSourceNetwork>(
        source, "<networksource id=\"n\">" + children + "</networksource>");
}

TEST_F(VideoSourceTest, NetworkSourceRoundTripAndLeftOutElements) {
    // A new object and a file that leaves elements out differ: payload type 0 with auto-detection
    // on here, but 96 with it off for `sparse` below. Reading must therefore set these two itself
    // and not rely on the constructor.
    NLX_DevicePropertiesVideoSourceNetwork source;
    EXPECT_EQ(source.GetRtpPayloadType(), 0u);
    EXPECT_TRUE(source.IsAutoDetectCodec());
    source.SetSourceType(NLX_NETWORK_SOURCE_RTP);
    source.SetCodec(4);
    ASSERT_EQ(source.SetRtpAddress(L"239.1.1.1:5004"), 0);
    source.SetRtpPayloadType(97);
    source.SetRtspUrl(L"rtsp://10.0.0.9/a");
    source.SetUserName(L"viewer");
    // This setter takes the text in its protected form and stores it unchanged, so no credentials
    // context is needed.
    source.SetPasswordText(L"c2FlvkL6ZAoaQQFtn3VuC7InZPDyj9Yd");
    source.SetStreamOverTcp(true);
    const std::string text = WriteGroup(source);
    NLX_DevicePropertiesVideoSourceNetwork copy;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoSourceNetwork>(copy, text), 0);
    EXPECT_EQ(copy.GetRtpAddress().GetText(), L"239.1.1.1:5004");
    EXPECT_EQ(copy.GetPasswordText(), L"c2FlvkL6ZAoaQQFtn3VuC7InZPDyj9Yd");
    // SetCodec did not switch detection off, and the flag has to be in the file to come back as
    // true.
    EXPECT_TRUE(copy.IsAutoDetectCodec());
    EXPECT_EQ(WriteGroup(copy), text);

    // what a file leaves out
    NLX_DevicePropertiesVideoSourceNetwork sparse;
    ASSERT_EQ(ReadNetwork(sparse, ""), 0);
    EXPECT_EQ(sparse.GetRtpPayloadType(), 96u);
    EXPECT_FALSE(sparse.IsAutoDetectCodec());
    EXPECT_EQ(WriteGroup(sparse).find("password"), std::string::npos);
    std::wstring display;
    sparse.GetDisplayText(display, true);
    EXPECT_EQ(display, L"<None>");

    NLX_CredentialsContext context;
    // Starts non-empty to show that a source without a password clears the result and still
    // reports success.
    std::wstring plain = L"x";
    EXPECT_EQ(sparse.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"");

    // a bad address in a file is logged and left unset
    log.ExpectErrors();
    ASSERT_EQ(ReadNetwork(sparse, "<rtpaddress>1.2.3</rtpaddress>"), 0);
    EXPECT_TRUE(log.Contains(L"NetworkSource - Ignoring invalid RTP address '1.2.3'"));
    EXPECT_FALSE(sparse.GetRtpAddress().IsSet());
}

TEST_F(VideoSourceTest, RtpAddressIsCheckedBeforeItReplacesTheOld) {
    log.ExpectErrors();
    NLX_DevicePropertiesVideoSourceNetwork source;
    ASSERT_EQ(source.SetRtpAddress(L"10.1.2.3"), 0);
    for (const wchar_t* text : {L"240.0.0.1", L"224.0.0.1", L"0.1.2.3", L"nonsense"}) {
        EXPECT_NE(source.SetRtpAddress(text), 0) << text;
        EXPECT_EQ(source.GetRtpAddress().GetText(), L"10.1.2.3") << text;
    }
    EXPECT_EQ(source.SetRtpAddress(L"224.0.1.0"), 0);
    // Empty text is no error; it is the way to unset the address.
    EXPECT_EQ(source.SetRtpAddress(L""), 0);
    EXPECT_FALSE(source.GetRtpAddress().IsSet());
}

TEST_F(VideoSourceTest, RtspPasswordIsKeptProtected) {
    NLX_DevicePropertiesVideoSourceNetwork source;
    NLX_CredentialsContext context;
    // The GUID goes into the protection, so it has to exist before SetPassword and be the same for
    // GetPassword.
    ASSERT_EQ(context.guid.Generate(), 0);
    ASSERT_EQ(source.SetPassword(L"pa:ss@word", context), 0);
    // SetPassword also fills the caller's context: 10 is the length of "pa:ss@word".
    EXPECT_EQ(context.text.size(), 10u);
    EXPECT_EQ(source.GetPasswordText().find(L"pa:ss"), std::wstring::npos);
    EXPECT_EQ(WriteGroup(source).find("pa:ss"), std::string::npos);
    std::wstring plain;
    ASSERT_EQ(source.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"pa:ss@word");

    // another device's GUID cannot read it (a random key may pass the padding
    // check now and then, but never gives the password)
    NLX_CredentialsContext other;
    ASSERT_EQ(other.guid.Generate(), 0);
    log.ExpectErrors();
    // Both outcomes are allowed. If the call fails the result must be empty; if it succeeds the
    // text must still be wrong, which the last check covers either way.
    if (source.GetPassword(plain, other) != 0) {
        EXPECT_EQ(plain, L"");
    }
    EXPECT_NE(plain, L"pa:ss@word");
}

TEST_F(VideoSourceTest, RtspPasswordTextIsUtf8AndOldFilesReadAsBefore) {
    NLX_DevicePropertiesVideoSourceNetwork source;
    NLX_CredentialsContext context;
    ASSERT_EQ(context.guid.Generate(), 0);
    ASSERT_EQ(source.SetPassword(L"p\u00e4ss\u20ac", context), 0);
    std::wstring plain;
    ASSERT_EQ(source.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"p\u00e4ss\u20ac");

    // a server password and a source password are one scheme under their labels
    std::wstring stored;
    ASSERT_EQ(NLX_ProtectText(L"p\u00e4ss\u20ac",
                              NLX_CredentialsContext{"RtspSource", context.guid}, stored),
              0);
    ASSERT_EQ(source.SetPasswordText(stored), 0);
    ASSERT_EQ(source.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"p\u00e4ss\u20ac");

    // what a file of the ASCII form holds: the secret's bytes under the label
    uint8_t value[16];
    context.guid.GetBytes(value);
    std::string cipher;
    ASSERT_EQ(NLX_EncryptSecret("old-secret", "RtspSource", value, cipher), 0);
    // Copies the cipher text char by char into wide characters, which is enough as long as it is
    // plain ASCII.
    ASSERT_EQ(source.SetPasswordText(std::wstring(cipher.begin(), cipher.end())), 0);
    ASSERT_EQ(source.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"old-secret");
}

}  // namespace
