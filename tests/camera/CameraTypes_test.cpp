/*
 * Checks the small helpers that need no camera: default ports, compass sectors, overlay id lists
 * and the parameters of a software install. Each test works on local values, so their order
 * doesn't matter. Calls meant to fail come after log.ExpectErrors, and the checks look at both the
 * returned status and what the object holds afterwards.
 */
#include "camera/CameraTypes.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

class CameraTypesTest : public nlx_test::LogTest {};

std::string Bytes(std::initializer_list<int> values) {
    // Appending one char at a time keeps zero bytes, where building from a C string would stop at
    // the first. Taking int lets 0xFF be listed without a narrowing error.
    std::string text;
    for (int v : values) text += static_cast<char>(v);
    return text;
}

NLX_eMessageProtocol Protocol(int32_t value) {
    return static_cast<NLX_eMessageProtocol>(value);
}

TEST_F(CameraTypesTest, DefaultPorts) {
    EXPECT_EQ(NLX_GetDefaultPort(Protocol(0)), 53935u);
    EXPECT_EQ(NLX_GetDefaultPort(Protocol(12)), 55003u);
    EXPECT_EQ(NLX_GetDefaultPort(Protocol(11)), 55001u);
    EXPECT_EQ(NLX_GetDefaultPort(Protocol(10)), 0u);
    EXPECT_TRUE(log.EntriesOfType(NLX_LOG_ABORT).empty());  // no trace for the installer
    log.ExpectErrors();
    // Protocols 10 and 7 both give port 0, but 7 also logs an invalid call. The check for abort
    // entries therefore has to come before this line.
    EXPECT_EQ(NLX_GetDefaultPort(Protocol(7)), 0u);
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_INVALID_CALL"));
}

TEST_F(CameraTypesTest, CompassSectors) {
    // In mode 1 a pan of 9000 reaches sector 12 through a tilt of 18000 or through the reversed
    // flag alone. Pans close to 36000 come back to sector 0.
    struct Case {
        int32_t mode, pan, tilt, reversed, sector;
    } cases[] = {
        {0, 0, 0, 0, 0},     {0, 2300, 0, 0, 2},    {1, 35000, 0, 0, 0}, {1, 9000, 18000, 0, 12},
        {1, 9000, 0, 1, 12}, {2, 12345, 500, 0, 0}, {0, 35999, 0, 0, 0}, {1, 26999, 9000, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NLX_GetCompassSector(c.mode, c.pan, c.tilt, c.reversed), c.sector)
            << c.mode << " " << c.pan << " " << c.tilt << " " << c.reversed;
    }
}

TEST_F(CameraTypesTest, OverlayIdLists) {
    NLX_OverlayObjectIdList list;
    list.SetAll();
    // A specific id replaces the "all" state instead of joining it.
    list.Add(5);
    EXPECT_EQ(list.GetIds(), (std::deque<int32_t>{5}));
    list.Add(7);
    list.Add(5);
    EXPECT_EQ(list.GetIds(), (std::deque<int32_t>{5, 7}));
    // Ids above 5 move down by one and 5 itself stays, so {5, 7} becomes {5, 6}.
    EXPECT_TRUE(list.ShiftDown(5));
    EXPECT_EQ(list.GetIds(), (std::deque<int32_t>{5, 6}));
    list.Add(-1);
    EXPECT_TRUE(list.IsAll());
    EXPECT_FALSE(list.ShiftDown(-5));

    log.ExpectErrors();
    // Six bytes are one id and a half; the list ends up empty, without the complete first id.
    EXPECT_EQ(list.FromBytes(Bytes({0, 0, 0, 1, 0, 0})), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(list.GetIds().empty());
    // Ids are four bytes, high byte first. The second one reads as -1, which stands for all and
    // displaces the 1 before it.
    ASSERT_EQ(list.FromBytes(Bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})), 0);
    EXPECT_EQ(list.GetIds(), (std::deque<int32_t>{-1}));

    std::string counted = Bytes({0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9});
    // The count 2 takes the next two ids; these twelve bytes are removed and the 9 stays for the
    // next reader.
    ASSERT_EQ(list.ReadCounted(counted), 0);
    EXPECT_EQ(list.GetIds(), (std::deque<int32_t>{3, 4}));
    EXPECT_EQ(counted, Bytes({0, 0, 0, 9}));
    std::string appended;
    list.AppendCounted(appended);
    EXPECT_EQ(appended, Bytes({0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));
    std::string plain;
    list.ToBytes(plain);
    EXPECT_EQ(plain, Bytes({0, 0, 0, 3, 0, 0, 0, 4}));

    std::string shortText = Bytes({0, 0, 0, 3, 0, 0, 0, 1});
    EXPECT_EQ(list.ReadCounted(shortText), NLX_STATUS_INVALID_PARAMETER);
    std::string huge = Bytes({0xFF, 0xFF, 0xFF, 0xFF});  // a count far past the data
    EXPECT_EQ(list.ReadCounted(huge), NLX_STATUS_INVALID_PARAMETER);
    std::string empty;
    EXPECT_EQ(list.ReadCounted(empty), 0);
}

TEST_F(CameraTypesTest, InstallParameters) {
    NLX_SoftwareInstallRequest request;
    request.UseFile(L"/tmp/x.img", 66);
    request.UseBuiltInSoftware(true);
    EXPECT_TRUE(request.useBuiltInSoftware);
    EXPECT_TRUE(request.softwareFile.empty());
    EXPECT_EQ(request.softwareType, 0);

    NLX_SoftwareInstallParameters parameters;
    NLX_BufferRam source;
    uint32_t count = 3;
    source.Write("abc", count);
    ASSERT_EQ(parameters.AddFile(67, source), 0);
    int32_t type = 0;
    NLX_Buffer* buffer = nullptr;
    ASSERT_EQ(parameters.GetFileType(0, type), 0);
    EXPECT_EQ(type, 67);
    ASSERT_EQ(parameters.GetFileBuffer(0, buffer), 0);
    uint32_t available = 0;
    buffer->GetReadAvailable(available);
    EXPECT_EQ(available, 3u);
    std::unique_ptr<NLX_Buffer> detached;
    // Ownership passes to the caller. The entry remains, so asking for its buffer still succeeds
    // but gives null.
    ASSERT_EQ(parameters.DetachFileBuffer(0, detached), 0);
    EXPECT_NE(detached, nullptr);
    ASSERT_EQ(parameters.GetFileBuffer(0, buffer), 0);
    EXPECT_EQ(buffer, nullptr);
    log.ExpectErrors();
    EXPECT_EQ(parameters.GetFileType(1, type), NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
