/*
 * Lets code on other threads use Qt objects that belong to the GUI thread. Calls that need an
 * answer, such as message boxes and the clipboard, go through RunOnUIThread, which queues the work
 * and blocks until the queue has run or dropped it. Timer and pointer calls record the wanted
 * state under m_lock first, then have ApplyTimer or ApplyPointer bring Qt in line with whatever
 * state is the latest by then. Theme colours, the drag distance and the screen list are kept as
 * copies that other threads read without waiting. The destructor refuses new work first and then
 * drops the queue, which also ends the wait of callers blocked on it.
 */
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
#include <QSocketNotifier>
#include <QStyleHints>
#include <QThread>
#include <deque>
#include <future>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/render/RenderWindow.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Timers.h"

namespace ui {
namespace {

// Work for the GUI thread, handed over under a lock of its own and woken by
// an eventfd that the GUI thread's loop watches, in call order. Qt's post
// queue would do the same under locks that ThreadSanitizer does not see.
// Work still queued when the queue goes is dropped unrun.
class WorkQueue : public QObject {
  public:
    WorkQueue()
        : m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          m_notifier(m_wake, QSocketNotifier::Read) {
        // The connection's context is this object, so activated runs RunQueued on the thread the
        // queue was made on.
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { RunQueued(); });
    }
    ~WorkQueue() override {
        // The notifier is a member and outlives this body, so it is switched off before the
        // descriptor it watches is closed.
        m_notifier.setEnabled(false);
        close(m_wake);
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_work.push_back(std::move(work));
        }
        // The eventfd adds up what is written: three posts before the loop looks make a count of 3
        // and a single wake, and RunQueued then takes all three items.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof(one));
    }

  private:
    // One item at a time: work that runs a loop of its own (a message box)
    // lets the items behind it run meanwhile, as posted events would.
    void RunQueued() {
        // The count is reset before the queue is drained. A Post that comes after the read makes
        // the descriptor readable again; were the read last, it could swallow the wake of an item
        // that the loop had not seen.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(m_wake, &count, sizeof(count));
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_work.empty())
                    return;
                // The item is moved out and the lock released before it runs, so the work may call
                // Post itself without a deadlock. Its closure is destroyed at the end of each
                // pass, and RunOnUIThread waits for that.
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }

    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;  // under m_lock
    // Must stay declared before m_notifier, which is constructed with this descriptor.
    const int m_wake;
    QSocketNotifier m_notifier;
};

// A cross cast: it finds the QWidget in an object that derives from both classes. It gives null
// for a null window and for one that is not a widget, so callers test the result.
QWidget* WidgetOf(NLX_RenderWindow* window) {
    return dynamic_cast<QWidget*>(window);
}

// The index is also the slot in m_themeColors, which has 32 places and is accessed unchecked, so
// an entry added to the table needs an index from 0 to 31.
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

// Right and bottom lie one past the last pixel. A screen at x 0 with width 1920 gives right 1920,
// where QRect::right() would give 1919.
NLX_Rect RectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Alpha goes in the top byte and red in the lowest: opaque red 255, green 128, blue 0 becomes
// 0xFF0080FF.
uint32_t ColorOf(const QColor& color) {
    return static_cast<uint32_t>(color.alpha()) << 24 | static_cast<uint32_t>(color.blue()) << 16 |
           static_cast<uint32_t>(color.green()) << 8 | static_cast<uint32_t>(color.red());
}

// Reads the theme again when the application's palette changes.
class ThemeWatch : public QObject {
  public:
    explicit ThemeWatch(std::function<void()> changed) : m_changed(std::move(changed)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Widgets get palette events too, and the filter on the application sees them; the object test
    // keeps it to one read per change. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            object == QCoreApplication::instance())
            m_changed();
        return false;
    }

  private:
    std::function<void()> m_changed;
};

}  // namespace

// Turns ui::Timers' calls into the framework's timer target, while the
// target's last request for that timer is the one applied.
class TimerForwarder : public TimerTarget {
  public:
    TimerForwarder(const QtUIServices& services, NLX_UITimerTarget* target)
        : m_services(services), m_target(target) {}
    // A tick can come due after another thread has stopped or restarted the timer but before
    // ApplyTimer has run here; the generation test drops it. OnUITimer may stop the target's last
    // timer, which erases this forwarder through ApplyTimer, so nothing of the object may be
    // touched after that call.
    void OnTimerDue(uintptr_t id) override {
        const auto timer = static_cast<uint32_t>(id);
        auto found = m_applied.find(timer);
        if (found != m_applied.end() && m_services.IsTimerCurrent(m_target, timer, found->second))
            m_target->OnUITimer(timer);
    }
    void Set(uint32_t id, uint64_t generation, uint32_t milliseconds) {
        m_applied[id] = generation;
        ui::SetTimer(this, id, milliseconds);
    }
    void Kill(uint32_t id) {
        m_applied.erase(id);
        ui::KillTimer(this, id);
    }
    bool Applied(uint32_t id, uint64_t generation) const {
        auto found = m_applied.find(id);
        return found != m_applied.end() && found->second == generation;
    }
    bool Idle() const { return m_applied.empty(); }

  private:
    const QtUIServices& m_services;
    NLX_UITimerTarget* m_target;
    std::map<uint32_t, uint64_t> m_applied;  // id -> generation
};

// The colours and screens are read before the services are installed, so that a thread that
// reaches them through NLX_SetUIServices finds the copies filled. m_themeWatch is also the context
// of the drag distance connection, which therefore ends with it.
QtUIServices::QtUIServices()
    : m_receiver(std::make_unique<WorkQueue>()), m_previous(NLX_GetUIServices()) {
    ReadTheme();
    ReadScreens();
    m_themeWatch = std::make_unique<ThemeWatch>([this] { ReadTheme(); });
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::startDragDistanceChanged,
                     m_themeWatch.get(), [this](int distance) { m_dragDistance = distance; });
    NLX_SetUIServices(this);
}

QtUIServices::~QtUIServices() {
    // Set first, so that PostToUIThread turns work away before the queue is destroyed.
    m_closed.store(true, std::memory_order_release);
    NLX_SetUIServices(m_previous);
    // Work still queued goes unrun.
    m_receiver.reset();
    m_themeWatch.reset();
    m_forwarders.clear();
}

// The queue object belongs to the thread that constructed the services, and that thread counts as
// the GUI thread.
bool QtUIServices::IsUIThread() const {
    return QThread::currentThread() == m_receiver->thread();
}

bool QtUIServices::PostToUIThread(std::function<void()> work) {
    if (m_closed.load(std::memory_order_acquire))
        return false;
    static_cast<WorkQueue*>(m_receiver.get())->Post(std::move(work));
    return true;
}

// Work started on the GUI thread overtakes what other threads have queued. ApplyTimer and
// ApplyPointer therefore look up the latest state when they run instead of carrying values with
// them.
void QtUIServices::OnUIThread(std::function<void()> work) {
    if (IsUIThread())
        work();
    else
        PostToUIThread(std::move(work));
}

void QtUIServices::RunOnUIThread(const std::function<void()>& work) const {
    if (IsUIThread()) {
        work();
        return;
    }
    // Declared before signal, so that it still exists when signal's deleter sets its value on the
    // early return below.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // A work item dropped unrun (services closing) still ends the wait.
    auto signal = std::shared_ptr<std::promise<void>>(
        &done, [](std::promise<void>* promise) { promise->set_value(); });
    // When the post is refused the work has not run, and callers return the value they preset,
    // such as NLX_IDCANCEL or false.
    if (!const_cast<QtUIServices*>(this)->PostToUIThread([work, signal] { work(); }))
        return;
    // Gives up this thread's share, leaving the queued item as the last holder. Without this the
    // deleter would not run and the wait below would never end.
    signal.reset();
    finished.wait();
}

int QtUIServices::MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) {
    int answer = NLX_IDCANCEL;
    RunOnUIThread([&] { answer = GetMessageBoxes().Show(text, caption, style); });
    return answer;
}

// The path is written only when a file was chosen; after a cancel it keeps its old value.
bool QtUIServices::ChooseFile(bool save, std::wstring_view defaultExtension, std::wstring& path) {
    bool chosen = false;
    RunOnUIThread([&] {
        FileDialogRequest request;
        request.save = save;
        request.defaultExtension = defaultExtension;
        chosen = GetFileDialogs().Run(request);
        if (chosen)
            path = request.fileName;
    });
    return chosen;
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
    // Waiting for the work keeps the caller's characters alive while the view is being converted.
    RunOnUIThread([&] { QGuiApplication::clipboard()->setText(ToQString(text)); });
    return true;
}

void QtUIServices::ReadTheme() {
    const QPalette palette = QGuiApplication::palette();
    for (const PaletteColor& entry : kPaletteColors)
        m_themeColors[entry.index] = ColorOf(palette.color(entry.group, entry.role));
    m_dragDistance = QGuiApplication::styleHints()->startDragDistance();
}

uint32_t QtUIServices::GetThemeColor(int index) const {
    for (const PaletteColor& entry : kPaletteColors)
        if (entry.index == index)
            return m_themeColors[entry.index];
    // An index that is not in the table gets opaque black instead of an unfilled slot.
    return 0xFF000000u;
}

std::vector<NLX_ScreenInfo> QtUIServices::GetScreens() const {
    if (IsUIThread())
        return ReadScreens();
    // The exchange lets one read wait in the queue at a time, however often a thread asks. This
    // call returns the copy as it stands, so a change of screens shows up in a later call.
    if (!m_screenReadQueued.exchange(true))
        const_cast<QtUIServices*>(this)->PostToUIThread([this] {
            // Cleared before reading, so that a call made during the read can queue another one.
            m_screenReadQueued.store(false);
            ReadScreens();
        });
    std::lock_guard<std::mutex> guard(m_lock);
    return m_screens;
}

std::vector<NLX_ScreenInfo> QtUIServices::ReadScreens() const {
    std::vector<NLX_ScreenInfo> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    // With screens A, B and C, of which B is primary, the list becomes B, A, C.
    for (QScreen* screen : QGuiApplication::screens()) {
        NLX_ScreenInfo info;
        info.name = FromQString(screen->name());
        // Trimming removes the joining space when the maker or the model is empty.
        QString maker = (screen->manufacturer() + QLatin1Char(' ') + screen->model()).trimmed();
        info.description = FromQString(maker);
        QRect area = screen->geometry();
        info.x = area.x();
        info.y = area.y();
        info.width = area.width();
        info.height = area.height();
        // Rounds to the nearest whole rate: 59.94 + 0.5 is cut to 60.
        info.refreshRate = static_cast<int32_t>(screen->refreshRate() + 0.5);
        info.workArea = RectOf(screen->availableGeometry());
        info.primary = screen == primary;
        // The primary screen first, the others in the desktop's order.
        if (info.primary)
            screens.insert(screens.begin(), std::move(info));
        else
            screens.push_back(std::move(info));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_screens = screens;
    return screens;
}

bool QtUIServices::StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) {
    if (target == nullptr)
        return false;
    RequestTimer(target, id, milliseconds, true);
    return true;
}

// Returns whether the last request was a start, even if the GUI thread has not applied it yet. A
// second stop in a row therefore returns false. The lock is released before RequestTimer, which
// takes the same non-recursive mutex.
bool QtUIServices::StopTimer(NLX_UITimerTarget* target, uint32_t id) {
    bool running = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_timerRequests.find({target, id});
        running = found != m_timerRequests.end() && found->second.running;
    }
    if (running)
        RequestTimer(target, id, 0, false);
    return running;
}

void QtUIServices::StopTimers(NLX_UITimerTarget* target) {
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Keys sort by target and then by id, so a target's timers lie side by side from id 0 up.
        // The ids are collected first because RequestTimer locks again and, on the GUI thread,
        // erases entries at once.
        for (auto it = m_timerRequests.lower_bound({target, 0});
             it != m_timerRequests.end() && it->first.first == target; ++it)
            if (it->second.running)
                ids.push_back(it->first.second);
    }
    for (uint32_t id : ids) RequestTimer(target, id, 0, false);
}

void QtUIServices::RequestTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds,
                                bool run) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        TimerRequest& request = m_timerRequests[{target, id}];
        // One counter serves all timers and is kept outside the entries, which ApplyTimer erases.
        // A timer stopped and started again thus cannot get a generation that an earlier start
        // had.
        request.generation = ++m_timerGeneration;
        request.milliseconds = milliseconds;
        request.running = run;
    }
    OnUIThread([this, target, id] { ApplyTimer(target, id); });
}

// Makes the timer follow the last request; requests queued behind it find
// it applied already.
void QtUIServices::ApplyTimer(NLX_UITimerTarget* target, uint32_t id) {
    // Stays "not running" when there is no entry, which happens when an earlier ApplyTimer has
    // already taken the stop. If a start and a stop are both queued, the first run sees the stop
    // and no timer is ever made.
    TimerRequest request;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_timerRequests.find({target, id});
        if (found != m_timerRequests.end()) {
            request = found->second;
            if (!request.running)
                m_timerRequests.erase(found);
        }
    }
    auto forwarder = m_forwarders.find(target);
    if (request.running) {
        if (forwarder == m_forwarders.end())
            forwarder =
                m_forwarders.emplace(target, std::make_unique<TimerForwarder>(*this, target)).first;
        // Two quick starts with generations 5 and 6 queue two runs: the first sets the timer for
        // 6, the second finds 6 applied and leaves it alone, so its interval does not begin again.
        if (!forwarder->second->Applied(id, request.generation))
            forwarder->second->Set(id, request.generation, request.milliseconds);
        return;
    }
    if (forwarder == m_forwarders.end())
        return;
    forwarder->second->Kill(id);
    // A forwarder lasts as long as it has a timer; the next start makes a new one.
    if (forwarder->second->Idle())
        m_forwarders.erase(forwarder);
}

// A restart with the same interval also makes the older generation stale, so its ticks are dropped
// until the new one is applied.
bool QtUIServices::IsTimerCurrent(NLX_UITimerTarget* target, uint32_t id, uint64_t applied) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_timerRequests.find({target, id});
    return found != m_timerRequests.end() && found->second.running &&
           found->second.generation == applied;
}

// The count nests: after two hides it is -2, and two shows are needed to bring it to 0 and the
// pointer back. The count is returned at once, though the cursor may change later.
int32_t QtUIServices::ShowPointer(bool show) {
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pointerCount += show ? 1 : -1;
        count = m_pointerCount;
    }
    OnUIThread([this] { ApplyPointer(); });
    return count;
}

void QtUIServices::ApplyPointer() {
    bool blank = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        blank = m_pointerCount < 0;
    }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Going from -1
    // to -2 must not push a second blank cursor, and this test prevents it.
    if (blank == m_pointerBlanked)
        return;
    m_pointerBlanked = blank;
    if (blank)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

NLX_ScreenPoint QtUIServices::GetPointerPosition() const {
    QPoint position;
    RunOnUIThread([&] { position = QCursor::pos(); });
    return {position.x(), position.y()};
}

void QtUIServices::GetDragDistance(int32_t& x, int32_t& y) const {
    // Qt has a single start distance, used here for both axes.
    x = y = m_dragDistance;
}

bool QtUIServices::HasFocus(NLX_RenderWindow* window) const {
    bool focus = false;
    RunOnUIThread([&] {
        QWidget* widget = WidgetOf(window);
        focus = widget != nullptr && widget->hasFocus();
    });
    return focus;
}

void QtUIServices::SetFocus(NLX_RenderWindow* window) {
    // On another thread this returns before the focus moves, so the window must live until the
    // queued work has run.
    OnUIThread([window] {
        if (QWidget* widget = WidgetOf(window))
            widget->setFocus(Qt::MouseFocusReason);
    });
}

bool QtUIServices::TrackPopupMenu(int32_t menu, int32_t submenu, NLX_ScreenPoint point,
                                  NLX_RenderWindow* owner) {
    bool shown = false;
    RunOnUIThread([&] {
        auto found = m_menus.find(menu);
        auto* menuOwner = dynamic_cast<MenuOwner*>(owner);
        if (found == m_menus.end() || menuOwner == nullptr)
            return;
        // The whole menu is built into a local one whose entries are the popups: submenu 1 is its
        // second entry. An entry without a menu of its own, or an index out of range, shows
        // nothing and returns false.
        QMenu bar;
        BuildMenu(bar, found->second, *menuOwner);
        const QList<QAction*> popups = bar.actions();
        if (submenu < 0 || submenu >= popups.size() || popups[submenu]->menu() == nullptr)
            return;
        shown = true;
        ui::TrackPopupMenu(*popups[submenu]->menu(), QPoint(point.x, point.y), *menuOwner);
    });
    return shown;
}

// Only the span is kept, so the rows must outlive their use by TrackPopupMenu. Setting the same id
// again replaces the earlier rows.
void QtUIServices::SetMenu(int32_t menu, std::span<const MenuTemplate> rows) {
    m_menus[menu] = rows;
}

}  // namespace ui
