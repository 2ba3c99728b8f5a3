#pragma once
// The display program's settings, in section "Settings" of its profile.

#include "core/Settings.h"

class NLX_SettingsProfile;

class NLX_SettingsMorikel : public NLX_ProgramSettings {
  public:
    // Built on first use over the profile current then; lives until exit.
    static NLX_SettingsMorikel& Instance();

    // A collection over the given profile (null: none, every read gives the default).
    explicit NLX_SettingsMorikel(NLX_SettingsProfile* profile);

    NLX_SettingRect configWndRect{L"ConfigWndRect", {-1, -1, -1, -1}};
    // Seconds.
    NLX_SettingInt32 rtspConnectTimeout{L"RTSPConnectTimeout", 5};
    // Handed to the controller when a cell opens it.
    NLX_SettingInt32 quendrelProtocol{L"QuendrelProtocol", 4};
    NLX_SettingInt32 quendrelTransport{L"QuendrelTransport", 0};
    NLX_SettingInt32 quendrelPort{L"QuendrelPort", 55000};
    // Log types to record (bit i: type i); 0 keeps the text log off.
    NLX_SettingInt32 logFlags{L"LogFlags", 0};

  private:
    NLX_SettingsSerializer m_serializer;
};
