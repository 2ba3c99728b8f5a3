// Walks over every registered type: descriptors against name tables, the
// default object's round trip, and what each read variant does with an
// element the type does not take.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::OnvifRootName;
using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

std::vector<const NLX_OnvifTypeInfo*> Types() {
    return NLX_OnvifRegistry();
}

TEST(OnvifRegistry, EveryTypeHasOneDescriptorMatchingItsNameTable) {
    std::set<std::wstring> classes;
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        EXPECT_TRUE(classes.insert(info->className).second);
        EXPECT_EQ(NLX_OnvifFindClass(info->className), info);
        const NLX_TokenEntry* table = info->table();
        size_t rows = 0;
        while (table[rows].name != nullptr) ++rows;
        ASSERT_EQ(rows, info->memberCount);
        bool attributes = false;
        for (const NLX_OnvifMember& m : info->Members()) {
            const NLX_TokenEntry& row = table[m.id];
            EXPECT_EQ(row.id, m.id);
            EXPECT_STREQ(row.name, m.name);
            EXPECT_STREQ(row.ns, NLX_NAMESPACE_ONVIF_SCHEMA);
            EXPECT_FALSE(attributes && !m.attribute) << "elements come before attributes";
            attributes = attributes || m.attribute;
            EXPECT_EQ(m.kind == NLX_ONVIF_KIND_CLASS, m.child != nullptr);
            EXPECT_EQ(m.kind == NLX_ONVIF_KIND_ENUM, m.values != nullptr);
        }
        EXPECT_EQ(info->read == NLX_ONVIF_READ_OPAQUE, info->text != nullptr);
        // a derived type repeats its base's rows: elements first, then the
        // base's attributes before its own
        if (info->base == nullptr)
            continue;
        std::vector<std::wstring> inherited, expected;
        for (const NLX_OnvifMember& m : info->Members()) {
            if (m.inherited)
                inherited.push_back(m.name);
        }
        for (const NLX_OnvifMember& m : info->base->Members()) expected.push_back(m.name);
        EXPECT_EQ(inherited, expected);
    }
    EXPECT_EQ(classes.size(), 185u);
    EXPECT_EQ(NLX_OnvifPTZNode::kInfo.base, &NLX_OnvifDeviceEntity::kInfo);
    EXPECT_EQ(NLX_OnvifPTZConfiguration::kInfo.base, &NLX_OnvifConfigurationEntity::kInfo);
}

TEST(OnvifRegistry, NameTablesHoldThePartsIds) {
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::Extension, 5);
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::token, 6);
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::GeoMove, 8);
    EXPECT_EQ(NLX_TokenOnvifFocusConfiguration20Id::Extension, 4);
    EXPECT_EQ(NLX_TokenOnvifFocusConfiguration20Id::AFMode, 5);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::DefaultAbsolutePantTiltPositionSpace, 3);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::token, 14);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::PresetTourRamp, 17);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationOptionsId::PTZRamps, 4);
    EXPECT_EQ(NLX_TokenOnvifImagingSettingsId::Extension, 10);
    EXPECT_STREQ(NLX_TokenOnvifPTZNodeExtension2::Table()[0].name, nullptr);
}

// Defaults that cannot be written, with the status the Parts give and the
// member that makes them writable.
struct Unwritable {
    NLX_Status status;
    std::function<void(NLX_SoapType&)> fix;
};
const std::map<std::wstring, Unwritable>& UnwritableDefaults() {
    static const std::map<std::wstring, Unwritable> kCases = {
        {L"NLX_OnvifPTZStatus",
         {NLX_STATUS_INVALID_CALL,
          [](NLX_SoapType& object) {
              static_cast<NLX_OnvifPTZStatus&>(object).UtcTime.SetDateTime(2000, 1, 2, 3, 4, 5);
          }}},
    };
    return kCases;
}

// The written text without the boolean attributes that read back as absent.
std::string WithoutFalseBooleans(const NLX_OnvifTypeInfo& info, std::string xml) {
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute || m.kind != NLX_ONVIF_KIND_BOOL)
            continue;
        std::string text = " " + nlx_test::Narrow(m.name) + "=\"false\"";
        for (size_t at; (at = xml.find(text)) != std::string::npos;) xml.erase(at, text.size());
    }
    return xml;
}

TEST(OnvifRegistry, DefaultObjectsRoundTrip) {
    nlx_test::LogCapture log;
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        const std::wstring root = OnvifRootName(*info);
        std::unique_ptr<NLX_SoapType> object = info->create();
        auto unwritable = UnwritableDefaults().find(info->className);
        if (unwritable != UnwritableDefaults().end())
            log.ExpectErrors();
        std::string first;
        NLX_Status status = WriteOnvif(*object, root, first);
        if (unwritable != UnwritableDefaults().end()) {
            EXPECT_EQ(status, unwritable->second.status);
            log.Clear();
            log.Strict();
            unwritable->second.fix(*object);
            status = WriteOnvif(*object, root, first);
        }
        ASSERT_EQ(status, 0);
        std::unique_ptr<NLX_SoapType> again = info->create();
        ASSERT_EQ(ReadOnvif(*again, first, root), 0) << first;
        std::string second;
        ASSERT_EQ(WriteOnvif(*again, root, second), 0);
        EXPECT_EQ(second, WithoutFalseBooleans(*info, first));
        std::unique_ptr<NLX_SoapType> third = info->create();
        ASSERT_EQ(ReadOnvif(*third, second, root), 0);
        std::string last;
        ASSERT_EQ(WriteOnvif(*third, root, last), 0);
        EXPECT_EQ(last, second);
    }
}

// The first element name of a type, or a name no type has.
std::string FirstElementName(const NLX_OnvifTypeInfo& info) {
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute)
            return nlx_test::Narrow(m.name);
    }
    return "Vendor";
}

TEST(OnvifRegistry, UnknownChildrenFollowTheReadVariant) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    const std::string open =
        " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:v=\"urn:vendor\">";
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        const std::wstring root = OnvifRootName(*info);
        const std::string name = "tt:" + nlx_test::Narrow(root);
        const std::string known = FirstElementName(*info);
        // a vendor element holding one of its own name, and a known local
        // name in a foreign namespace, each before and after a comment
        for (const std::string& child : std::vector<std::string>{
                 "<v:Vendor a=\"1\"><v:Vendor>x</v:Vendor><!--c--></v:Vendor>",
                 "<!--c--><v:" + known + ">1</v:" + known + ">", "<" + known + "/>"}) {
            std::unique_ptr<NLX_SoapType> object = info->create();
            std::string xml = "<" + name + open + child + "</" + name + ">";
            log.Clear();
            NLX_Status status = ReadOnvif(*object, xml, root);
            if (info->read == NLX_ONVIF_READ_CLOSED) {
                EXPECT_EQ(status, NLX_STATUS_FILE_INVALID_FORMAT) << xml;
                EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 1u) << xml;
            } else {
                EXPECT_EQ(status, 0) << xml;
                EXPECT_TRUE(log.EntriesOfType(NLX_LOG_ABORT).empty()) << xml;
            }
        }
    }
}

}  // namespace
