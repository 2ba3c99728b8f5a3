/*
 * Paints the small round connection lamps in code from a table of colours and marks; a lookup by
 * id finds the row and draws its lamp anew on each call.
 */
#include "quendrel/FrameIcons.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace {

constexpr int kSize = 16;

struct IconArt {
    int32_t id;
    QRgb fill;
    // A mark in the lamp: 0 none, 1 an exclamation mark, 2 three dots.
    int mark;
};

constexpr std::array<IconArt, 4> kIcons{{
    {NLX_ICON_CONNECTED, qRgb(0x20, 0xA0, 0x40), 0},
    {NLX_ICON_READING, qRgb(0xE0, 0xB0, 0x20), 2},
    {NLX_ICON_NOT_CONNECTED, qRgb(0x90, 0x90, 0x90), 0},
    {NLX_ICON_CONNECTED_WITH_ERRORS, qRgb(0xD0, 0x40, 0x20), 1},
}};

// A round lamp with a dark rim and the art's mark.
QPixmap DrawLamp(const IconArt& art) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(QColor(art.fill));
    // The half-pixel inset puts the one-pixel rim on whole pixels: the ellipse runs from 1.5 to
    // 14.5, so the rim reaches from 1 to 15 and leaves one clear pixel all round.
    painter.drawEllipse(QRectF(1.5, 1.5, kSize - 3, kSize - 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (art.mark == 1) {
        painter.drawRect(QRectF(7, 4, 2, 5));
        painter.drawRect(QRectF(7, 10, 2, 2));
    } else if (art.mark == 2) {
        // The dots start at 3.5, 7 and 10.5, so the row spans 3.5 to 12.5 and sits centred in the
        // 16 pixels.
        for (int dot = 0; dot < 3; ++dot) painter.drawEllipse(QRectF(3.5 + dot * 3.5, 7, 2, 2));
    }
    return pixmap;
}

}  // namespace

QIcon NLX_LoadFrameIcon(int32_t id) {
    for (const IconArt& art : kIcons)
        if (art.id == id)
            return QIcon(DrawLamp(art));
    return QIcon();
}
