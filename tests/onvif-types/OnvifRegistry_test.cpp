// Walks over every registered type: descriptors against name tables, the
// default object's round trip, and what each read variant does with an
// element the type does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "onvif-types/OnvifTestUtil.h"
#include "soap/NameTableCheck.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::OnvifRootName;
using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

std::vector<const NLX_OnvifTypeInfo*> Types() {
    return NLX_OnvifRegistry();
}

// The entries outside the schema namespace: the xmlmime content type and
// the XOP include.
const wchar_t* ExpectedNamespace(const NLX_OnvifTypeInfo& info, const NLX_OnvifMember& m) {
    // Held as a view so that the comparisons below look at the characters and not at the addresses
    // of two wide strings.
    const std::wstring_view type = info.className;
    if (type == L"NLX_OnvifBinaryData" || type == L"NLX_OnvifAttachmentData") {
        if (std::wstring_view(m.name) == L"contentType")
            return NLX_NAMESPACE_XMLMIME;
        if (std::wstring_view(m.name) == L"Include")
            return NLX_NAMESPACE_XOP;
    }
    return NLX_NAMESPACE_ONVIF_SCHEMA;
}

// Ties each type's descriptor to the name table the tokens come from. A member's id is its row
// number, so reordering members in one place without the other fails here.
TEST(OnvifRegistry, EveryTypeHasOneDescriptorMatchingItsNameTable) {
    std::set<std::wstring> classes;
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        // insert reports false for a name already in the set, which catches two descriptors with
        // the same class name.
        EXPECT_TRUE(classes.insert(info->className).second);
        // Compares addresses: the lookup has to return the registered descriptor itself, not an
        // equal one.
        EXPECT_EQ(NLX_OnvifFindClass(info->className), info);
        const NLX_TokenEntry* table = info->table();
        // The table carries no count; a row with a null name ends it. The assertion on the number
        // comes before any indexing, since the loop below uses m.id as a row index.
        size_t rows = 0;
        while (table[rows].name != nullptr) ++rows;
        ASSERT_EQ(rows, info->memberCount);
        bool attributes = false;
        for (const NLX_OnvifMember& m : info->Members()) {
            // Indexes by id rather than by position, and the check that follows confirms that the
            // row found carries that same id.
            const NLX_TokenEntry& row = table[m.id];
            EXPECT_EQ(row.id, m.id);
            EXPECT_STREQ(row.name, m.name);
            // The row is compared with an expectation worked out independently, and the descriptor
            // then with the row, so a wrong namespace shared by both is still noticed.
            EXPECT_STREQ(row.ns, ExpectedNamespace(*info, m));
            EXPECT_STREQ(m.ns, row.ns);
            // Only an attribute outside the schema namespace is qualified, such as contentType of
            // the xmlmime namespace. Schema attributes like token are written without a prefix.
            EXPECT_EQ(m.qualified, m.attribute && m.ns != NLX_NAMESPACE_ONVIF_SCHEMA);
            EXPECT_FALSE(attributes && !m.attribute) << "elements come before attributes";
            // Once set this stays set, so a single element listed after an attribute fails the
            // check above.
            attributes = attributes || m.attribute;
            // Both directions are checked: a class member needs a child descriptor and other kinds
            // must not have one. The same holds for enumerations and their value names.
            EXPECT_EQ(m.kind == NLX_ONVIF_KIND_CLASS, m.child != nullptr);
            EXPECT_EQ(m.kind == NLX_ONVIF_KIND_ENUM, m.values != nullptr);
        }
        // The text pointer goes with the opaque read variant alone and has to be null for the
        // others.
        EXPECT_EQ(info->read == NLX_ONVIF_READ_OPAQUE, info->text != nullptr);
        // a derived type repeats its base's rows: elements first, then the
        // base's attributes before its own
        if (info->base == nullptr)
            continue;
        // Collects the rows marked as inherited in the derived type's order and compares them with
        // all rows of the base. PTZConfiguration shows the effect: Name and UseCount lead its
        // elements, while token waits until row 14, behind the elements and before the type's own
        // ramp attributes.
        std::vector<std::wstring> inherited, expected;
        for (const NLX_OnvifMember& m : info->Members()) {
            if (m.inherited)
                inherited.push_back(m.name);
        }
        for (const NLX_OnvifMember& m : info->base->Members()) expected.push_back(m.name);
        EXPECT_EQ(inherited, expected);
    }
    // A fixed count, so that a type dropped from the registry cannot go unnoticed. Adding a type
    // means raising it, together with the two counts of 285 below, which include the certificate
    // usage's table.
    EXPECT_EQ(classes.size(), 284u);
    EXPECT_EQ(NLX_OnvifPTZNode::kInfo.base, &NLX_OnvifDeviceEntity::kInfo);
    EXPECT_EQ(NLX_OnvifPTZConfiguration::kInfo.base, &NLX_OnvifConfigurationEntity::kInfo);
}

// The schema family's tables as a whole, as the types register them with
// the SOAP layer: one per type and the certificate usage's, which has no
// class; every name once in its table, ids in order.
TEST(OnvifRegistry, SchemaTablesAreTheWholeFamily) {
    NLX_RegisterOnvifTypes();
    // Written out by hand and not derived from the registry, so that a lost or additional table
    // shows up. Adjacent literals are joined without a separator, so each line but the last has to
    // end with a space, or two names would merge into one.
    const std::wstring names =
        L"AACDecOptions AnalyticsCapabilities AnalyticsDeviceCapabilities AnalyticsDeviceExtension "
        L"AnalyticsEngineConfiguration AnalyticsEngineConfigurationExtension AttachmentData "
        L"AudioDecoderConfiguration AudioDecoderConfigurationOptions "
        L"AudioDecoderConfigurationOptionsExtension AudioEncoderConfiguration "
        L"AudioEncoderConfigurationOption AudioEncoderConfigurationOptions AudioOutput "
        L"AudioOutputConfiguration AudioOutputConfigurationOptions AudioSource "
        L"AudioSourceConfiguration AudioSourceConfigurationOptions AudioSourceOptionsExtension "
        L"BacklightCompensation BacklightCompensation20 BackupFile BinaryData Capabilities "
        L"CapabilitiesBase CapabilitiesExtension CapabilitiesExtension2 Certificate "
        L"CertificateInformation CertificateInformationExtension CertificateStatus "
        L"CertificateUsage CertificateWithPrivateKey Color ColorOptions ColorspaceRange Config "
        L"ConfigurationEntity DNSInformation DNSInformationExtension Date DateTime DateTimeRange "
        L"Defogging DefoggingExtension DeviceCapabilities DeviceCapabilitiesExtension DeviceEntity "
        L"DeviceIOCapabilities DisplayCapabilities Dot11AvailableNetworks "
        L"Dot11AvailableNetworksExtension Dot11Capabilities Dot11Configuration Dot11PSKSet "
        L"Dot11PSKSetExtension Dot11SecurityConfiguration Dot11SecurityConfigurationExtension "
        L"Dot11Status Dot1XConfiguration Dot1XConfigurationExtension Dot3Configuration "
        L"DurationRange DynamicDNSInformation DynamicDNSInformationExtension "
        L"EAPMethodConfiguration EFlip EFlipOptions EFlipOptionsExtension EapMethodExtension "
        L"EventCapabilities EventSubscription EventSubscriptionSubscriptionPolicy Exposure "
        L"Exposure20 FloatRange FocusConfiguration FocusConfiguration20 "
        L"FocusConfiguration20Extension G711DecOptions G726DecOptions GeoLocation GeoOrientation "
        L"H264Configuration H264Options H264Options2 HostnameInformation "
        L"HostnameInformationExtension IOCapabilities IOCapabilitiesExtension "
        L"IOCapabilitiesExtension2 IPAddress IPAddressFilter IPAddressFilterExtension "
        L"IPv4Configuration IPv4NetworkInterface IPv4NetworkInterfaceSetConfiguration "
        L"IPv6Configuration IPv6ConfigurationExtension IPv6NetworkInterface "
        L"IPv6NetworkInterfaceSetConfiguration ImageStabilization ImageStabilizationExtension "
        L"ImagingCapabilities ImagingSettings ImagingSettings20 ImagingSettingsExtension "
        L"ImagingSettingsExtension20 ImagingSettingsExtension202 ImagingSettingsExtension203 "
        L"ImagingSettingsExtension204 IntList IntRange IntRectangle IntRectangleRange "
        L"IrCutFilterAutoAdjustment IrCutFilterAutoAdjustmentExtension ItemList "
        L"ItemListElementItem ItemListExtension ItemListSimpleItem JpegOptions JpegOptions2 "
        L"LensDescription LensOffset LensProjection LocalLocation LocalOrientation LocationEntity "
        L"MaximumNumberOfOSDs MediaCapabilities MediaCapabilitiesExtension MediaUri "
        L"MetadataConfiguration MetadataConfigurationExtension MetadataConfigurationOptions "
        L"MetadataConfigurationOptionsExtension MetadataConfigurationOptionsExtension2 "
        L"Mpeg4Configuration Mpeg4Options Mpeg4Options2 MulticastConfiguration NTPInformation "
        L"NTPInformationExtension NetworkCapabilities NetworkCapabilitiesExtension "
        L"NetworkCapabilitiesExtension2 NetworkGateway NetworkHost NetworkHostExtension "
        L"NetworkInterface NetworkInterfaceConnectionSetting NetworkInterfaceExtension "
        L"NetworkInterfaceExtension2 NetworkInterfaceInfo NetworkInterfaceLink "
        L"NetworkInterfaceSetConfiguration NetworkInterfaceSetConfigurationExtension "
        L"NetworkInterfaceSetConfigurationExtension2 NetworkProtocol NetworkProtocolExtension "
        L"NetworkZeroConfiguration NetworkZeroConfigurationExtension "
        L"NetworkZeroConfigurationExtension2 NoiseReduction OSDColor OSDColorOptions "
        L"OSDColorOptionsExtension OSDConfiguration OSDConfigurationExtension "
        L"OSDConfigurationOptions OSDConfigurationOptionsExtension OSDImgConfiguration "
        L"OSDImgConfigurationExtension OSDImgOptions OSDImgOptionsExtension OSDPosConfiguration "
        L"OSDPosConfigurationExtension OSDTextConfiguration OSDTextConfigurationExtension "
        L"OSDTextOptions OSDTextOptionsExtension OnvifVersion PTControlDirection "
        L"PTControlDirectionExtension PTControlDirectionOptions PTControlDirectionOptionsExtension "
        L"PTZCapabilities PTZConfiguration PTZConfigurationExtension PTZConfigurationExtension2 "
        L"PTZConfigurationOptions PTZConfigurationOptions2 PTZFilter PTZMoveStatus PTZNode "
        L"PTZNodeExtension PTZNodeExtension2 PTZPreset PTZPresetTourSupported "
        L"PTZPresetTourSupportedExtension PTZSpaces PTZSpacesExtension PTZSpeed PTZStatus "
        L"PTZStatusFilterOptions PTZStatusFilterOptionsExtension PTZVector PanTiltLimits "
        L"PrefixedIPv4Address PrefixedIPv6Address Profile ProfileCapabilities ProfileExtension "
        L"ProfileExtension2 RealTimeStreamingCapabilities RealTimeStreamingCapabilitiesExtension "
        L"ReceiverCapabilities RecordingCapabilities Rectangle RelayOutput RelayOutputSettings "
        L"RemoteUser ReplayCapabilities Reverse ReverseOptions ReverseOptionsExtension Rotate "
        L"RotateExtension RotateOptions RotateOptionsExtension RuleEngineConfiguration "
        L"RuleEngineConfigurationExtension SceneOrientation Scope SearchCapabilities "
        L"SecurityCapabilities SecurityCapabilitiesExtension SecurityCapabilitiesExtension2 "
        L"Space1DDescription Space2DDescription StreamSetup SupportInformation "
        L"SystemCapabilities SystemCapabilitiesExtension SystemCapabilitiesExtension2 "
        L"SystemDateTime SystemDateTimeExtension SystemLog SystemLogUri SystemLogUriList "
        L"TLSConfiguration Time TimeZone ToneCompensation ToneCompensationExtension Transport "
        L"User UserExtension Vector Vector1D Vector2D VideoAnalyticsConfiguration "
        L"VideoEncoderConfiguration VideoEncoderConfigurationOptions VideoEncoderOptionsExtension "
        L"VideoEncoderOptionsExtension2 VideoRateControl VideoResolution VideoSource "
        L"VideoSourceConfiguration VideoSourceConfigurationExtension "
        L"VideoSourceConfigurationExtension2 VideoSourceConfigurationOptions "
        L"VideoSourceConfigurationOptionsExtension VideoSourceConfigurationOptionsExtension2 "
        L"VideoSourceExtension VideoSourceExtension2 WhiteBalance WhiteBalance20 "
        L"WhiteBalance20Extension WideDynamicRange WideDynamicRange20 ZoomLimits";
    std::set<std::wstring> expected;
    for (size_t at = 0; at < names.size();) {
        // For the last name find returns npos, and min turns that into the length of the text.
        // With AB CD the first round takes AB and continues at 3; the second gets end 5, takes CD
        // and sets at to 6, which ends the loop.
        size_t end = std::min(names.find(L' ', at), names.size());
        expected.insert(L"NLX_TokenOnvif" + names.substr(at, end - at));
        at = end + 1;
    }
    // The set drops repeated names, so this count also fails when a name is listed twice or two
    // have run together.
    ASSERT_EQ(expected.size(), 285u);
    std::set<std::wstring> family;
    // These prefixes belong to the message tables of the services. They share the NLX_TokenOnvif
    // beginning but are not schema types, so the loop passes over them.
    const std::vector<std::wstring_view> services = {
        L"NLX_TokenOnvifDeviceMsg", L"NLX_TokenOnvifMediaMsg", L"NLX_TokenOnvifPTZMsg"};
    for (const NLX_SoapNameTable& t : NLX_SoapNameTables()) {
        const std::wstring_view name = t.className;
        if (!name.starts_with(L"NLX_TokenOnvif") ||
            std::any_of(services.begin(), services.end(),
                        [&](std::wstring_view s) { return name.starts_with(s); }))
            continue;
        SCOPED_TRACE(nlx_test::Narrow(t.className));
        // A second table registered under the same class name would be lost in the set, so it is
        // caught at the insertion.
        EXPECT_TRUE(family.insert(t.className).second);
        std::set<std::wstring> rows;
        // Here the id is compared with the row number directly, up to the closing row with the
        // null name. Repeated member names within one table fail as well, since a name has to lead
        // to one id.
        for (int32_t i = 0; t.table[i].name != nullptr; ++i) {
            EXPECT_EQ(t.table[i].id, i);
            EXPECT_TRUE(rows.insert(t.table[i].name).second) << nlx_test::Narrow(t.table[i].name);
            EXPECT_NE(t.table[i].ns, nullptr);
        }
    }
    // Comparing whole sets finds both a table that was not registered and one that nobody listed.
    EXPECT_EQ(family, expected);
    EXPECT_STREQ(NLX_TokenOnvifCertificateUsage::Table()[0].name, L"Critical");
    // The certificate usage has a name table but no class, so the lookup has to give null and not
    // some other entry.
    EXPECT_EQ(NLX_OnvifFindClass(L"NLX_OnvifCertificateUsage"), nullptr);
}

TEST(OnvifRegistry, NameTablesNumberMembersInTableOrder) {
    // The include expands to the entries of the registered types, with the macro naming the data
    // it works on. The certificate usage is added by hand because it has no class and so does not
    // come from that data.
    const nlx_test::TableIds tables[] = {
#define NLX_ONVIF_DATA "onvif-types/TypeFiles.inc"
#include "onvif-types/OnvifTableIds.inc"
        {L"NLX_TokenOnvifCertificateUsage",
         NLX_TokenOnvifCertificateUsage::Table(),
         {{L"Critical", NLX_TokenOnvifCertificateUsageId::Critical}}},
    };
    EXPECT_EQ(std::size(tables), 285u);
    nlx_test::ExpectIdsNameTheirRows(tables);
    // The following checks pin single numbers, independent of the generated list. PTZNode shows
    // the pattern: Extension is the last element with 5, and the attributes follow from token with
    // 6 up to GeoMove with 8.
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::Extension, 5);
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::token, 6);
    EXPECT_EQ(NLX_TokenOnvifPTZNodeId::GeoMove, 8);
    EXPECT_EQ(NLX_TokenOnvifFocusConfiguration20Id::Extension, 4);
    // AFMode is an attribute, so it comes after Extension although Extension closes the elements.
    EXPECT_EQ(NLX_TokenOnvifFocusConfiguration20Id::AFMode, 5);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::DefaultAbsolutePantTiltPositionSpace, 3);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::token, 14);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationId::PresetTourRamp, 17);
    EXPECT_EQ(NLX_TokenOnvifPTZConfigurationOptionsId::PTZRamps, 4);
    EXPECT_EQ(NLX_TokenOnvifImagingSettingsId::Extension, 10);
    // A type without members still has a table; its first row is already the closing one.
    EXPECT_STREQ(NLX_TokenOnvifPTZNodeExtension2::Table()[0].name, nullptr);
    EXPECT_EQ(NLX_TokenOnvifNetworkInterfaceId::token, 6);
    EXPECT_EQ(NLX_TokenOnvifRelayOutputId::token, 1);
    EXPECT_EQ(NLX_TokenOnvifLocationEntityId::Entity, 4);
    EXPECT_EQ(NLX_TokenOnvifBinaryDataId::contentType, 1);
    // The missing letter in Mangement is part of the schema's element name and has to stay, since
    // the name is matched against what devices send.
    EXPECT_EQ(NLX_TokenOnvifDot11AvailableNetworksId::AuthAndMangementSuite, 2);
}

// Defaults that cannot be written, with the status the write gives and the
// member that makes them writable.
struct Unwritable {
    // The status is what the first write of an untouched default returns. The function then sets
    // just enough on that same object for a second write to succeed.
    NLX_Status status;
    std::function<void(NLX_SoapType&)> fix;
};
// Built once on first use and returned by reference. The callers compare an iterator from one call
// with the end from another, which is valid only because both refer to the same map.
const std::map<std::wstring, Unwritable>& UnwritableDefaults() {
    static const std::map<std::wstring, Unwritable> kCases = {
        {L"NLX_OnvifPTZStatus",
         {NLX_STATUS_INVALID_CALL,
          [](NLX_SoapType& object) {
              // The cast relies on the key: the entry is looked up by the class name of the
              // descriptor that created the object.
              static_cast<NLX_OnvifPTZStatus&>(object).UtcTime.SetDateTime(2000, 1, 2, 3, 4, 5);
          }}},
        {L"NLX_OnvifDateTimeRange",
         {NLX_STATUS_INVALID_CALL,
          [](NLX_SoapType& object) {
              auto& range = static_cast<NLX_OnvifDateTimeRange&>(object);
              // Both ends start unset, and a time that was never set cannot be written, so both
              // are filled in.
              range.From.SetDateTime(2024, 3, 5, 7, 8, 9);
              range.Until.SetDateTime(2025, 3, 5, 7, 8, 9);
          }}},
    };
    return kCases;
}

// The written text without the boolean attributes that read back as absent.
std::string WithoutFalseBooleans(const NLX_OnvifTypeInfo& info, std::string xml) {
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute || m.kind != NLX_ONVIF_KIND_BOOL)
            continue;
        // The leading space and the quotes make the text match one whole attribute. With fixed as
        // the name, an empty token followed by fixed as false shrinks to the empty token alone,
        // with no stray space left.
        std::string text = " " + nlx_test::Narrow(m.name) + "=\"false\"";
        // Searches from the start again after each removal until nothing is found, so repeated
        // occurrences go too.
        for (size_t at; (at = xml.find(text)) != std::string::npos;) xml.erase(at, text.size());
    }
    return xml;
}

// Writes a default object, reads the text into a new one and writes that, then does the same once
// more. The first trip may lose attributes that are false; the second may not change anything.
TEST(OnvifRegistry, DefaultObjectsRoundTrip) {
    nlx_test::LogCapture log;
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        const std::wstring root = OnvifRootName(*info);
        std::unique_ptr<NLX_SoapType> object = info->create();
        auto unwritable = UnwritableDefaults().find(info->className);
        // Has to come before the write, which logs an error for these types.
        if (unwritable != UnwritableDefaults().end())
            log.ExpectErrors();
        std::string first;
        NLX_Status status = WriteOnvif(*object, root, first);
        if (unwritable != UnwritableDefaults().end()) {
            EXPECT_EQ(status, unwritable->second.status);
            // The allowance for errors is meant for the failed write alone. The entries are
            // cleared and the strict mode is back before the repaired object is written, so an
            // error there counts again.
            log.Clear();
            log.Strict();
            unwritable->second.fix(*object);
            // The failed write may have left unfinished text in first; the repeated write has to
            // replace it, because first is parsed next.
            status = WriteOnvif(*object, root, first);
        }
        ASSERT_EQ(status, 0);
        // Each read gets a new object, so nothing can survive from the one before and hide a value
        // the text lacks.
        std::unique_ptr<NLX_SoapType> again = info->create();
        ASSERT_EQ(ReadOnvif(*again, first, root), 0) << first;
        std::string second;
        ASSERT_EQ(WriteOnvif(*again, root, second), 0);
        // A false boolean attribute reads as absent and clears its flag, so the second text lacks
        // it. Everything else has to be identical.
        EXPECT_EQ(second, WithoutFalseBooleans(*info, first));
        std::unique_ptr<NLX_SoapType> third = info->create();
        ASSERT_EQ(ReadOnvif(*third, second, root), 0);
        std::string last;
        ASSERT_EQ(WriteOnvif(*third, root, last), 0);
        // From the second text on nothing is left to drop, so the expectation is equality without
        // the filter.
        EXPECT_EQ(last, second);
    }
}

// The first element name of a type, or a name no type has.
std::string FirstElementName(const NLX_OnvifTypeInfo& info) {
    // Members are in table order with elements first, so an attribute in first place means the
    // type has no elements and the loop finds nothing.
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute)
            return nlx_test::Narrow(m.name);
    }
    return "Vendor";
}

// Gives each type three children it does not take and checks that the read variant alone decides
// the outcome: a closed type fails, the others skip the child and succeed.
TEST(OnvifRegistry, UnknownChildrenFollowTheReadVariant) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    // Follows the element name and closes the start tag. It declares prefixes only and no default
    // namespace.
    const std::string open =
        " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:v=\"urn:vendor\">";
    for (const NLX_OnvifTypeInfo* info : Types()) {
        SCOPED_TRACE(nlx_test::Narrow(info->className));
        const std::wstring root = OnvifRootName(*info);
        const std::string name = "tt:" + nlx_test::Narrow(root);
        // Using a name the type does know makes the namespace the only difference, so a reader
        // that matched on the local name alone would be found out.
        const std::string known = FirstElementName(*info);
        // a vendor element holding one of its own name, and a known local
        // name in a foreign namespace, each before and after a comment
        for (const std::string& child : std::vector<std::string>{
                 "<v:Vendor a=\"1\"><v:Vendor>x</v:Vendor><!--c--></v:Vendor>",
                 "<!--c--><v:" + known + ">1</v:" + known + ">", "<" + known + "/>"}) {
            std::unique_ptr<NLX_SoapType> object = info->create();
            std::string xml = "<" + name + open + child + "</" + name + ">";
            // The log is shared by all rounds, so it is emptied before each read; otherwise the
            // count of one abort entry below would include earlier failures.
            log.Clear();
            NLX_Status status = ReadOnvif(*object, xml, root);
            if (info->read == NLX_ONVIF_READ_CLOSED) {
                EXPECT_EQ(status, NLX_STATUS_FILE_INVALID_FORMAT) << xml;
                // Exactly one entry is expected: the failure is logged once, and not again by each
                // level it passes through.
                EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 1u) << xml;
            } else {
                // Applies to every variant other than closed, the opaque one included. Skipping
                // has to be silent as well, so no abort entry may appear.
                EXPECT_EQ(status, 0) << xml;
                EXPECT_TRUE(log.EntriesOfType(NLX_LOG_ABORT).empty()) << xml;
            }
        }
    }
}

}  // namespace
