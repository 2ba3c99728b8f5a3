/*
 * Paints the button and turns mouse, keyboard and focus events into press and release notices. The
 * event handlers go through Press, Release and Leave, which share m_pressed: a press that has
 * already ended sends nothing more, so a leave followed by the mouse release notifies once at
 * most. SetPicture prepares the normal and the grey image in advance, and painting only picks one
 * of them.
 */
#include "quendrel/uiframework/ZoomButton.h"

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "platform/ui/QtColor.h"
#include "platform/ui/ToolBar.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"

namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;

}  // namespace

QImage NLX_GreyImage(const QImage& bitmap) {
    QImage grey = bitmap.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // The alpha byte is forced to opaque so that only the colour is compared. Magenta
            // stays as it is for the masking that follows.
            if ((line[x] | 0xFF000000) == kMagenta)
                continue;
            // Pure red gives 0.299 * 255 = 76.245, cut to 76, so the pixel becomes (76, 76, 76).
            int g = static_cast<int>(0.299 * qRed(line[x]) + 0.587 * qGreen(line[x]) +
                                     0.114 * qBlue(line[x]));
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

NLX_ZoomButton::NLX_ZoomButton(ui::Window* owner, int id, QWidget* parent)
    : ui::StaticText(owner, id, QString(), parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void NLX_ZoomButton::SetImage(int32_t bitmapId, bool momentary) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage bitmap;
    // If the lookup or the decoding fails, the bitmap stays null and SetPicture clears both
    // images.
    if (NLX_FindResourceBitmap(bitmapId, bytes, count))
        bitmap.loadFromData(bytes, static_cast<int>(count), "BMP");
    SetPicture(bitmap, momentary);
}

void NLX_ZoomButton::SetPicture(const QImage& bitmap, bool momentary) {
    m_momentary = momentary;
    m_normal = bitmap.isNull() ? QImage() : ui::MaskMagenta(bitmap);
    // Greying comes before masking: it works on an RGB32 copy, which has no transparency to keep,
    // and leaves magenta for the mask to find.
    m_grey = bitmap.isNull() ? QImage() : ui::MaskMagenta(NLX_GreyImage(bitmap));
    update();
}

void NLX_ZoomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::ToQColor(NLX_GetUiTheme().controlBackground));
    qDrawShadePanel(&painter, rect(), palette(), m_pressed, 1);
    const QImage& image = isEnabled() ? m_normal : m_grey;
    if (!image.isNull()) {
        // A pressed image moves one pixel right: a 32 pixel image in a 40 pixel button is drawn at
        // 4, or at 5 while pressed.
        int x = (width() - image.width()) / 2 + (m_pressed ? 1 : 0);
        int y = (height() - image.height()) / 2;
        painter.drawImage(x, y, image);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void NLX_ZoomButton::Press() {
    if (m_pressed)
        return;
    // The notice goes out before the flag is set, so IsPressed still returns false during it.
    if (m_momentary)
        SendNotify(ui::code::kPrivate1);
    m_pressed = true;
    update();
}

void NLX_ZoomButton::Release(bool cancel) {
    // Both flags are cleared before the notice, so a grab loss or focus change that the notice
    // causes finds no press left to end.
    m_captured = false;
    if (cancel) {
        m_pressed = false;
    } else if (m_pressed) {
        m_pressed = false;
        SendNotify(m_momentary ? ui::code::kPrivate2 : ui::code::kPrivate3);
    }
    update();
}

void NLX_ZoomButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ui::StaticText::mousePressEvent(event);
        return;
    }
    // Taking the focus first lets another momentary button that Space holds down end its press
    // before this one starts.
    setFocus(Qt::MouseFocusReason);
    // Qt keeps the mouse on the pressed widget until the release.
    m_captured = true;
    Press();
}

void NLX_ZoomButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Release(false);
}

// Coming back with the mouse button still down does not press again, since only a new press event
// calls Press.
void NLX_ZoomButton::mouseMoveEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()))
        Leave();
}

void NLX_ZoomButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Leave();
    } else if (event->key() == Qt::Key_Space) {
        // In momentary mode Space is a toggle, one stroke to start and the next to end, so the
        // repeats of a held key would switch it on and off.
        if (event->isAutoRepeat())
            return;
        if (m_momentary && m_pressed)
            Release(false);
        else
            Press();
    } else {
        ui::StaticText::keyPressEvent(event);
    }
}

void NLX_ZoomButton::keyReleaseEvent(QKeyEvent* event) {
    // Only click mode ends on the key's release; a momentary press waits for the next stroke.
    if (event->key() == Qt::Key_Escape)
        Leave();
    else if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !m_momentary && m_pressed)
        Release(false);
    else
        ui::StaticText::keyReleaseEvent(event);
}

void NLX_ZoomButton::focusInEvent(QFocusEvent* event) {
    ui::StaticText::focusInEvent(event);
    update();
}

void NLX_ZoomButton::focusOutEvent(QFocusEvent* event) {
    ui::StaticText::focusOutEvent(event);
    // Once the focus is gone no key event arrives here to end a momentary press that Space
    // started.
    if (m_momentary)
        Release(false);
    update();
}

void NLX_ZoomButton::changeEvent(QEvent* event) {
    ui::StaticText::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        repaint();
}

bool NLX_ZoomButton::event(QEvent* event) {
    // Another window took the mouse (a popup, a modal box): the press ends
    // as if the user let go.
    bool lost = event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate;
    // Only a mouse press sets m_captured, so a press made with Space is not ended here.
    if (lost && m_captured)
        Release(false);
    return ui::StaticText::event(event);
}
