/*
 * Measures list items for sideways scrolling and paints static text in a chosen colour. The
 * window-text colour doubles as the mark for "no colour of its own": the static text starts with
 * it, returns to it on reset, and then leaves painting to its base class.
 */
#include "quendrel/uiframework/ModelViewControls.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "core/UIServices.h"
#include "platform/ui/QtColor.h"

uint32_t NLX_WindowTextColor() {
    NLX_UIServices* services = NLX_GetUIServices();
    return services ? services->GetThemeColor(NLX_SYSCOLOR_WINDOWTEXT) & 0xFFFFFF : 0;
}

int NLX_ModelViewCheckListBox::UpdateHorizontalExtent() {
    QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(item(i)->text()));
    int extent = widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The view scrolls over the widest item's hint.
    for (int i = 0; i < count(); ++i) {
        // Only the width is replaced; each row keeps its hinted height. With a widest text of 120
        // pixels and a 16-pixel scroll bar, each hint becomes 136 wide.
        QSize hint = sizeHintForIndex(indexFromItem(item(i)));
        item(i)->setSizeHint(QSize(extent, hint.height()));
    }
    return extent;
}

NLX_ColorStatic::NLX_ColorStatic(ui::Window* owner, int id, const QString& text, QWidget* parent)
    : ui::StaticText(owner, id, text, parent), m_color(NLX_WindowTextColor()) {}

void NLX_ColorStatic::SetTextColor(uint32_t color, bool redraw) {
    m_color = color & 0xFFFFFF;
    if (redraw)
        update();
}

void NLX_ColorStatic::ResetTextColor(bool) {
    m_color = NLX_WindowTextColor();
    update();
}

void NLX_ColorStatic::paintEvent(QPaintEvent* event) {
    // Disabled text also goes to the base class, so the chosen colour shows only while the control
    // is enabled.
    if (!isEnabled() || m_color == NLX_WindowTextColor()) {
        ui::StaticText::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QWidget* under = parentWidget() ? parentWidget() : this;
    painter.fillRect(rect(), under->palette().color(under->backgroundRole()));
    painter.setFont(font());
    painter.setPen(ui::ToQColor(m_color));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}
