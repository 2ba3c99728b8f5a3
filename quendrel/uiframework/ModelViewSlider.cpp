/*
 * Guards a slider for device values against readings that come too early or during a drag, and
 * paints a variant whose channel shows two colours. A device reading enters through
 * SetValueFromDevice and goes on to ShowValue only when it may move the thumb. The two-colour
 * variant keeps its colours and split as state, which paintEvent turns into pixels at the next
 * repaint.
 */
#include "quendrel/uiframework/ModelViewSlider.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/ui/QtColor.h"
#include "quendrel/uiframework/ModelViewComboBox.h"

namespace {

constexpr int32_t kNotRead = 310;
constexpr int32_t kReadInProgress = 311;
constexpr int32_t kReadDelayed = 313;

}  // namespace

NLX_ModelViewSlider::NLX_ModelViewSlider(ui::Window* owner, int id, bool vertical, QWidget* parent)
    : ui::Slider(owner, id, vertical, parent) {}

void NLX_ModelViewSlider::SetValueFromDevice(int32_t readState, int value) {
    if (readState == kNotRead || readState == kReadInProgress || readState == kReadDelayed)
        return;
    // ShowValue has no such check, so calling it directly moves the thumb even during a drag.
    if (isSliderDown())
        return;
    ShowValue(value);
}

void NLX_ModelViewSlider::ShowValue(int value) {
    SetPos(-1);
    SetRange(0, 255);
    // A page step is a fifth of the range: 255 / 5 = 51.
    setPageStep(51);
    setTickInterval(25);
    SetPos(value);
}

void NLX_ModelViewSlider::wheelEvent(QWheelEvent* event) {
    if (NLX_ShouldSwallowMouseWheel(this, event->globalPosition().toPoint())) {
        // Accepting the event keeps Qt from passing it on to the parent widget.
        event->accept();
        return;
    }
    ui::Slider::wheelEvent(event);
}

NLX_MultiPartSlider::NLX_MultiPartSlider(ui::Window* owner, int id, bool vertical, QWidget* parent)
    : NLX_ModelViewSlider(owner, id, vertical, parent) {}

void NLX_MultiPartSlider::SetColors(uint32_t first, uint32_t second, bool redraw) {
    m_first = first;
    m_second = second;
    if (redraw)
        update();
}

// The position is in slider units, like value(), and not in pixels.
void NLX_MultiPartSlider::SetSplitPosition(int position, bool redraw) {
    m_split = position;
    if (redraw)
        update();
}

void NLX_MultiPartSlider::paintEvent(QPaintEvent* event) {
    int span = maximum() - minimum();
    // An empty range would divide by zero below; a disabled slider shows no colours.
    if (!isEnabled() || span <= 0) {
        NLX_ModelViewSlider::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    QRect channel =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QRect thumb =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

    // The ticks as the style draws them; channel and thumb are ours.
    option.subControls = QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    // With the range 0 to 255 and the split at 128, 12800 / 255 gives 50. A channel 200 pixels
    // wide starting at 10 then changes colour at 110. The 64-bit product cannot overflow.
    int percentage = static_cast<int>(static_cast<int64_t>(m_split - minimum()) * 100 / span);
    if (orientation() == Qt::Horizontal) {
        int boundary = channel.left() + percentage * channel.width() / 100;
        painter.fillRect(QRect(channel.topLeft(), QPoint(boundary - 1, channel.bottom())),
                         ui::ToQColor(m_first));
        painter.fillRect(QRect(QPoint(boundary, channel.top()), channel.bottomRight()),
                         ui::ToQColor(m_second));
    } else {
        int boundary = channel.top() + percentage * channel.height() / 100;
        painter.fillRect(QRect(channel.topLeft(), QPoint(channel.right(), boundary - 1)),
                         ui::ToQColor(m_first));
        painter.fillRect(QRect(QPoint(channel.left(), boundary), channel.bottomRight()),
                         ui::ToQColor(m_second));
    }
    // The thumb takes the colour of the side it stands on; exactly at the split it takes the
    // first.
    QColor inside = ui::ToQColor(m_split < value() ? m_second : m_first);
    QBrush fill(inside);
    qDrawShadePanel(&painter, thumb, palette(), false, 1, &fill);
}
