/*
 * Connects a Qt widget with a video host in both directions. Qt events are translated into the
 * host's own messages and handed to it, while pictures presented by the renderer are copied into
 * m_picture and drawn by paintEvent. A paint normally asks the host to render, which may present
 * on the spot; a picture from another thread sets m_picturePending and posts an update, so the
 * next paint merely draws it. Cached sizes, the desktop rectangle and the picture are shared
 * between threads through atomics and two mutexes. Without a host, input is dropped and the last
 * picture or black is drawn.
 */
#include "platform/ui/VideoHostWidget.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>

#include "core/UIServices.h"
#include "platform/ui/KeyState.h"
#include "video-pipeline/VideoDevice.h"
#include "video-pipeline/VideoHostWindow.h"

namespace ui {
namespace {

uint32_t KeyFlagsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    uint32_t keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= NLX_MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= NLX_MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= NLX_MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= NLX_MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= NLX_MK_CONTROL;
    return keys;
}

// Down, up and double click of a button follow each other in NLX_HostMouse.
NLX_HostMouse ButtonKind(Qt::MouseButton button, int offset) {
    // Offset 0 is down, 1 up and 2 double click, so a right double click is RButtonDown + 2. A
    // button other than these three would come out as the left one, so callers ask IsHostButton
    // first.
    int first = static_cast<int>(NLX_HostMouse::LButtonDown);
    if (button == Qt::RightButton)
        first = static_cast<int>(NLX_HostMouse::RButtonDown);
    else if (button == Qt::MiddleButton)
        first = static_cast<int>(NLX_HostMouse::MButtonDown);
    return static_cast<NLX_HostMouse>(first + offset);
}

bool IsHostButton(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

VideoHostWidget::VideoHostWidget(QWidget* parent)
    : QWidget(parent), m_picture(std::make_unique<QImage>()) {
    // The device paints every pixel; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the host would miss
    // plain hovering.
    setMouseTracking(true);
}

VideoHostWidget::~VideoHostWidget() {
    SetHost(nullptr);
}

// The old host and its device let go of this widget before the new host gets it, so neither keeps
// a pointer to it. The destructor uses the same path with null.
void VideoHostWidget::SetHost(NLX_VideoHostWindow* host) {
    if (m_host != nullptr) {
        m_host->SetWindow(nullptr);
        if (NLX_VideoDevice* device = m_host->GetDevice())
            device->ForgetWindow(this);
    }
    m_host = host;
    if (m_host != nullptr)
        m_host->SetWindow(this);
}

void VideoHostWidget::GetClientSize(int32_t& width, int32_t& height) const {
    // Widget geometry may be read on the widget's own thread only; other threads get the values
    // last stored by resizeEvent.
    if (QThread::currentThread() == thread()) {
        width = QWidget::width();
        height = QWidget::height();
        return;
    }
    width = m_width;
    height = m_height;
}

NLX_RenderRect VideoHostWidget::GetDesktopRect() const {
    std::lock_guard<std::mutex> guard(m_desktopLock);
    // Off the GUI thread: where the widget was when the GUI thread last asked
    // or resized it.
    if (QThread::currentThread() == thread()) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        // Right and bottom are exclusive: a 640 by 480 widget at (100, 50) gives 100, 50, 740,
        // 530.
        m_desktopRect = {origin.x(), origin.y(), origin.x() + QWidget::width(),
                         origin.y() + QWidget::height()};
    }
    return m_desktopRect;
}

void VideoHostWidget::Invalidate(bool) {
    PostUpdate();
}

// The request goes through the UI services' queue, which ThreadSanitizer sees;
// a widget gone by the time it runs is not touched.
void VideoHostWidget::PostUpdate() {
    // Without UI services the request is dropped.
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->PostToUIThread([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired())
                update();
        });
}

void VideoHostWidget::ShowPicture(const NLX_RenderPicture& picture) {
    // The inner QImage merely borrows picture.bits; copy() makes the pixels our own before the
    // caller reuses its buffer. This happens outside the lock, so a paint waits for no more than
    // the move.
    QImage copy =
        QImage(picture.bits, picture.width, picture.height, picture.pitch, QImage::Format_RGB32)
            .copy();
    {
        std::lock_guard<std::mutex> guard(m_pictureLock);
        *m_picture = std::move(copy);
    }
    if (QThread::currentThread() == thread()) {
        // While HandlePaint runs, paintEvent is about to draw this picture itself; an update here
        // would cause another paint, which renders again, without end.
        if (!m_painting)
            update();  // painted outside a paint event: show it
        return;
    }
    // Set before posting, so the paint that follows finds it.
    m_picturePending = true;
    PostUpdate();
}

QImage VideoHostWidget::Picture() const {
    std::lock_guard<std::mutex> guard(m_pictureLock);
    return *m_picture;
}

bool VideoHostWidget::event(QEvent* event) {
    // Losing the mouse grab reaches the host as a cancel; QWidget still gets the event.
    if (event->type() == QEvent::UngrabMouse && m_host != nullptr)
        m_host->HandleCancelMode();
    return QWidget::event(event);
}

void VideoHostWidget::paintEvent(QPaintEvent* event) {
    // exchange(false) uses the flag up: the paint after a picture from another thread draws
    // without rendering, and the one after that renders again.
    if (m_host != nullptr && !m_picturePending.exchange(false) && !event->region().isEmpty()) {
        m_painting = true;
        m_host->HandlePaint();
        m_painting = false;
    }
    QPainter painter(this);
    // Taken only after HandlePaint, because ShowPicture locks the same mutex on this thread and
    // would deadlock.
    std::lock_guard<std::mutex> guard(m_pictureLock);
    if (m_picture->isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(QPoint(0, 0), *m_picture);
}

void VideoHostWidget::resizeEvent(QResizeEvent* event) {
    // Stored before the host hears of the size, so a render thread that asks during HandleSize
    // gets the new values.
    m_width = QWidget::width();
    m_height = QWidget::height();
    // Called for its side effect: it refreshes m_desktopRect for other threads.
    GetDesktopRect();
    if (m_host != nullptr)
        m_host->HandleSize(m_width, m_height);
    QWidget::resizeEvent(event);
}

void VideoHostWidget::Mouse(QMouseEvent* event, int kind) {
    if (m_host == nullptr)
        return;
    NLX_HostMouseMessage message;
    message.kind = static_cast<NLX_HostMouse>(kind);
    // The host gets the point twice, relative to the widget and on the screen.
    const QPoint local = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    message.x = local.x();
    message.y = local.y();
    message.keys = KeyFlagsOf(event->modifiers(), event->buttons());
    message.position = {global.x(), global.y()};
    m_host->HandleMouse(message);
}

void VideoHostWidget::mouseMoveEvent(QMouseEvent* event) {
    Mouse(event, static_cast<int>(NLX_HostMouse::Move));
}

void VideoHostWidget::mousePressEvent(QMouseEvent* event) {
    if (IsHostButton(event->button()))
        Mouse(event, static_cast<int>(ButtonKind(event->button(), 0)));
}

void VideoHostWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (IsHostButton(event->button()))
        Mouse(event, static_cast<int>(ButtonKind(event->button(), 1)));
}

void VideoHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsHostButton(event->button()))
        Mouse(event, static_cast<int>(ButtonKind(event->button(), 2)));
}

void VideoHostWidget::wheelEvent(QWheelEvent* event) {
    if (m_host == nullptr)
        return;
    NLX_HostMouseMessage message;
    message.kind = NLX_HostMouse::Wheel;
    const QPoint local = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    message.x = local.x();
    message.y = local.y();
    message.keys = KeyFlagsOf(event->modifiers(), event->buttons());
    // The vertical turn in eighths of a degree: one notch of a usual wheel, 15 degrees, gives 120
    // or -120. A purely horizontal turn gives 0.
    message.wheelDelta = event->angleDelta().y();
    message.position = {global.x(), global.y()};
    m_host->HandleMouse(message);
}

void VideoHostWidget::Key(QKeyEvent* event, bool down) {
    if (m_host == nullptr)
        return;
    if (event->modifiers() & Qt::AltModifier) {
        if (down)
            m_host->HandleSystemKey();
        event->ignore();  // the system's: menus and accelerators
        return;
    }
    const int virtualKey = VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier);
    // The previous-state bit (30 of the message, 14 of its high word) marks
    // a repeat; a release has it and the transition bit.
    uint32_t flags = event->isAutoRepeat() ? 0x4000 : 0;
    // Replaces the repeat flag: 0xC000 is 0x8000 for the transition plus 0x4000 for the previous
    // state. A first press has 0, a repeated one 0x4000.
    if (!down)
        flags = 0xC000;
    m_host->HandleKey(down, static_cast<uint32_t>(virtualKey),
                      static_cast<uint32_t>(std::max(event->count(), 1)), flags);
}

void VideoHostWidget::keyPressEvent(QKeyEvent* event) {
    Key(event, true);
}

void VideoHostWidget::keyReleaseEvent(QKeyEvent* event) {
    Key(event, false);
}

void VideoHostWidget::focusOutEvent(QFocusEvent* event) {
    if (m_host != nullptr)
        m_host->HandleKillFocus(nullptr);
    QWidget::focusOutEvent(event);
}

void VideoHostWidget::closeEvent(QCloseEvent* event) {
    if (m_host == nullptr) {
        QWidget::closeEvent(event);
        return;
    }
    // The window closes only when a derived host closes it.
    event->ignore();
    m_host->HandleClose();
}

// False makes QWidget deliver Tab as an ordinary key press, which then reaches Key.
bool VideoHostWidget::focusNextPrevChild(bool) {
    return false;
}

void VideoHostWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (m_host == nullptr)
        return;
    QPoint at = event->globalPos();
    // A request from the keyboard has no mouse position, which (-1, -1) tells the host.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = QPoint(-1, -1);
    m_host->HandleContextMenu(this, at.x(), at.y());
}

}  // namespace ui
