// The name tables of the ONVIF types and messages as they register with the
// SOAP layer: the body tables and the message tables of each service, and
// every table of the list at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "onvif-messages/OnvifSoapBody.h"
#include "soap/NameTableCheck.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::TableRows;

// The SOAP layer's list once the messages have registered.
std::vector<NLX_SoapNameTable> Tables() {
    // Repeated calls in one process must leave the list as it is: AllTablesTogether calls this
    // twice and still expects an exact number of tables.
    NLX_RegisterOnvifMessages();
    return NLX_SoapNameTables();
}

TEST(OnvifNameTables, EachIdEnumeratorNamesItsRow) {
    // One entry per table: its class name, the table and the id enumerators with their names. The
    // three data files give the message tables of each service through the same included file,
    // which has to undefine NLX_ONVIF_DATA for the next definition to be valid. The macro below
    // adds the body tables; its lambda is called on the spot and gives each entry a scope of its
    // own for the alias ids, so that the same macro can serve all three id namespaces.
    const nlx_test::TableIds tables[] = {
#define NLX_ONVIF_DATA "onvif-messages/DeviceMessages.inc"
#include "onvif-types/OnvifTableIds.inc"
#define NLX_ONVIF_DATA "onvif-messages/MediaMessages.inc"
#include "onvif-types/OnvifTableIds.inc"
#define NLX_ONVIF_DATA "onvif-messages/PtzMessages.inc"
#include "onvif-types/OnvifTableIds.inc"
#define NLX_ONVIF_BODY_NAMED_ID(id, name) {L"" #name, ids::name},
#define NLX_ONVIF_BODY_IDS(suffix, SLOTS)                                       \
    {L"NLX_Token" #suffix, NLX_Token##suffix::Table(), [] {                     \
         namespace ids = NLX_Token##suffix##Id;                                 \
         return std::vector<nlx_test::NamedId>{SLOTS(NLX_ONVIF_BODY_NAMED_ID)}; \
     }()}
        NLX_ONVIF_BODY_IDS(OnvifDeviceMsg, NLX_ONVIF_DEVICE_BODY),
        NLX_ONVIF_BODY_IDS(OnvifMediaMsg, NLX_ONVIF_MEDIA_BODY),
        NLX_ONVIF_BODY_IDS(OnvifPTZMsg, NLX_ONVIF_PTZ_BODY),
#undef NLX_ONVIF_BODY_IDS
#undef NLX_ONVIF_BODY_NAMED_ID
    };
    nlx_test::ExpectIdsNameTheirRows(tables);
    // The 393 message tables (192 device, 163 media and 38 PTZ) and the 3 body tables.
    EXPECT_EQ(std::size(tables), 396u);
    // Two rows for each operation: 90 device, 79 media and 19 PTZ operations give 180, 158 and 38.
    EXPECT_EQ(TableRows(NLX_TokenOnvifDeviceMsg::Table()), 180u);
    EXPECT_EQ(TableRows(NLX_TokenOnvifMediaMsg::Table()), 158u);
    EXPECT_EQ(TableRows(NLX_TokenOnvifPTZMsg::Table()), 38u);
    // Ids start at 0, so the last of 180 rows has the id 179. An operation put in or taken out
    // anywhere before it moves this number.
    EXPECT_EQ(NLX_TokenOnvifDeviceMsgId::DeleteGeoLocationResponse, 179);
    // every one of them is in the list
    std::set<const NLX_TokenEntry*> listed;
    // Collected by address: the registered list must hold the very arrays the ids were checked
    // against, not tables with the same content.
    for (const NLX_SoapNameTable& t : Tables()) listed.insert(t.table);
    for (const nlx_test::TableIds& t : tables)
        EXPECT_TRUE(listed.count(t.table)) << nlx_test::Narrow(t.className);
}

TEST(OnvifNameTables, BodyTablesPairRequestsWithResponses) {
    nlx_test::LogCapture log;
    using nlx_test::IdOfRoot;
    // The end of an empty element with the device namespace as its default; each use puts only the
    // element's name in front.
    const std::string device = " xmlns=\"http://www.onvif.org/ver10/device/wsdl\"/>";
    // The position of an operation gives its ids: GetServices is number 0, so its request is 0 and
    // its response 1. DeleteGeoLocation is number 89, which gives 178 and 179.
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifDeviceMsg>("<GetServices" + device), 0);
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifDeviceMsg>("<GetServicesResponse" + device), 1);
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifDeviceMsg>("<DeleteGeoLocationResponse" + device), 179);
    // GetStreamUri is number 66 of the media operations counted from 0, hence 132. The prefix m
    // shows that the lookup goes by the namespace bound to the prefix, just as it does for the
    // default namespace used above.
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifMediaMsg>(
                  "<m:GetStreamUri xmlns:m=\"http://www.onvif.org/ver10/media/wsdl\"/>"),
              132);
    // ContinuousMove is number 14 counted from 0, hence 28. The same name in another namespace
    // gives -1 below, so the name alone is not enough for a match.
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifPTZMsg>(
                  "<ContinuousMove xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"/>"),
              28);
    // the published PTZ namespace is not the one of the tables
    EXPECT_EQ(IdOfRoot<NLX_TokenOnvifPTZMsg>(
                  "<ContinuousMove xmlns=\"http://www.onvif.org/ver20/ptz/wsdl\"/>"),
              -1);
}

// Requests at 2k with their responses at 2k+1, every entry in its service's
// namespace.
TEST(OnvifNameTables, BodyTablesAlternateRequestsAndResponsesInTheirNamespace) {
    // The tables with the namespace expected of their rows. A row of a body table names a whole
    // operation element, so unlike the message tables these have no exception for the schema
    // namespace.
    const std::pair<const NLX_TokenEntry*, const wchar_t*> bodies[] = {
        {NLX_TokenOnvifDeviceMsg::Table(), NLX_NAMESPACE_ONVIF_DEVICE},
        {NLX_TokenOnvifMediaMsg::Table(), NLX_NAMESPACE_ONVIF_MEDIA},
        {NLX_TokenOnvifPTZMsg::Table(), NLX_NAMESPACE_ONVIF_PTZ},
    };
    for (const auto& [table, ns] : bodies) {
        // A row with a null name ends the table; the number of rows is checked in other tests, so
        // an empty table would pass here.
        for (size_t i = 0; table[i].name != nullptr; ++i) {
            EXPECT_STREQ(table[i].ns, ns) << table[i].name;
            // Only odd rows look back, so row 0 is never compared with a row before it.
            if (i % 2 == 1) {
                EXPECT_EQ(std::wstring(table[i].name),
                          std::wstring(table[i - 1].name) + L"Response");
            }
        }
    }
}

// The PTZ body table and the 38 PTZ element tables, row for row in the
// system's ver10 dialect (PtzMessages.inc).
TEST(OnvifNameTables, PtzTablesAreTheSystemsDialect) {
    // An operation with the child elements of its request and its response, in the order of their
    // table rows. An empty list means that the table has no rows, not that it may be missing.
    struct Operation {
        const wchar_t* name;
        std::vector<const wchar_t*> request;
        std::vector<const wchar_t*> response;
    };
    // The order matters: entry k stands for rows 2k and 2k + 1 of the body table. SetPreset is
    // entry 2, so its request is row 4 and its response row 5. The same token can appear on both
    // sides, as PresetToken does there, because request and response have separate tables.
    const Operation operations[] = {
        {L"GetConfigurations", {}, {L"PTZConfigurations"}},
        {L"GetPresets", {L"ProfileToken"}, {L"PTZPreset"}},
        {L"SetPreset", {L"ProfileToken", L"PresetName", L"PresetToken"}, {L"PresetToken"}},
        {L"GetPreset", {L"ProfileToken", L"PresetName", L"PresetToken"}, {L"Preset"}},
        {L"RemovePreset", {L"ProfileToken", L"PresetName", L"PresetToken"}, {}},
        {L"GotoPreset", {L"ProfileToken", L"PresetName", L"PresetToken", L"Speed"}, {}},
        {L"GetStatus", {L"ProfileToken"}, {L"PTZStatus"}},
        {L"GetConfiguration", {L"ConfigurationToken", L"ConfigurationName"}, {L"PTZConfiguration"}},
        {L"GetNodes", {}, {L"PTZNode"}},
        {L"GetNode", {L"NodeToken", L"NodeName"}, {L"PTZNode"}},
        {L"SetConfiguration", {L"PTZConfiguration", L"ForcePersistence"}, {}},
        {L"GetConfigurationOptions", {L"ConfigurationToken"}, {L"PTZConfigurationOptions"}},
        {L"GotoHomePosition", {L"ProfileToken", L"Speed"}, {}},
        {L"SetHomePosition", {L"ProfileToken"}, {}},
        {L"ContinuousMove", {L"ProfileToken", L"Velocity", L"Timeout"}, {}},
        {L"RelativeMove", {L"ProfileToken", L"Translation", L"Speed"}, {}},
        {L"SendAuxiliaryCommand", {L"ProfileToken", L"AuxiliaryData"}, {L"AuxiliaryResponse"}},
        {L"AbsoluteMove", {L"ProfileToken", L"Destination", L"Speed"}, {}},
        {L"Stop", {L"ProfileToken", L"PanTilt", L"Zoom"}, {}},
    };
    // Keyed by the text of the class name, so that the table of an element can be found by putting
    // its name together below.
    std::map<std::wstring, const NLX_TokenEntry*> tables;
    for (const NLX_SoapNameTable& t : Tables()) tables[t.className] = t.table;
    const NLX_TokenEntry* body = NLX_TokenOnvifPTZMsg::Table();
    // Fatal, as the loop indexes the body table by the number of operations listed here: 19 of
    // them need 38 rows.
    ASSERT_EQ(TableRows(body), 2 * std::size(operations));
    for (size_t k = 0; k < std::size(operations); ++k) {
        const Operation& op = operations[k];
        const std::wstring names[] = {op.name, std::wstring(op.name) + L"Response"};
        const std::vector<const wchar_t*>* children[] = {&op.request, &op.response};
        // Half 0 is the request and half 1 the response. For ContinuousMove, k is 14, so half 1
        // looks at row 29 and at the table named NLX_TokenOnvifPTZMsgContinuousMoveResponse.
        for (size_t half = 0; half < 2; ++half) {
            SCOPED_TRACE(nlx_test::Narrow(names[half]));
            EXPECT_EQ(body[2 * k + half].name, names[half]);
            // The index operator adds a null pointer for a name that is not in the map. The
            // assertion after it turns a table that did not register into a failure before its
            // rows are counted.
            const NLX_TokenEntry* table = tables[L"NLX_TokenOnvifPTZMsg" + names[half]];
            ASSERT_NE(table, nullptr);
            // Equal sizes are asserted before the loop because it uses the same index for the
            // table and the list of expected names. For an empty list this is the whole check.
            ASSERT_EQ(TableRows(table), children[half]->size());
            for (size_t i = 0; i < TableRows(table); ++i) {
                EXPECT_STREQ(table[i].name, (*children[half])[i]);
                EXPECT_STREQ(table[i].ns, NLX_NAMESPACE_ONVIF_PTZ);
            }
        }
    }
}

// A service's body table lists its operations in order, each request before
// its response, and the service's message tables (named after the body
// table) are those of the operations and of the helper types, 'count' in
// all; 'check' looks at each message table.
void ExpectServiceTables(
    const std::wstring& prefix, const NLX_TokenEntry* body,
    std::span<const wchar_t* const> operations, std::initializer_list<const wchar_t*> helpers,
    size_t count, const std::function<void(const std::wstring&, const NLX_TokenEntry*)>& check) {
    // Makes the indexing of the body table below valid. A failed assertion leaves only this helper
    // function, not the test that called it.
    ASSERT_EQ(TableRows(body), 2 * operations.size());
    // The expected names are built from the operations and the helpers and not from the body
    // table, so a mistake in the table cannot confirm itself.
    std::set<std::wstring> expected;
    for (size_t k = 0; k < operations.size(); ++k) {
        // Operation k is at row 2k and its response at the row after it, so an operation in the
        // wrong place fails here even when the set of names is complete.
        EXPECT_STREQ(body[2 * k].name, operations[k]);
        EXPECT_EQ(body[2 * k + 1].name, std::wstring(operations[k]) + L"Response");
        expected.insert(prefix + operations[k]);
        expected.insert(prefix + operations[k] + L"Response");
    }
    for (const wchar_t* helper : helpers) expected.insert(prefix + helper);
    // The set drops duplicates, so this also checks the lists given by the caller: an operation
    // named twice would leave fewer than the 2 * 90 + 12 = 192 names of the device service or the
    // 2 * 79 + 5 = 163 of the media service.
    ASSERT_EQ(expected.size(), count);
    std::set<std::wstring> found;
    for (const NLX_SoapNameTable& t : Tables()) {
        const std::wstring name = t.className;
        // The body table's name is the prefix itself, so it is passed over by name; what remains
        // with this prefix are the message tables of the service.
        if (!name.starts_with(prefix) || name == prefix)
            continue;
        found.insert(name);
        // The check also runs for a table that is not expected; the comparison after the loop then
        // reports its name.
        check(name, t.table);
    }
    // Equal sets mean that no table is missing and that none is registered beyond the operations
    // and helpers.
    EXPECT_EQ(found, expected);
}

// The device body table lists the 90 device operations in the order of the
// ONVIF device service, and the 192 device message tables are the 180
// elements and the 12 nested types, in the device namespace but for the
// storage configuration's token.
TEST(OnvifNameTables, DeviceTablesListEveryOperationInOrder) {
    // The position in this list is compared with the body table, so names may not be sorted or
    // grouped. GetServices at 0 stands for rows 0 and 1, and DeleteGeoLocation at 89 for rows 178
    // and 179.
    const wchar_t* const operations[] = {L"GetServices",
                                         L"GetServiceCapabilities",
                                         L"GetDeviceInformation",
                                         L"SetSystemDateAndTime",
                                         L"GetSystemDateAndTime",
                                         L"SetSystemFactoryDefault",
                                         L"UpgradeSystemFirmware",
                                         L"SystemReboot",
                                         L"RestoreSystem",
                                         L"GetSystemBackup",
                                         L"GetSystemLog",
                                         L"GetSystemSupportInformation",
                                         L"GetScopes",
                                         L"SetScopes",
                                         L"AddScopes",
                                         L"RemoveScopes",
                                         L"GetDiscoveryMode",
                                         L"SetDiscoveryMode",
                                         L"GetRemoteDiscoveryMode",
                                         L"SetRemoteDiscoveryMode",
                                         L"GetDPAddresses",
                                         L"GetEndpointReference",
                                         L"GetRemoteUser",
                                         L"SetRemoteUser",
                                         L"GetUsers",
                                         L"CreateUsers",
                                         L"DeleteUsers",
                                         L"SetUser",
                                         L"GetWsdlUrl",
                                         L"GetCapabilities",
                                         L"SetDPAddresses",
                                         L"GetHostname",
                                         L"SetHostname",
                                         L"SetHostnameFromDHCP",
                                         L"GetDNS",
                                         L"SetDNS",
                                         L"GetNTP",
                                         L"SetNTP",
                                         L"GetDynamicDNS",
                                         L"SetDynamicDNS",
                                         L"GetNetworkInterfaces",
                                         L"SetNetworkInterfaces",
                                         L"GetNetworkProtocols",
                                         L"SetNetworkProtocols",
                                         L"GetNetworkDefaultGateway",
                                         L"SetNetworkDefaultGateway",
                                         L"GetZeroConfiguration",
                                         L"SetZeroConfiguration",
                                         L"GetIPAddressFilter",
                                         L"SetIPAddressFilter",
                                         L"AddIPAddressFilter",
                                         L"RemoveIPAddressFilter",
                                         L"GetAccessPolicy",
                                         L"SetAccessPolicy",
                                         L"CreateCertificate",
                                         L"GetCertificates",
                                         L"GetCertificatesStatus",
                                         L"SetCertificatesStatus",
                                         L"DeleteCertificates",
                                         L"GetPkcs10Request",
                                         L"LoadCertificates",
                                         L"GetClientCertificateMode",
                                         L"SetClientCertificateMode",
                                         L"GetRelayOutputs",
                                         L"SetRelayOutputSettings",
                                         L"SetRelayOutputState",
                                         L"SendAuxiliaryCommand",
                                         L"GetCACertificates",
                                         L"LoadCertificateWithPrivateKey",
                                         L"GetCertificateInformation",
                                         L"LoadCACertificates",
                                         L"CreateDot1XConfiguration",
                                         L"SetDot1XConfiguration",
                                         L"GetDot1XConfiguration",
                                         L"GetDot1XConfigurations",
                                         L"DeleteDot1XConfiguration",
                                         L"GetDot11Capabilities",
                                         L"GetDot11Status",
                                         L"ScanAvailableDot11Networks",
                                         L"GetSystemUris",
                                         L"StartFirmwareUpgrade",
                                         L"StartSystemRestore",
                                         L"GetStorageConfigurations",
                                         L"CreateStorageConfiguration",
                                         L"GetStorageConfiguration",
                                         L"SetStorageConfiguration",
                                         L"DeleteStorageConfiguration",
                                         L"GetGeoLocation",
                                         L"SetGeoLocation",
                                         L"DeleteGeoLocation"};
    // The 90 operations give 180 names, and the 12 helpers named here make up the 192. A new
    // nested type has to be added to the helpers and to the count together.
    ExpectServiceTables(
        L"NLX_TokenOnvifDeviceMsg", NLX_TokenOnvifDeviceMsg::Table(), operations,
        {L"DeviceServiceCapabilities", L"GetSystemUrisResponseExtension", L"MiscCapabilities",
         L"NetworkCapabilities", L"SecurityCapabilities", L"Service", L"StorageConfiguration",
         L"StorageConfigurationData", L"StorageConfigurationDataExtension", L"SystemCapabilities",
         L"UserCredential", L"UserCredentialExtension"},
        192, [](const std::wstring& name, const NLX_TokenEntry* table) {
            for (size_t i = 0; i < TableRows(table); ++i) {
                // True for one row only: the token of the storage configuration. Both the table
                // and the row are tested, because a row called token in any other device table
                // still has to be in the device namespace.
                const bool entity = name == L"NLX_TokenOnvifDeviceMsgStorageConfiguration" &&
                                    table[i].name == std::wstring_view(L"token");
                EXPECT_STREQ(table[i].ns,
                             entity ? NLX_NAMESPACE_ONVIF_SCHEMA : NLX_NAMESPACE_ONVIF_DEVICE)
                    << nlx_test::Narrow(name);
                // Ids must equal row numbers in the message tables as well, since the descriptors'
                // member ids are used as row indexes.
                EXPECT_EQ(table[i].id, static_cast<int32_t>(i));
            }
        });
}

// The media body table lists the 79 media operations in the order of the
// ONVIF media service, and the 163 media message tables are the 158 elements
// and the 5 nested types, all in the media namespace.
TEST(OnvifNameTables, MediaTablesListEveryOperationInOrder) {
    // As with the device service, the order is that of the body table. GetServiceCapabilities at 0
    // stands for rows 0 and 1, GetStreamUri at 66 for rows 132 and 133, and DeleteOSD at 78 for
    // the last two, 156 and 157.
    const wchar_t* const operations[] = {
        L"GetServiceCapabilities",
        L"GetVideoSources",
        L"GetAudioSources",
        L"GetAudioOutputs",
        L"CreateProfile",
        L"GetProfile",
        L"GetProfiles",
        L"AddVideoEncoderConfiguration",
        L"AddVideoSourceConfiguration",
        L"AddAudioEncoderConfiguration",
        L"AddAudioSourceConfiguration",
        L"AddPTZConfiguration",
        L"AddVideoAnalyticsConfiguration",
        L"AddMetadataConfiguration",
        L"AddAudioOutputConfiguration",
        L"AddAudioDecoderConfiguration",
        L"RemoveVideoEncoderConfiguration",
        L"RemoveVideoSourceConfiguration",
        L"RemoveAudioEncoderConfiguration",
        L"RemoveAudioSourceConfiguration",
        L"RemovePTZConfiguration",
        L"RemoveVideoAnalyticsConfiguration",
        L"RemoveMetadataConfiguration",
        L"RemoveAudioOutputConfiguration",
        L"RemoveAudioDecoderConfiguration",
        L"DeleteProfile",
        L"GetVideoSourceConfigurations",
        L"GetVideoEncoderConfigurations",
        L"GetAudioSourceConfigurations",
        L"GetAudioEncoderConfigurations",
        L"GetVideoAnalyticsConfigurations",
        L"GetMetadataConfigurations",
        L"GetAudioOutputConfigurations",
        L"GetAudioDecoderConfigurations",
        L"GetVideoSourceConfiguration",
        L"GetVideoEncoderConfiguration",
        L"GetAudioSourceConfiguration",
        L"GetAudioEncoderConfiguration",
        L"GetVideoAnalyticsConfiguration",
        L"GetMetadataConfiguration",
        L"GetAudioOutputConfiguration",
        L"GetAudioDecoderConfiguration",
        L"GetCompatibleVideoEncoderConfigurations",
        L"GetCompatibleVideoSourceConfigurations",
        L"GetCompatibleAudioEncoderConfigurations",
        L"GetCompatibleAudioSourceConfigurations",
        L"GetCompatibleVideoAnalyticsConfigurations",
        L"GetCompatibleMetadataConfigurations",
        L"GetCompatibleAudioOutputConfigurations",
        L"GetCompatibleAudioDecoderConfigurations",
        L"SetVideoSourceConfiguration",
        L"SetVideoEncoderConfiguration",
        L"SetAudioSourceConfiguration",
        L"SetAudioEncoderConfiguration",
        L"SetVideoAnalyticsConfiguration",
        L"SetMetadataConfiguration",
        L"SetAudioOutputConfiguration",
        L"SetAudioDecoderConfiguration",
        L"GetVideoSourceConfigurationOptions",
        L"GetVideoEncoderConfigurationOptions",
        L"GetAudioSourceConfigurationOptions",
        L"GetAudioEncoderConfigurationOptions",
        L"GetMetadataConfigurationOptions",
        L"GetAudioOutputConfigurationOptions",
        L"GetAudioDecoderConfigurationOptions",
        L"GetGuaranteedNumberOfVideoEncoderInstances",
        L"GetStreamUri",
        L"StartMulticastStreaming",
        L"StopMulticastStreaming",
        L"SetSynchronizationPoint",
        L"GetSnapshotUri",
        L"GetVideoSourceModes",
        L"SetVideoSourceMode",
        L"GetOSDs",
        L"GetOSD",
        L"GetOSDOptions",
        L"SetOSD",
        L"CreateOSD",
        L"DeleteOSD",
    };
    // The 79 operations give 158 names and the 5 helpers make 163. The callback looks only at
    // namespaces; names and order of the operations are checked by the function itself.
    ExpectServiceTables(L"NLX_TokenOnvifMediaMsg", NLX_TokenOnvifMediaMsg::Table(), operations,
                        {L"Capabilities", L"ProfileCapabilities", L"StreamingCapabilities",
                         L"VideoSourceMode", L"VideoSourceModeExtension"},
                        163, [](const std::wstring& name, const NLX_TokenEntry* table) {
                            // There is no exception here: a row in the schema namespace fails in
                            // any media table, even if it is called token.
                            for (size_t i = 0; i < TableRows(table); ++i)
                                EXPECT_STREQ(table[i].ns, NLX_NAMESPACE_ONVIF_MEDIA)
                                    << nlx_test::Narrow(name);
                        });
}

// Every table of the SOAP layer and of ONVIF at once: the number of tables
// and entries, the entries of each namespace and the size of each family.
// The SOAP layer keeps three tables of its own beside these (the fault code
// values, the discovery header and the username token it reads), and the
// XOP include's table is the XML token's.
TEST(OnvifNameTables, AllTablesTogether) {
    // This runs on the full list, including the SOAP layer's own three tables that are left out of
    // the counts further down.
    nlx_test::ExpectWellFormedTables(Tables());
    size_t empty = 0;
    size_t entries = 0;
    size_t largest = 0;
    std::map<std::wstring, size_t> perNamespace;
    std::map<std::wstring, size_t> families;
    // These are taken out by exact name before the prefixes are tried. NLX_TokenOnvifDeviceMsg
    // starts with the device prefix as well and would otherwise raise the device family from 192
    // to 193.
    const std::set<std::wstring> bodies = {L"NLX_TokenOnvifDeviceMsg", L"NLX_TokenOnvifMediaMsg",
                                           L"NLX_TokenOnvifPTZMsg",
                                           L"NLX_TokenNotificationConsumerBinding"};
    // These three are registered but not counted. Without the exclusion the number of tables, the
    // entries and the sums by namespace would all be higher than the figures expected below.
    const std::set<std::wstring> own = {L"NLX_TokenSoapFaultCodeValue",
                                        L"NLX_TokenWsDiscoveryHeader",
                                        L"NLX_TokenOasisSecurityUsernameToken"};
    std::vector<NLX_SoapNameTable> tables;
    for (const NLX_SoapNameTable& t : Tables())
        if (!own.count(t.className))
            tables.push_back(t);
    // Added by hand so that it takes part in the counts. The token object is a temporary that is
    // gone after this statement, so the table it returns has to outlive it.
    tables.push_back({L"NLX_TokenXmlBinaryInclude", NLX_TokenXmlBinaryInclude().GetNameTable()});
    for (const NLX_SoapNameTable& t : tables) {
        const size_t n = TableRows(t.table);
        // The comparison adds 1 for a table without rows. Such tables are normal: an element
        // without children has one, as the GetNodes request or the Stop response of the PTZ
        // service.
        empty += n == 0;
        entries += n;
        largest = std::max(largest, n);
        // Counts rows and not tables, since a table can mix namespaces, as the storage
        // configuration does with its token. The keys are strings, so equal namespaces fall
        // together even if their pointers differ.
        for (size_t i = 0; i < n; ++i) ++perNamespace[t.table[i].ns];
        const std::wstring name = t.className;
        // The order of the tests matters. Body tables go first, then the three service prefixes,
        // and the general NLX_TokenOnvif comes last because the service names start with it too. A
        // table that matches none of them, such as those of the SOAP layer, is in no family but
        // still counts in the totals.
        if (bodies.count(name))
            ++families[L"body"];
        else if (name.starts_with(L"NLX_TokenOnvifDeviceMsg"))
            ++families[L"device"];
        else if (name.starts_with(L"NLX_TokenOnvifMediaMsg"))
            ++families[L"media"];
        else if (name.starts_with(L"NLX_TokenOnvifPTZMsg"))
            ++families[L"ptz"];
        else if (name.starts_with(L"NLX_TokenOnvif"))
            ++families[L"schema"];
    }
    // The families add up to 285 + 192 + 163 + 38 + 4 = 682 tables, so 40 of the 722 belong to no
    // family.
    EXPECT_EQ(tables.size(), 722u);
    EXPECT_EQ(empty, 206u);
    // The largest table is the device body table with two rows for each of 90 operations.
    EXPECT_EQ(largest, 180u);
    // The same total as the sum of the rows by namespace below, because each row is counted under
    // exactly one namespace. When a member is added to a message, both this number and that of its
    // namespace have to be raised.
    EXPECT_EQ(entries, 1696u);
    // The PTZ figure can be followed by hand: 38 rows of the body table and 49 children, 39 in the
    // requests and 10 in the responses listed in the PTZ test, make 87.
    const std::map<std::wstring, size_t> expectedNamespaces = {
        {NLX_NAMESPACE_SOAP12, 14},        {NLX_NAMESPACE_XML, 1},
        {NLX_NAMESPACE_XMLMIME, 2},        {NLX_NAMESPACE_XOP, 2},
        {NLX_NAMESPACE_WSA_2004, 21},      {NLX_NAMESPACE_WSA, 3},
        {NLX_NAMESPACE_WSD, 38},           {NLX_NAMESPACE_WSN_BASE, 10},
        {NLX_NAMESPACE_WSSE, 13},          {NLX_NAMESPACE_WSU, 2},
        {NLX_NAMESPACE_ONVIF_SCHEMA, 806}, {NLX_NAMESPACE_ONVIF_DEVICE, 374},
        {NLX_NAMESPACE_ONVIF_MEDIA, 323},  {NLX_NAMESPACE_ONVIF_PTZ, 87}};
    // The maps must match as a whole, so a row in a namespace that is not listed fails here too,
    // even if the total stays the same.
    EXPECT_EQ(perNamespace, expectedNamespaces);
    // The service figures match the other tests: 180 + 12 device, 158 + 5 media and 38 PTZ tables.
    // The 4 bodies are those of the three services and the notification consumer binding.
    const std::map<std::wstring, size_t> expectedFamilies = {
        {L"schema", 285}, {L"device", 192}, {L"media", 163}, {L"ptz", 38}, {L"body", 4}};
    EXPECT_EQ(families, expectedFamilies);
}

}  // namespace
