#pragma once
// The model's files per device in the application-data folder:
// "Devices/<MAC>/" with the backup of the device's whole configuration,
// "LastConfig.kvxcfg", which is written after every configuration change
// that the device takes and whose overlay is restored when the controller
// connects to the device again. A device without a MAC address has none.

#include <string>

#include "core/Status.h"

class NLX_Camera;

inline constexpr const wchar_t* NLX_DEVICE_FOLDER = L"Devices";
inline constexpr const wchar_t* NLX_BACKUP_CONFIG_FILE = L"LastConfig.kvxcfg";

class NLX_LocalDeviceStorage {
  public:
    // The device's folder with the file name appended when given; every
    // missing folder is made, readable by the user alone. 200 without a MAC
    // address.
    NLX_Status GetDeviceFolder(const NLX_Camera& device, std::wstring& path,
                               const wchar_t* fileName) const;
    // Writes the whole configuration over the backup; a backup that cannot
    // be written keeps the previous one and is logged, not failed. 0 without
    // a MAC address.
    NLX_Status SaveBackup(NLX_Camera& device);
    // Reads the backup into the device's properties, whole or only its
    // overlay. 0 when there is no backup or it cannot be opened; 105 when
    // the overlay is asked for and the device or the backup has none.
    NLX_Status LoadBackup(NLX_Camera& device, bool whole);

  private:
    NLX_Status LoadOverlay(NLX_Camera& device, const std::string& document);
};

// The MAC address as the folder names it; empty when it is not set.
std::wstring NLX_DeviceMacText(const NLX_Camera& device);
