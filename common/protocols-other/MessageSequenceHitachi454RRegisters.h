/*
 * Names the registers, the values written to them or compared with them, and short aliases for the
 * read and write message types. Two helpers derive a number: one finds where a preset's block
 * begins, the other turns a zoom factor in percent into a register value. Everything is inline, so
 * several source files can include it without clashing definitions.
 */
#pragma once
// The registers and values the sequences of the Hitachi 454R family share.

#include <algorithm>
#include <cstdint>

#include "protocols-other/MessageHitachi454R.h"

namespace hitachi454r {

// Registers.
inline constexpr uint32_t kBlockType = 0xE1ED;
inline constexpr uint32_t kBlockVersion = 0xE1EE;
inline constexpr uint32_t kOpticalZoom = 0xF714;
inline constexpr uint32_t kWideLimit = 0xF71C;
inline constexpr uint32_t kTeleLimit = 0xF71E;
inline constexpr uint32_t kLensStatus = 0xF751;
inline constexpr uint32_t kCurrentDigital = 0xFC91;
inline constexpr uint32_t kLensDrive = 0xFCBB;
inline constexpr uint32_t kContinuousDigital = 0xFCCB;
inline constexpr uint32_t kMaxDigital = 0xFDF0;
inline constexpr uint32_t kZoomStepClear = 0xFDFC;
inline constexpr uint32_t kLensCommand = 0xF8B0;
inline constexpr uint32_t kLensCommandStatus = 0xF8B2;
inline constexpr uint32_t kPresetBase = 0x1800;
inline constexpr uint32_t kPresetSize = 18;
inline constexpr uint32_t kPresetData = 0x11E1;
inline constexpr uint32_t kBrightnessNow = 0xFD9E;
inline constexpr uint32_t kIrTypeNow = 0x1356;
inline constexpr uint32_t kIrTypeDefault = 0xF8A4;
inline constexpr uint32_t kVideoFormat = 0x1701;

inline constexpr uint32_t kDriveTele = 0x99;
inline constexpr uint32_t kDriveWide = 0x9B;
inline constexpr uint32_t kDriveFocusFar = 0xA9;
inline constexpr uint32_t kDriveFocusNear = 0xAA;
inline constexpr uint32_t kDriveStop = 0xFE;
inline constexpr uint32_t kZoomMoving = 0x20;
// The value MaxDigitalRegister gives for a factor of 1200: 256 - 256 / 12 = 235.
inline constexpr uint32_t kRestoredMaxDigital = 235;
inline constexpr uint32_t kPresetSaved = 2;
inline constexpr uint32_t kPresetNotSaved = 0xFF;
inline constexpr int32_t kPresetCount = 64;

inline constexpr int32_t kRead8 = NLX_MSG_HITACHI_READ8;
inline constexpr int32_t kWrite8 = NLX_MSG_HITACHI_WRITE8;

inline uint32_t PresetBlock(uint32_t preset) {
    // Preset 0 lies at 0x1800 itself, preset 2 at 0x1800 + 36 = 0x1824.
    return kPresetBase + kPresetSize * preset;
}

// 256 - 256 / (factor / 100): the maximum-digital-zoom register of a factor.
inline uint32_t MaxDigitalRegister(uint32_t factor) {
    // Both divisions drop the remainder, so 250 counts as 2 and gives 256 - 128 = 128, the same as
    // 200. The floor of 1 keeps a factor below 100 from dividing by zero.
    return 256 - 256 / std::max<uint32_t>(factor / 100, 1);
}

}  // namespace hitachi454r
