#include "kvxprotocol/KvxIds.h"

#include <gtest/gtest.h>

#include <set>

TEST(KvxIds, TheTableHoldsEveryPropertyOnceInAscendingOrder) {
    ASSERT_EQ(NLX_KvxIdCount(), 743u);
    std::set<std::wstring> names;
    for (size_t i = 0; i < NLX_KvxIdCount(); ++i) {
        if (i > 0) {
            EXPECT_LT(NLX_KvxIdAt(i - 1), NLX_KvxIdAt(i));
        }
        names.insert(NLX_KvxGetIdName(NLX_KvxIdAt(i)));
    }
    EXPECT_EQ(names.size(), 743u);
    EXPECT_EQ(NLX_KvxIdAt(0), 1u);
    EXPECT_EQ(NLX_KvxIdAt(742), 3328u);
}

TEST(KvxIds, NamesOfPropertiesIndexedAndUnknown) {
    const struct {
        uint32_t id;
        const wchar_t* name;
    } cases[] = {
        {30, L"NLX_KMGID_PAN"},
        {8, L"NLX_KMGID_START_TIME"},
        {120, L"NLX_KMGID_KMGID_STATUS"},
        {1024, L"NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_0"},
        {3328, L"NLX_KMGID_SETTINGS_SAVE_TO_FLASH"},
        {235 + 3 * 65536, L"NLX_KMGID_USER_NAME_INDEXED[3]"},
        {9999, L"KvxMessageGetID_9999"},
        {0, L"KvxMessageGetID_0"},
        // an index of 0x8000 and above reads as negative
        {0x80000000u + 30, L"NLX_KMGID_PAN[-32768]"},
    };
    for (const auto& c : cases) EXPECT_EQ(NLX_KvxGetIdName(c.id), c.name) << c.id;
    EXPECT_EQ(NLX_KMGID_USER_NAME_INDEXED, 235u);
}

TEST(KvxIds, FileTypeAndOperationsLogNames) {
    EXPECT_EQ(NLX_KvxFileTypeName(NLX_KMFTID_OPERATIONS_LOG), L"NLX_KMFTID_OPERATIONS_LOG");
    EXPECT_EQ(NLX_KvxFileTypeName(111), L"NLX_KMFTID_CONSOLE_COMMAND");
    EXPECT_EQ(NLX_KvxFileTypeName(68), L"<KvxMessageFileTypeID_68");
    EXPECT_EQ(NLX_KvxOpLogTypeName(NLX_OLT_PERSISTENT), L"NLX_OLT_PERSISTENT");
    EXPECT_EQ(NLX_KvxOpLogTypeName(3), L"<KvxMessageOpLogType_3");
}

TEST(KvxIds, PasswordsKeysAndCommunitiesAreSecretWhateverTheirIndex) {
    std::set<uint32_t> secret;
    for (size_t i = 0; i < NLX_KvxIdCount(); ++i)
        if (NLX_KvxIsSecretId(NLX_KvxIdAt(i)))
            secret.insert(NLX_KvxIdAt(i));
    EXPECT_EQ(secret, (std::set<uint32_t>{236, 416, 562, 570, 592, 1085, 2216, 2694}));
    EXPECT_TRUE(NLX_KvxIsSecretId(236 + 7 * 65536));
    EXPECT_FALSE(NLX_KvxIsSecretId(235 + 7 * 65536));
}
