// The video reads against the scripted device over loopback UDP.

#include <gtest/gtest.h>

#include "core/Version.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxValue;

constexpr int32_t kVideoInterfaceInfoGet = 339;

std::wstring VersionText(NLX_TextFormat format) {
    NLX_Version version;
    version.major = 3;
    version.minor = 7;
    version.build = 2;
    version.suffix = NLX_VERSION_SUFFIX_RELEASE;
    version.date.FromString(L"20250425", NLX_FORMAT_DATE);
    std::wstring text;
    EXPECT_EQ(version.ToFixedString(text, format), NLX_STATUS_OK);
    return text;
}

TEST(KvxVideoInterfaceVersion, PacksIntoSixteenBitsOrZero) {
    constexpr uint32_t kPacked = 3u << 11 | 7u << 6 | 2u << 1 | 1u;
    nlx_test::LogCapture log;
    ASSERT_EQ(VersionText(NLX_FORMAT_VERSION).size(), 16u);
    ASSERT_EQ(VersionText(NLX_FORMAT_VERSION_DATE).size(), 36u);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(VersionText(NLX_FORMAT_VERSION)), kPacked);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(VersionText(NLX_FORMAT_VERSION_DATE)), kPacked);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(L""), 0u);
    EXPECT_TRUE(log.Entries().empty());
    log.ExpectErrors();
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(std::wstring(20, L'3')), 0u);
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled video interface version string length: 20"));
}

class VideoGetTest : public kvx_test::SequenceTest {};

TEST_F(VideoGetTest, TheInterfaceIdentityCarriesTheDevicesFirstStatus) {
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_TYPE, KvxValue::Int(2));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_MANUFACTURER, KvxValue::Int(5));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_MODEL, KvxValue::Int(9));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_SOFTWARE_VERSION, KvxValue::Text("3.7.2.r 2025/04/25 "));
    peer->StoreStatus(NLX_KMGID_VIDEO_INTERFACE_MODEL, NLX_STATUS_OPERATION_FAILED);
    log.ExpectErrors();
    EXPECT_EQ(Run(kVideoInterfaceInfoGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled video interface version string length: 19"));
    const auto done = host.Completions();
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().values, (std::vector<int32_t>{2, 5, 9, 0}));
    EXPECT_EQ(host.LastStatuses(), std::vector<NLX_Status>(4, NLX_STATUS_OPERATION_FAILED));
    EXPECT_TRUE(log.Contains(L"RunVideoInterfaceInfoGet step 3. --- Success."));
}

}  // namespace
