/*
 * Gathers the display program's settings under one serializer over a profile and hands out a
 * shared instance.
 */
#include "display/config/SettingsMorikel.h"

#include <initializer_list>

#include "core/SettingsProfile.h"

NLX_SettingsMorikel& NLX_SettingsMorikel::Instance() {
    static NLX_SettingsMorikel settings(NLX_SettingsProfile::Current());
    return settings;
}

NLX_SettingsMorikel::NLX_SettingsMorikel(NLX_SettingsProfile* profile)
    : NLX_ProgramSettings(0), m_serializer(L"Settings", profile) {
    // Done in the body because m_serializer is not yet built when the base constructor runs.
    SetSerializer(&m_serializer);
    for (NLX_Setting* setting :
         std::initializer_list<NLX_Setting*>{&configWndRect, &rtspConnectTimeout, &quendrelProtocol,
                                             &quendrelTransport, &quendrelPort, &logFlags})
        Register(setting);
}
