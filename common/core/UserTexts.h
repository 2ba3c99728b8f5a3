#pragma once
// Texts shown to the user: status codes, system error codes, and the display
// names of the system's enumerations. The user never sees an enumeration as
// a bare number: a value without a text gives "Unknown <kind>: <value>".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Status.h"

// The message protocols of the system (values 0 .. 22; completed by the
// communications subsystem).
enum NLX_eMessageProtocol : int32_t;

struct NLX_StringResource {
    int32_t id;
    const wchar_t* text;
};

// The string-table text of an id; empty when the id has none. The core's
// table is looked up first, then the program's.
void NLX_LoadStringResource(int32_t id, std::wstring& text);
// The program's table, sorted by id; registered once at start-up, before
// other threads run. The table must outlive every lookup.
void NLX_RegisterStringTable(std::span<const NLX_StringResource> table);
std::span<const NLX_StringResource> NLX_CoreStringTable();
std::span<const NLX_StringResource> NLX_ProgramStringTable();
// Texts of commands and controls read "prompt\ntip": the prompt is the text
// before the first line break (all of it without one), the tip the text
// after the last (empty without one).
std::wstring NLX_StringPrompt(std::wstring_view text);
std::wstring NLX_StringTip(std::wstring_view text);

// "Unknown camera model: 16".
void NLX_UnknownValueText(std::wstring_view kindWord, int32_t value, std::wstring& text);

std::wstring NLX_MessageProtocolText(int32_t protocol);
std::wstring NLX_EthernetTransportText(int32_t transport);
std::wstring NLX_CameraModelText(int32_t model);
// The camera module inside a device.
std::wstring NLX_CameraTypeText(int32_t type);
std::wstring NLX_FileStateText(int32_t state);
std::wstring NLX_DeviceModeText(int32_t mode);
std::wstring NLX_WhiteBalanceText(int32_t mode);
std::wstring NLX_ExposureModeText(int32_t mode);
std::wstring NLX_WdrModeText(int32_t mode);
std::wstring NLX_DefogModeText(int32_t mode);
std::wstring NLX_VideoFormatText(int32_t format);
std::wstring NLX_SlowShutterText(int32_t mode);
std::wstring NLX_EisModeText(int32_t mode);
std::wstring NLX_AccessLevelText(int32_t level);
// Reasons of the IPv4 address, mask and gateway check (0 is valid).
std::wstring NLX_AddressValidationText(int32_t reason);
// Results of the device configuration validator.
std::wstring NLX_ConfigurationErrorText(int32_t error);
std::wstring NLX_ConfigurationWarningText(int32_t warning);

// Kinds of NLX_EnumText.
enum NLX_TextKind : int32_t {
    NLX_TEXT_STATUS = 0,
    NLX_TEXT_ADDRESS_VALIDATION = 1,
    NLX_TEXT_CONFIGURATION_ERROR = 2,
    NLX_TEXT_CONFIGURATION_WARNING = 3,
    NLX_TEXT_MESSAGE_PROTOCOL = 4,
    NLX_TEXT_ETHERNET_TRANSPORT = 5,
    NLX_TEXT_CAMERA_MODEL = 6,
    NLX_TEXT_CAMERA_TYPE = 7,
    NLX_TEXT_FILE_STATE = 8,
    NLX_TEXT_DEVICE_MODE = 9,
    NLX_TEXT_WHITE_BALANCE = 10,
    NLX_TEXT_EXPOSURE_MODE = 11,
    NLX_TEXT_VIDEO_FORMAT = 12,
    NLX_TEXT_EIS_MODE = 14,
    NLX_TEXT_WDR_MODE = 15,
    NLX_TEXT_DEFOG_MODE = 16,
};

// One entry point over the tables above; any other kind gives
// "Unknown string type: 13; value: 5".
std::wstring NLX_EnumText(int32_t kind, int32_t value);

// The text the user sees for a status: its name.
std::wstring NLX_GetStatusText(NLX_Status status);

// A message box "<title>:\n\n<status text>" with an OK button; nothing for
// status 0.
void NLX_ShowStatusError(std::wstring_view title, NLX_Status status);
// The same with the title taken from the string table.
void NLX_ShowStatusErrorId(int32_t titleId, NLX_Status status);

// The system's text for an error number, cut before its first line end;
// "Unknown error code (0000007B)" when the system has none.
void NLX_GetWindowsErrorText(int32_t code, std::wstring& text);
// The text of the calling thread's last error (errno).
void NLX_GetLastErrorText(std::wstring& text);
