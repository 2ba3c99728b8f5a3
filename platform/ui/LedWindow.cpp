/*
 * Drives a lamp control from one state value and one timer. The flash and set calls change m_state
 * through Flash or SetLit, which also start or stop the timer and ask for a repaint; when the
 * timer comes due, the state becomes steady. paintEvent turns the state into a colour through
 * StateColor. DrawLamp is shared with the bitmap function, which draws the same lamp into an image
 * without a widget.
 */
#include "platform/ui/LedWindow.h"

#include <QImage>
#include <QPainter>

#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "platform/ui/QtColor.h"
#include "video/Image.h"

namespace {

using ui::ToQColor;

// Outline and fill as the control's device context would draw: a one-pixel
// black pen, the shape inside the rectangle.
void DrawLamp(QPainter& painter, const QRect& rect, const QColor& lamp) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(lamp);
    // Qt draws a one-pixel outline one pixel past the right and bottom of the given size, so both
    // are pulled in: a 10 x 10 rectangle at (3, 3) covers pixels 3 to 12.
    painter.drawEllipse(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

NLX_LedWindow::NLX_LedWindow(ui::Window* owner, int id, QWidget* parent)
    : ui::StaticText(owner, id, QString(), parent) {}

NLX_Color NLX_LedWindow::StateColor(int32_t state) {
    switch (state) {
        case kUnused:
            return NLX_Color::FromChannels(0x40, 0x40, 0x40, 255);
        case kGreen:
            return NLX_Color::FromChannels(0x00, 0xFF, 0x00, 255);
        case kSteady:
            return NLX_Color::FromChannels(0x80, 0x80, 0x80, 255);
        case kRed:
            return NLX_Color::FromChannels(0xFF, 0x00, 0x00, 255);
        default:
            return NLX_Color::FromChannels(0xFF, 0xFF, 0xFF, 255);
    }
}

void NLX_LedWindow::Flash(int32_t state, uint32_t milliseconds) {
    if (m_state != state) {
        m_state = state;
        update();
    }
    // Outside the state check, so a second green flash gets its full time although nothing is
    // repainted.
    ui::KillTimer(this, kTimerId);
    ui::SetTimer(this, kTimerId, milliseconds);
}

void NLX_LedWindow::SetLit(int32_t state) {
    // Tested before the timer is stopped: SetGreen during a green flash changes nothing, and the
    // lamp still turns grey when the flash ends.
    if (m_state == state)
        return;
    ui::KillTimer(this, kTimerId);
    m_state = state;
    update();
}

void NLX_LedWindow::FlashGreen(uint32_t milliseconds) {
    Flash(kGreen, milliseconds);
}

void NLX_LedWindow::FlashRed(uint32_t milliseconds) {
    Flash(kRed, milliseconds);
}

void NLX_LedWindow::SetGreen() {
    SetLit(kGreen);
}

void NLX_LedWindow::SetRed() {
    SetLit(kRed);
}

void NLX_LedWindow::SetSteady() {
    SetLit(kSteady);
}

void NLX_LedWindow::RestartTimer(uint32_t milliseconds) {
    if (m_state == kSteady)
        return;
    ui::KillTimer(this, kTimerId);
    ui::SetTimer(this, kTimerId, milliseconds);
}

void NLX_LedWindow::OnTimerDue(uintptr_t id) {
    if (id != kTimerId)
        return;
    ui::KillTimer(this, kTimerId);
    // update() only queues a paint event, so the painting happens after the next line and shows
    // kSteady.
    update();
    m_state = kSteady;
}

void NLX_LedWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    NLX_UIServices* services = NLX_GetUIServices();
    QColor window = services ? ToQColor(NLX_Color(services->GetThemeColor(NLX_SYSCOLOR_WINDOW)))
                             : palette().color(QPalette::Base);
    painter.fillRect(rect(), window);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawLamp(painter, rect(), ToQColor(StateColor(m_state)));
}

void NLX_MakeWindowSquare(QWidget* window) {
    if (window == nullptr)
        return;
    // A 40 x 30 window becomes 30 x 30.
    int side = std::min(window->width(), window->height());
    window->setGeometry(window->x(), window->y(), side, side);
    window->update();
}

NLX_Status NLX_DrawLedBitmap(const NLX_Color& lamp, const NLX_Color& background,
                             NLX_Image& bitmap) {
    constexpr int kSize = 16;
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(ToQColor(background));
    {
        // The inner block ends the painter, which completes the drawing before the pixels are read
        // below.
        QPainter painter(&picture);
        DrawLamp(painter, QRect(3, 3, 10, 10), ToQColor(lamp));
    }
    NLX_Status status = bitmap.Create(kSize, kSize, NLX_PF_ARGB_8888, 0, nullptr, nullptr);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            QColor c = picture.pixelColor(x, y);
            // Copied by colour channel, so the two images need not share a byte layout; alpha is
            // forced to opaque.
            bitmap.SetPixel(x, y,
                            NLX_Color::FromChannels(static_cast<uint32_t>(c.red()),
                                                    static_cast<uint32_t>(c.green()),
                                                    static_cast<uint32_t>(c.blue()), 255));
        }
    }
    return NLX_STATUS_OK;
}
