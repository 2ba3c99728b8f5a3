/*
 * Paints small command pictures with plain painter calls, each shifted to its cell by a multiple
 * of the cell size. The pen and brush are not restored, so the caller's painter comes back
 * changed.
 */
#include "platform/ui/CommandImages.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>

#include "platform/ui/ToolBar.h"

namespace ui {

void DrawFileCommandImages(QPainter& painter) {
    constexpr int size = ToolBar::kImageSize;
    painter.setPen(Qt::black);
    // New: a sheet with a folded corner
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygon({QPoint(4, 2), QPoint(12, 2), QPoint(16, 6), QPoint(16, 18), QPoint(4, 18)}));
    // Open: a folder
    painter.setBrush(QColor(230, 190, 80));
    painter.drawRect(size + 2, 6, 16, 11);
    painter.drawRect(size + 2, 4, 6, 2);
    // Save: a disk with its label
    painter.setBrush(QColor(60, 80, 160));
    painter.drawRect(2 * size + 3, 3, 14, 14);
    painter.setBrush(Qt::white);
    // The label is centred on the disk: within the cell the body spans 3 to 17 and the label 6 to
    // 14, both around 10.
    painter.drawRect(2 * size + 6, 3, 8, 5);
}

void DrawAboutImage(QPainter& painter, int cell) {
    const int left = cell * ToolBar::kImageSize + 2;
    painter.setPen(Qt::black);
    painter.setBrush(QColor(40, 120, 200));
    painter.drawEllipse(left, 2, 16, 16);
    // Text is drawn with the pen, so it turns white only after the circle has its black outline.
    painter.setPen(Qt::white);
    painter.drawText(QRect(left, 2, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace ui
