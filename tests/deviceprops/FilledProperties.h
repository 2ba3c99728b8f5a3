#pragma once
// A root that holds every child group, each with some content of its own, for
// the round-trip tests of the whole configuration.

#include <gtest/gtest.h>

#include <memory>

#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/DevicePropertiesTimeZones.h"

namespace nlx_test {

inline void FillGroups(NLX_DeviceProperties& p) {
    p.SetDeviceName(L"Front <gate> & \"yard\"");
    ASSERT_EQ(p.ResetAnalytics(), 0);

    NLX_DevicePropertiesAccessControl& access = *p.GetAccessControl();
    ASSERT_EQ(access.SetEnabled(true), 0);
    ASSERT_EQ(access.SetAuthRealm("Device S/N 1234"), 0);
    ASSERT_EQ(access.SetAuthDeviceId(L"00-1A-2B-3C-4D-5E"), 0);
    ASSERT_EQ(access.SetExtAuthServer(L"auth.example"), 0);
    NLX_User* user = nullptr;
    ASSERT_EQ(access.GetUsers()->FindOrAddUser(L"operator", user), 0);
    ASSERT_EQ(user->SetRealm("Device S/N 1234"), 0);  // as reading gives it

    NLX_TimeZone berlin;
    ASSERT_EQ(berlin.FromPosix(L"CET-1CEST,M3.5.0,M10.5.0/3", 0), 0);
    berlin.SetDisplayName(L"(UTC+01:00) Europe/Berlin");
    NLX_TimeZoneTable table;
    ASSERT_EQ(table.Append(berlin.Info()), 0);
    NLX_DevicePropertiesTimeZones& zones = *p.GetTimeZones();
    ASSERT_EQ(zones.SetTable(table), 0);
    zones.SetSelectedZone(berlin);
    zones.SetAutoDst(true);

    p.GetMetadata()->AddDefaultItemIfEmpty();
    NLX_DevicePropertiesMetadataConfig& meta = *p.GetMetadata()->GetItems().front();
    ASSERT_EQ(meta.SetTransmitMode(NLX_METADATA_MULTICAST), 0);
    ASSERT_EQ(meta.SetEventFilterExpr(L"tns1:VideoSource/* & x<2"), 0);

    p.GetPtz()->AddDefaultItemIfEmpty();
    ASSERT_EQ(p.GetPtz()->GetItems().front()->SetDefaultPanSpeed(40), 0);

    auto server = std::make_unique<NLX_DevicePropertiesServerConfig>();
    ASSERT_EQ(server->SetType(NLX_SERVER_TYPE_SMTP), 0);
    ASSERT_EQ(server->SetUrl(NLX_Url(L"smtp://mail.example:25")), 0);
    ASSERT_EQ(server->SetUserName(L"mailer"), 0);
    server->AssignDefaultIdAndName(0);
    p.GetServers()->AddItem(std::move(server));

    p.GetAnalytics()->SetEnabled(false);
    p.GetAnalytics()->SetSourceProfileId(L"Profile_0");
}

}  // namespace nlx_test
