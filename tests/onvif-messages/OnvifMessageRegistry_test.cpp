// Walks over every element class: descriptors against their tables and the
// body tables, the default object's round trip, and unknown children.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::OnvifRootName;
using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

// Checks the message classes in three passes: descriptors against their name tables, body slots
// against the body tables, and default objects through writing and reading. ElementOf() takes an
// element's name and namespace from the class name, so the naming scheme is part of what is
// tested. The sets kSkipping, kCapturing and kUnwritable hold the departures from the default
// behaviour. A new message class fails the counts here until they are raised, and has to be
// entered in those sets if it departs from the default.
const wchar_t* const kPtzNs = NLX_NAMESPACE_ONVIF_PTZ;

// The element name and namespace of a class: NLX_Onvif + service + Msg + name.
struct Element {
    std::wstring name;
    const wchar_t* ns;
};
Element ElementOf(const NLX_OnvifTypeInfo& info) {
    // The offsets are the lengths of the prefixes: 15 for NLX_OnvifPTZMsg, 18 for
    // NLX_OnvifDeviceMsg and 17 for NLX_OnvifMediaMsg. NLX_OnvifDeviceMsgGetDNS thus gives GetDNS
    // in the device namespace. Whatever matches neither test is taken as media, so a class of
    // another service would need a branch of its own.
    const std::wstring_view name = info.className;
    if (name.starts_with(L"NLX_OnvifPTZMsg"))
        return {std::wstring(name.substr(15)), NLX_NAMESPACE_ONVIF_PTZ};
    if (name.starts_with(L"NLX_OnvifDeviceMsg"))
        return {std::wstring(name.substr(18)), NLX_NAMESPACE_ONVIF_DEVICE};
    return {std::wstring(name.substr(17)), NLX_NAMESPACE_ONVIF_MEDIA};
}

std::string Uri(const wchar_t* ns) {
    return nlx_test::Narrow(ns);
}

// The message classes that skip an element they do not take, and those among
// them that keep their text.
const std::set<std::wstring> kSkipping = {
    L"NLX_OnvifDeviceMsgGetDot11Capabilities",
    L"NLX_OnvifDeviceMsgGetEndpointReferenceResponse",
    L"NLX_OnvifDeviceMsgGetSystemUrisResponseExtension",
    L"NLX_OnvifDeviceMsgService",
    L"NLX_OnvifDeviceMsgStorageConfigurationDataExtension",
    L"NLX_OnvifDeviceMsgUserCredentialExtension",
    L"NLX_OnvifMediaMsgCapabilities",
    L"NLX_OnvifMediaMsgProfileCapabilities",
    L"NLX_OnvifMediaMsgStreamingCapabilities",
    L"NLX_OnvifMediaMsgVideoSourceModeExtension",
    L"NLX_OnvifMediaMsgGetOSD",
    L"NLX_OnvifMediaMsgGetOSDResponse",
    L"NLX_OnvifMediaMsgSetOSD",
    L"NLX_OnvifMediaMsgSetOSDResponse",
    L"NLX_OnvifMediaMsgGetOSDOptions",
    L"NLX_OnvifMediaMsgGetOSDOptionsResponse",
    L"NLX_OnvifMediaMsgCreateOSD",
    L"NLX_OnvifMediaMsgCreateOSDResponse",
    L"NLX_OnvifMediaMsgDeleteOSD",
    L"NLX_OnvifMediaMsgDeleteOSDResponse",
};
// Each name here is also in kSkipping, as it must be: the opaque read mode is one of those that
// are not closed, and the registry test checks both sets for each class.
const std::set<std::wstring> kCapturing = {
    L"NLX_OnvifDeviceMsgGetDot11Capabilities",
    L"NLX_OnvifDeviceMsgGetSystemUrisResponseExtension",
    L"NLX_OnvifDeviceMsgStorageConfigurationDataExtension",
    L"NLX_OnvifDeviceMsgUserCredentialExtension",
    L"NLX_OnvifMediaMsgProfileCapabilities",
    L"NLX_OnvifMediaMsgStreamingCapabilities",
    L"NLX_OnvifMediaMsgVideoSourceModeExtension",
    L"NLX_OnvifMediaMsgSetOSDResponse",
    L"NLX_OnvifMediaMsgDeleteOSDResponse",
};

// Elements whose required enumeration is left unset are refused (200), as
// is a certificate request whose flagged validity has no time (201).
const std::map<std::wstring, NLX_Status> kUnwritable = {
    {L"NLX_OnvifDeviceMsgSetSystemDateAndTime", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgSetSystemFactoryDefault", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgGetSystemLog", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgGetDiscoveryModeResponse", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgSetDiscoveryMode", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgGetRemoteDiscoveryModeResponse", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgSetRemoteDiscoveryMode", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgSetDynamicDNS", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgSetRelayOutputState", NLX_STATUS_INVALID_PARAMETER},
    {L"NLX_OnvifDeviceMsgCreateCertificate", NLX_STATUS_INVALID_CALL},
};

// The one entry of the message tables outside its service's namespace: the
// storage configuration's token is the device entity's.
bool InSchemaNamespace(const NLX_OnvifTypeInfo& info, const NLX_OnvifMember& m) {
    // The string views make these comparisons go by text; comparing two wchar_t pointers would
    // compare addresses.
    return info.className == std::wstring_view(L"NLX_OnvifDeviceMsgStorageConfiguration") &&
           m.name == std::wstring_view(L"token");
}

TEST(OnvifMessageRegistry, ElementClassesJoinTheRegistry) {
    // Registration comes first, since the test expects the registry to hold the message classes
    // afterwards.
    NLX_RegisterOnvifMessages();
    std::set<const NLX_OnvifTypeInfo*> registered;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifRegistry()) registered.insert(info);
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifMessageClasses()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        EXPECT_TRUE(registered.count(info));
        // Compared by address: the class must name the messages' source object itself, not an
        // equal one.
        EXPECT_EQ(&info->source(), &NLX_OnvifMessageSource());
        const Element element = ElementOf(*info);
        for (const NLX_OnvifMember& m : info->Members()) {
            // The expected namespace is worked out once and then held against both the member's
            // descriptor and the table row that the member's id points to. The id serves as the
            // row index here, so a shifted id shows up as a wrong name.
            const wchar_t* ns =
                InSchemaNamespace(*info, m) ? NLX_NAMESPACE_ONVIF_SCHEMA : element.ns;
            EXPECT_STREQ(m.ns, ns);
            EXPECT_STREQ(info->table()[m.id].ns, ns);
            EXPECT_STREQ(info->table()[m.id].name, m.name);
        }
        // Both sides are truth values, so this fails in two cases: a class that is not closed but
        // missing from the set, and a class in the set that is closed.
        EXPECT_EQ(info->read != NLX_ONVIF_READ_CLOSED, kSkipping.count(info->className) == 1);
        EXPECT_EQ(info->read == NLX_ONVIF_READ_OPAQUE, kCapturing.count(info->className) == 1);
    }
    // 38 PTZ elements, 180 device elements and 12 helpers, 158 media
    // elements and 5 helpers
    EXPECT_EQ(NLX_OnvifMessageClasses().size(), 393u);
}

// Slot i of a body holds the element class named by entry i of its table,
// and every element class is in exactly one slot or is a helper type.
void ExpectSlots(std::span<const NLX_OnvifTypeInfo* const> classes, const NLX_TokenEntry* table,
                 const wchar_t* prefix, const wchar_t* ns,
                 std::set<const NLX_OnvifTypeInfo*>& slots) {
    // The loop runs over the classes and indexes the table without looking for its end, so the
    // table needs at least as many rows. The callers assert the number of classes first.
    for (size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::wstring(classes[i]->className), std::wstring(prefix) + table[i].name);
        EXPECT_STREQ(table[i].ns, ns);
        // Ids run from 0 without gaps, so an id read from a document can be used directly as the
        // slot number.
        EXPECT_EQ(table[i].id, static_cast<int32_t>(i));
        const std::wstring name = table[i].name;
        // Even rows are requests and odd rows responses: row 0 is GetServices and row 1
        // GetServicesResponse in the device table. The look back to row i - 1 is made for odd i
        // only, so it never goes below 0.
        EXPECT_EQ(name.ends_with(L"Response"), i % 2 == 1) << nlx_test::Narrow(name);
        if (i % 2 == 1) {
            EXPECT_EQ(name, std::wstring(table[i - 1].name) + L"Response");
        }
        // The set is shared by the three calls, so insert() also fails for a class that already
        // has a slot in another service's body.
        EXPECT_TRUE(slots.insert(classes[i]).second);
    }
    // The row after the last class must be the one with a null name that ends the table; a table
    // with more rows than classes fails here.
    EXPECT_EQ(table[classes.size()].name, nullptr);
}

TEST(OnvifMessageRegistry, EveryElementClassHasOneBodySlot) {
    std::set<const NLX_OnvifTypeInfo*> slots;
    // Fatal, because ExpectSlots() should not walk a table with the wrong number of classes.
    ASSERT_EQ(NLX_SoapBodyOnvifPTZMsg::Classes().size(), 38u);
    ExpectSlots(NLX_SoapBodyOnvifPTZMsg::Classes(), NLX_TokenOnvifPTZMsg::Table(),
                L"NLX_OnvifPTZMsg", kPtzNs, slots);
    ASSERT_EQ(NLX_SoapBodyOnvifDeviceMsg::Classes().size(), 180u);
    ExpectSlots(NLX_SoapBodyOnvifDeviceMsg::Classes(), NLX_TokenOnvifDeviceMsg::Table(),
                L"NLX_OnvifDeviceMsg", NLX_NAMESPACE_ONVIF_DEVICE, slots);
    ASSERT_EQ(NLX_SoapBodyOnvifMediaMsg::Classes().size(), 158u);
    ExpectSlots(NLX_SoapBodyOnvifMediaMsg::Classes(), NLX_TokenOnvifMediaMsg::Table(),
                L"NLX_OnvifMediaMsg", NLX_NAMESPACE_ONVIF_MEDIA, slots);
    const std::set<std::wstring> helpers = {L"NLX_OnvifDeviceMsgService",
                                            L"NLX_OnvifDeviceMsgDeviceServiceCapabilities",
                                            L"NLX_OnvifDeviceMsgNetworkCapabilities",
                                            L"NLX_OnvifDeviceMsgSecurityCapabilities",
                                            L"NLX_OnvifDeviceMsgSystemCapabilities",
                                            L"NLX_OnvifDeviceMsgMiscCapabilities",
                                            L"NLX_OnvifDeviceMsgGetSystemUrisResponseExtension",
                                            L"NLX_OnvifDeviceMsgStorageConfiguration",
                                            L"NLX_OnvifDeviceMsgStorageConfigurationData",
                                            L"NLX_OnvifDeviceMsgStorageConfigurationDataExtension",
                                            L"NLX_OnvifDeviceMsgUserCredential",
                                            L"NLX_OnvifDeviceMsgUserCredentialExtension",
                                            L"NLX_OnvifMediaMsgCapabilities",
                                            L"NLX_OnvifMediaMsgProfileCapabilities",
                                            L"NLX_OnvifMediaMsgStreamingCapabilities",
                                            L"NLX_OnvifMediaMsgVideoSourceMode",
                                            L"NLX_OnvifMediaMsgVideoSourceModeExtension"};
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifMessageClasses()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        // Each count is 0 or 1, so unequal means exactly one of the two: a class has a slot or is
        // a helper, but not both and not neither.
        EXPECT_NE(slots.count(info), helpers.count(info->className));
    }
    // 38 + 180 + 158 slots and 17 helpers make 393. A helper name that belongs to no class would
    // slip through the loop above but makes this sum too large.
    EXPECT_EQ(slots.size() + helpers.size(), NLX_OnvifMessageClasses().size());
}

std::string WithoutFalseBooleans(const NLX_OnvifTypeInfo& info, std::string xml) {
    for (const NLX_OnvifMember& m : info.Members()) {
        // Only the class's own boolean attributes are considered; child elements with the value
        // false stay in the text.
        if (!m.attribute || m.kind != NLX_ONVIF_KIND_BOOL)
            continue;
        // The leading space keeps the match from starting inside a longer attribute name, and it
        // goes together with the attribute so that the remaining text equals what the writer gives
        // without it.
        const std::string text = " " + nlx_test::Narrow(m.name) + "=\"false\"";
        // Each pass shortens the text, so the loop ends. It removes the attribute wherever it
        // occurs, nested elements included.
        for (size_t at; (at = xml.find(text)) != std::string::npos;) xml.erase(at, text.size());
    }
    return xml;
}

// The default object is written, read back and written again to the same
// text; an unknown child fails each class with one trace naming the
// messages' source, but for the skipping classes.
TEST(OnvifMessageRegistry, DefaultObjectsRoundTripAndUnknownChildrenFollowTheVariant) {
    nlx_test::LogCapture log;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifMessageClasses()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        const Element element = ElementOf(*info);
        std::unique_ptr<NLX_SoapType> object = info->create();
        std::string first;
        if (auto refused = kUnwritable.find(info->className); refused != kUnwritable.end()) {
            log.ExpectErrors();
            // The write has to fail with the status listed for the class; errors are expected in
            // the log only for this call.
            EXPECT_EQ(WriteOnvif(*object, element.name, first, NLX_XML_WRITER_COMPACT, element.ns),
                      refused->second);
            // Even the text left by the refused write must not contain three question marks in a
            // row. The backslashes do not change the string: \? is the same character as ?,
            // written so that no trigraph can form.
            EXPECT_EQ(first.find("?\?\?"), std::string::npos);
            log.Strict();
            // Such a class has no text to read back, so both the round trip and the check of
            // unknown children are left out for it.
            continue;
        }
        ASSERT_EQ(WriteOnvif(*object, element.name, first, NLX_XML_WRITER_COMPACT, element.ns), 0);
        // The text is read into a new object, so a value that is lost in writing or reading cannot
        // be covered by what the first object holds.
        std::unique_ptr<NLX_SoapType> again = info->create();
        ASSERT_EQ(ReadOnvif(*again, first, element.name, element.ns), 0) << first;
        std::string second;
        ASSERT_EQ(WriteOnvif(*again, element.name, second, NLX_XML_WRITER_COMPACT, element.ns), 0);
        // a boolean attribute "false" reads as absent
        EXPECT_EQ(second, WithoutFalseBooleans(*info, first));
        // The second text may differ from the first by the false booleans. One more round shows
        // that nothing else moves: from the second text on, writing what was read gives the same
        // text.
        std::unique_ptr<NLX_SoapType> fixed = info->create();
        ASSERT_EQ(ReadOnvif(*fixed, second, element.name, element.ns), 0);
        std::string last;
        ASSERT_EQ(WriteOnvif(*fixed, element.name, last, NLX_XML_WRITER_COMPACT, element.ns), 0);
        EXPECT_EQ(last, second);

        log.ExpectErrors();
        // Drops what the round trip logged, so that the entries counted below come from the next
        // read alone.
        log.Clear();
        const std::string name = nlx_test::Narrow(element.name);
        // The unknown child is in the class's own namespace, so it is its name that does not fit.
        // The comment before it must be passed over without counting as a child.
        const std::string xml = "<p:" + name + " xmlns:p=\"" + Uri(element.ns) +
                                "\"><!--c--><p:Vendor>1</p:Vendor></p:" + name + ">";
        std::unique_ptr<NLX_SoapType> third = info->create();
        const NLX_Status status = ReadOnvif(*third, xml, element.name, element.ns);
        const auto aborts = log.EntriesOfType(NLX_LOG_ABORT);
        if (kSkipping.count(info->className)) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(aborts.empty());
        } else {
            EXPECT_EQ(status, NLX_STATUS_FILE_INVALID_FORMAT);
            // Fatal, since the next check reads the first entry and there must be one.
            ASSERT_EQ(aborts.size(), 1u);
            EXPECT_NE(aborts[0].text.find(L"OnvifMessage"), std::wstring::npos)
                << nlx_test::Narrow(aborts[0].text);
        }
        log.Strict();
    }
}

}  // namespace
