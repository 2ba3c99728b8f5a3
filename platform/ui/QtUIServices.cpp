#include "platform/ui/QtUIServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>
#include <QThread>
#include <future>

#include "platform/render/RenderWindow.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Timers.h"

namespace ui {
namespace {

const QEvent::Type kWorkEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Owns the posted work: Qt deletes an undelivered event, and the work with it.
class WorkEvent : public QEvent {
  public:
    explicit WorkEvent(std::function<void()> work)
        : QEvent(kWorkEventType), m_work(std::move(work)) {}
    void Run() { m_work(); }

  private:
    std::function<void()> m_work;
};

class WorkReceiver : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() != kWorkEventType)
            return QObject::event(event);
        static_cast<WorkEvent*>(event)->Run();
        return true;
    }
};

// Turns ui::Timers' calls into the framework's timer target.
class TimerForwarder : public TimerTarget {
  public:
    explicit TimerForwarder(NLX_UITimerTarget* target) : m_target(target) {}
    void OnTimerDue(uintptr_t id) override { m_target->OnUITimer(static_cast<uint32_t>(id)); }

  private:
    NLX_UITimerTarget* m_target;
};

QWidget* WidgetOf(NLX_RenderWindow* window) {
    return dynamic_cast<QWidget*>(window);
}

struct PaletteColor {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// System colours by index, in the palette's terms.
constexpr PaletteColor kPaletteColors[] = {
    {NLX_SYSCOLOR_SCROLLBAR, QPalette::Active, QPalette::Mid},
    {NLX_SYSCOLOR_BACKGROUND, QPalette::Active, QPalette::Dark},
    {NLX_SYSCOLOR_ACTIVECAPTION, QPalette::Active, QPalette::Highlight},
    {NLX_SYSCOLOR_INACTIVECAPTION, QPalette::Inactive, QPalette::Highlight},
    {NLX_SYSCOLOR_MENU, QPalette::Active, QPalette::Window},
    {NLX_SYSCOLOR_WINDOW, QPalette::Active, QPalette::Base},
    {NLX_SYSCOLOR_WINDOWFRAME, QPalette::Active, QPalette::Shadow},
    {NLX_SYSCOLOR_MENUTEXT, QPalette::Active, QPalette::WindowText},
    {NLX_SYSCOLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
    {NLX_SYSCOLOR_CAPTIONTEXT, QPalette::Active, QPalette::HighlightedText},
    {NLX_SYSCOLOR_APPWORKSPACE, QPalette::Active, QPalette::Dark},
    {NLX_SYSCOLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
    {NLX_SYSCOLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
    {NLX_SYSCOLOR_BTNFACE, QPalette::Active, QPalette::Button},
    {NLX_SYSCOLOR_BTNSHADOW, QPalette::Active, QPalette::Mid},
    {NLX_SYSCOLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
    {NLX_SYSCOLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
    {NLX_SYSCOLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light},
    {NLX_SYSCOLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow},
    {NLX_SYSCOLOR_3DLIGHT, QPalette::Active, QPalette::Midlight},
    {NLX_SYSCOLOR_INFOTEXT, QPalette::Active, QPalette::ToolTipText},
    {NLX_SYSCOLOR_INFOBK, QPalette::Active, QPalette::ToolTipBase},
    {NLX_SYSCOLOR_HOTLIGHT, QPalette::Active, QPalette::Link},
};

NLX_Rect RectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

QtUIServices::QtUIServices()
    : m_receiver(std::make_unique<WorkReceiver>()), m_previous(NLX_GetUIServices()) {
    NLX_SetUIServices(this);
}

QtUIServices::~QtUIServices() {
    m_closed.store(true, std::memory_order_release);
    NLX_SetUIServices(m_previous);
    // Deleting the receiver deletes its undelivered events and their work.
    m_receiver.reset();
}

bool QtUIServices::IsUIThread() const {
    return QThread::currentThread() == m_receiver->thread();
}

bool QtUIServices::PostToUIThread(std::function<void()> work) {
    if (m_closed.load(std::memory_order_acquire))
        return false;
    QCoreApplication::postEvent(m_receiver.get(), new WorkEvent(std::move(work)));
    return true;
}

void QtUIServices::RunOnUIThread(const std::function<void()>& work) {
    if (IsUIThread()) {
        work();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // A work item dropped unrun (services closing) still ends the wait.
    auto signal = std::shared_ptr<std::promise<void>>(
        &done, [](std::promise<void>* promise) { promise->set_value(); });
    if (!PostToUIThread([work, signal] { work(); }))
        return;
    signal.reset();
    finished.wait();
}

int QtUIServices::MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) {
    int answer = NLX_IDCANCEL;
    RunOnUIThread([&] { answer = GetMessageBoxes().Show(text, caption, style); });
    return answer;
}

bool QtUIServices::GetClipboardText(std::wstring& text) {
    bool found = false;
    RunOnUIThread([&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || !data->hasText())
            return;
        text = FromQString(data->text());
        found = true;
    });
    return found;
}

bool QtUIServices::SetClipboardText(std::wstring_view text) {
    RunOnUIThread([&] { QGuiApplication::clipboard()->setText(ToQString(text)); });
    return true;
}

uint32_t QtUIServices::GetThemeColor(int index) const {
    for (const PaletteColor& entry : kPaletteColors) {
        if (entry.index != index)
            continue;
        QColor color = QGuiApplication::palette().color(entry.group, entry.role);
        return static_cast<uint32_t>(color.alpha()) << 24 |
               static_cast<uint32_t>(color.blue()) << 16 |
               static_cast<uint32_t>(color.green()) << 8 | static_cast<uint32_t>(color.red());
    }
    return 0xFF000000u;
}

std::vector<NLX_ScreenInfo> QtUIServices::GetScreens() const {
    std::vector<NLX_ScreenInfo> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        NLX_ScreenInfo info;
        info.name = FromQString(screen->name());
        QString maker = (screen->manufacturer() + QLatin1Char(' ') + screen->model()).trimmed();
        info.description = FromQString(maker);
        QRect area = screen->geometry();
        info.x = area.x();
        info.y = area.y();
        info.width = area.width();
        info.height = area.height();
        info.refreshRate = static_cast<int32_t>(screen->refreshRate() + 0.5);
        info.workArea = RectOf(screen->availableGeometry());
        info.primary = screen == primary;
        // The primary screen first, the others in the desktop's order.
        if (info.primary)
            screens.insert(screens.begin(), std::move(info));
        else
            screens.push_back(std::move(info));
    }
    return screens;
}

bool QtUIServices::StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) {
    if (target == nullptr)
        return false;
    std::unique_ptr<TimerTarget>& forwarder = m_timerTargets[target];
    if (!forwarder)
        forwarder = std::make_unique<TimerForwarder>(target);
    ui::SetTimer(forwarder.get(), id, milliseconds);
    return true;
}

bool QtUIServices::StopTimer(NLX_UITimerTarget* target, uint32_t id) {
    auto found = m_timerTargets.find(target);
    if (found == m_timerTargets.end())
        return false;
    // The forwarder stays for the target's next timer.
    return ui::KillTimer(found->second.get(), id);
}

int32_t QtUIServices::ShowPointer(bool show) {
    const int32_t before = m_pointerCount;
    m_pointerCount += show ? 1 : -1;
    if (before >= 0 && m_pointerCount < 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (before < 0 && m_pointerCount >= 0)
        QGuiApplication::restoreOverrideCursor();
    return m_pointerCount;
}

NLX_ScreenPoint QtUIServices::GetPointerPosition() const {
    const QPoint position = QCursor::pos();
    return {position.x(), position.y()};
}

void QtUIServices::GetDragDistance(int32_t& x, int32_t& y) const {
    x = y = QGuiApplication::styleHints()->startDragDistance();
}

bool QtUIServices::HasFocus(NLX_RenderWindow* window) const {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && widget->hasFocus();
}

void QtUIServices::SetFocus(NLX_RenderWindow* window) {
    if (QWidget* widget = WidgetOf(window))
        widget->setFocus(Qt::MouseFocusReason);
}

bool QtUIServices::TrackPopupMenu(int32_t menu, int32_t submenu, NLX_ScreenPoint point,
                                  NLX_RenderWindow* owner) {
    auto found = m_menus.find(menu);
    auto* menuOwner = dynamic_cast<MenuOwner*>(owner);
    if (found == m_menus.end() || menuOwner == nullptr)
        return false;
    QMenu bar;
    BuildMenu(bar, found->second, *menuOwner);
    const QList<QAction*> popups = bar.actions();
    if (submenu < 0 || submenu >= popups.size() || popups[submenu]->menu() == nullptr)
        return false;
    ui::TrackPopupMenu(*popups[submenu]->menu(), QPoint(point.x, point.y), *menuOwner);
    return true;
}

void QtUIServices::SetMenu(int32_t menu, std::span<const MenuTemplate> rows) {
    m_menus[menu] = rows;
}

}  // namespace ui
