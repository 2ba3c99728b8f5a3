#pragma once
// Conversions of the framework's colours (0x00BBGGRR) to QColor.

#include <QColor>
#include <cstdint>

#include "core/Color.h"

namespace ui {

inline QColor ToQColor(const NLX_Color& color) {
    return QColor(static_cast<int>(color.GetRed()), static_cast<int>(color.GetGreen()),
                  static_cast<int>(color.GetBlue()));
}

// A Windows colour value, 0x00BBGGRR.
inline QColor ToQColor(uint32_t bgr) {
    return ToQColor(NLX_Color(bgr));
}

}  // namespace ui
