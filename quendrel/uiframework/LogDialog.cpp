/*
 * Shows the program's own log or one of two device logs as text in a read-only view, with an
 * optional tool bar. m_mode picks the source, and ShowCurrentLog rebuilds the view from it. New
 * program entries go from OnLogEvent into the locked m_pending queue and, after a timer delay,
 * through DrainPending and FormatEntry to AppendText, which limits the view to kMaxLines. Refresh
 * requests a device log; OnCameraFileStateEvent then shows the progress and, at the finish, the
 * entries. Event sinks are joined in OnModelAttached and left in OnModelDetached.
 */
#include "quendrel/uiframework/LogDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>

#include "camera/Camera.h"
#include "core/Clipboard.h"
#include "core/Clock.h"
#include "core/DeviceOperationsLog.h"
#include "core/Log.h"
#include "core/LogTextFile.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/system/FileReplace.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "video-pipeline/ProgramResources.h"

namespace {

// The left margin, in pixels, of the text that RenderVisibleText draws.
constexpr int kPrintInset = 15;
// The kTitle and kText values are string-table ids: the titles go to NLX_ShowStatusErrorId, the
// texts through NLX_LoadStringResource into m_statusText.
constexpr int32_t kTitleCopyError = 321;
constexpr int32_t kTitleSaveError = 142;
constexpr int32_t kTitleReadError = 390;
constexpr int32_t kTextRefreshToRead = 387;
constexpr int32_t kTextLogBlank = 388;
constexpr int32_t kTextLogUnsupported = 389;
constexpr int32_t kFeatureRecentLog = 40;
constexpr int32_t kFeaturePersistentLog = 41;

constexpr ui::ControlTemplate kControls[] = {
    {NLX_LogDialog::kView, ui::ControlKind::MultiLineEdit, L"", ui::style::kReadOnly, 0, 0},
};
const ui::DialogTemplate kTemplate{L"", kControls, 144, 108};

constexpr ui::ToolBarTemplate kButtons[] = {
    {NLX_LogDialog::kSaveDisplayed},
    {NLX_LogDialog::kClear},
    {0},
    {NLX_LogDialog::kRefresh},
    {0},
    {NLX_LogDialog::kShowProgramLog},
    {NLX_LogDialog::kShowRecentLog},
    {NLX_LogDialog::kShowPersistentLog},
};

// Menu resource 130: the view's context menu, and the save button's drop-down.
constexpr ui::MenuTemplate kContextMenu[] = {
    {ui::MenuTemplate::kItem, NLX_LogDialog::kCopy, L"&Copy\tCtrl+C"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_LogDialog::kClear, L"C&lear"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_LogDialog::kSelectAll, L"Select &All"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_LogDialog::kHelp, L"&Help...\tF1"},
};
constexpr ui::MenuTemplate kSaveMenu[] = {
    {ui::MenuTemplate::kItem, NLX_LogDialog::kSaveDisplayed, L"&Save Log (displayed)"},
    {ui::MenuTemplate::kItem, NLX_LogDialog::kSaveMemory, L"S&ave Log (memory)"},
};

// Pairs of a label and a pattern separated by bars; the double bar ends the list.
constexpr wchar_t kSaveFilter[] = L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

// Counts whole days first, then the time of day; a negative millisecond field counts as 0. One day
// after the epoch at 00:01:00.250 gives 86400000 + 60000 + 250 = 86460250.
int64_t UnixMilliseconds(const NLX_Timestamp& t) {
    return NLX_DaysFromCivil(t.year, t.month, t.day) * 86400000 +
           ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + std::max(t.millisecond, 0);
}

// Moving the bar to its maximum, after the cursor has been made visible, shows the last line even
// where the cursor alone would need less scrolling.
void ScrollToEnd(QPlainTextEdit& view) {
    view.ensureCursorVisible();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
}

// The window under the panel that takes the chosen command: the main frame,
// or the panel itself outside one.
ui::MenuOwner& CommandOwner(NLX_ModelViewDialog& panel) {
    if (ui::Frame* frame = panel.GetMainFrame())
        return *frame;
    return panel;
}

}  // namespace

// Tells FormatEntry how to convert a time. An invalid zone leaves the time as it is, which differs
// from passing no Zone at all: that converts to this computer's local time.
struct NLX_LogDialog::Zone {
    NLX_TimeZone zone;
    bool autoDst = false;
};

// ---- the view

NLX_LogEdit::NLX_LogEdit(ui::Window* owner, int id, QWidget* parent)
    : ui::MultiLineEdit(owner, id, true, parent) {
    // Without wrapping, one text block is one line on screen. AppendText counts blocks as lines
    // and RenderVisibleText draws one row per block, so both depend on this.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // With undo on, the document would keep the lines that AppendText deletes, and the kMaxLines
    // limit would no longer bound the memory used.
    setUndoRedoEnabled(false);
}

// Replaces the edit control's standard menu with the panel's commands; if the owner is not such a
// panel, no menu appears. A menu opened from the keyboard has no useful mouse position, so it
// opens just inside the view's top left corner.
void NLX_LogEdit::contextMenuEvent(QContextMenuEvent* event) {
    auto* panel = dynamic_cast<NLX_ModelViewDialog*>(Owner());
    if (panel == nullptr)
        return;
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5))
                                                                        : event->globalPos();
    ui::MenuOwner& owner = CommandOwner(*panel);
    QMenu menu(this);
    ui::BuildMenu(menu, kContextMenu, owner);
    ui::TrackPopupMenu(menu, point, owner);
}

// Draws the text straight from the document, starting at the first visible block and stopping at
// the bottom edge. Selection, cursor and horizontal scrolling are not reproduced: each line starts
// kPrintInset from the left.
void NLX_LogEdit::RenderVisibleText(QPainter& painter) {
    const QRect client = viewport()->rect();
    painter.fillRect(client, palette().color(QPalette::Base));
    painter.save();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.setClipRect(client);
    const QFontMetrics metrics(font());
    int y = client.top();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && y < client.bottom();
         block = block.next()) {
        // drawText takes the baseline, not the top of the line, hence the added ascent.
        painter.drawText(client.left() + kPrintInset, y + metrics.ascent(), block.text());
        y += metrics.lineSpacing();
    }
    painter.restore();
}

// ---- the panel

NLX_LogDialog::NLX_LogDialog(bool withToolBar, QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent), m_withToolBar(withToolBar) {
    AddCommands();
}

// The tool bar's model view is detached while this panel's members still exist; the tool bar was
// built on the panel's command map and is a child widget, which Qt deletes only in the base class
// destructor.
NLX_LogDialog::~NLX_LogDialog() {
    if (m_toolBar != nullptr)
        m_toolBar->GetModelView().AttachModel(nullptr, nullptr);
}

// The tool bar has to exist before ArrangeControls runs, because its height decides where the view
// starts.
bool NLX_LogDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    m_view = NLX_AttachControl<NLX_LogEdit>(*this, kView);
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    m_view->setFont(font);
    if (m_withToolBar)
        CreateToolBar();
    ArrangeControls(0, 0);
    return true;
}

// Leaves m_toolBar null when the button bitmap is not found or cannot be decoded. The panel then
// works without a bar, so each use of m_toolBar elsewhere checks for null.
void NLX_LogDialog::CreateToolBar() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_LOG, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return;
    m_toolBar = new NLX_ModelViewDialogToolBar(kToolBar, QString(), Commands(), this, this);
    m_toolBar->RemoveBarStyle(NLX_BAR_STYLE_BORDER_TOP | NLX_BAR_STYLE_BORDER_BOTTOM);
    m_toolBar->SetGripper(false);
    m_toolBar->SetBorders(false);
    m_toolBar->Load(kButtons, strip);
    // The save button keeps its own command and gains a drop-down part, which arrives in OnNotify
    // and opens kSaveMenu.
    m_toolBar->SetButtonDropDown(kSaveDisplayed, true, false);
    for (int id : {kShowProgramLog, kShowRecentLog, kShowPersistentLog})
        m_toolBar->ShowButtonText(id, true);
    m_toolBar->show();
    m_toolBar->lower();
}

// Pairs each command with an update handler that decides whether it is enabled or checked. The
// handlers can run before OnInitDialog has set m_view, so those that use the view test it for
// null.
void NLX_LogDialog::AddCommands() {
    ui::CommandMap& commands = Commands();
    commands.On(kSaveDisplayed, [this] { SaveDisplayed(); });
    commands.OnUpdate(kSaveDisplayed, [this](ui::CommandUpdate& u) { u.Enable(ViewHasText()); });
    commands.On(kSaveMemory, [this] { SaveMemory(); });
    // Follows the source that SaveMemory would read: the program log needs at least one entry,
    // while a device only needs to have an operations log, even an empty one.
    commands.OnUpdate(kSaveMemory, [this](ui::CommandUpdate& u) {
        bool enable = false;
        if (m_mode == kProgramLog) {
            const NLX_Log* log = NLX_Log::Instance();
            enable = log != nullptr && log->GetEntryCount() > 0;
        } else if (NLX_Camera* device = OpenDevice()) {
            enable = device->GetOperationsLog() != nullptr;
        }
        u.Enable(enable);
    });
    commands.On(kCopy, [this] { Copy(); });
    commands.OnUpdate(kCopy, [this](ui::CommandUpdate& u) {
        u.Enable(m_view != nullptr && m_view->textCursor().hasSelection());
    });
    commands.On(kSelectAll, [this] {
        if (m_view != nullptr)
            m_view->selectAll();
    });
    commands.OnUpdate(kSelectAll, [this](ui::CommandUpdate& u) { u.Enable(ViewHasText()); });
    commands.On(kClear, [this] { Clear(); });
    commands.OnUpdate(kClear, [](ui::CommandUpdate& u) { u.Enable(); });
    commands.On(kRefresh, [this] { Refresh(); });
    commands.OnUpdate(kRefresh, [this](ui::CommandUpdate& u) {
        NLX_Camera* device = OpenDevice();
        // OpenDevice returns a device only when there is a controller, so GetController needs no
        // check of its own here.
        u.Enable(device != nullptr && !GetController()->IsDeviceReserved(device, false));
    });
    commands.On(kShowProgramLog, [this] { SetMode(kProgramLog); });
    commands.OnUpdate(kShowProgramLog, [this](ui::CommandUpdate& u) {
        u.Enable();
        u.SetCheck(m_mode == kProgramLog ? 1 : 0);
    });
    commands.On(kShowRecentLog, [this] { SetMode(kRecentLog); });
    commands.OnUpdate(kShowRecentLog, [this](ui::CommandUpdate& u) {
        NLX_Camera* device = OpenDevice();
        u.Enable(device != nullptr && device->IsFeatureSupported(kFeatureRecentLog));
        u.SetCheck(m_mode == kRecentLog ? 1 : 0);
    });
    commands.On(kShowPersistentLog, [this] { SetMode(kPersistentLog); });
    commands.OnUpdate(kShowPersistentLog, [this](ui::CommandUpdate& u) {
        NLX_Camera* device = OpenDevice();
        u.Enable(device != nullptr && device->IsFeatureSupported(kFeaturePersistentLog));
        u.SetCheck(m_mode == kPersistentLog ? 1 : 0);
    });
}

// A result other than null guarantees that both the model and the controller are set. Callers rely
// on this and use GetController without a test.
NLX_Camera* NLX_LogDialog::OpenDevice() const {
    if (GetModel() == nullptr || GetController() == nullptr)
        return nullptr;
    return GetModel()->GetCamera();
}

bool NLX_LogDialog::ViewHasText() const {
    return m_view != nullptr && !m_view->document()->isEmpty();
}

// ---- layout

void NLX_LogDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    ArrangeControls(event->size().width(), event->size().height());
}

// Passing 0, 0 means the panel's present size, as OnInitDialog does. The bar takes the full width
// at the top, one pixel taller than its buttons: with buttons 30 high the view starts at 31.
void NLX_LogDialog::ArrangeControls(int width, int height) {
    if (m_view == nullptr)
        return;
    const int clientWidth = width == 0 && height == 0 ? this->width() : width;
    const int clientHeight = width == 0 && height == 0 ? this->height() : height;
    int top = 0;
    if (m_toolBar != nullptr) {
        top = m_toolBar->GetButtonsExtent().height() + 1;
        m_toolBar->setGeometry(0, 0, clientWidth, top);
    }
    m_view->setGeometry(0, top, clientWidth, std::max(clientHeight - top, 0));
    // AppendText leaves a scroll pending, since the view may not have had its final size then. It
    // is caught up only on a resize with real dimensions, and stays pending otherwise.
    if (!m_scrollPending || width == 0 || height == 0)
        return;
    // A user who has selected text or moved the cursor off the last line is reading, so the view
    // is not pulled to the end.
    const QTextCursor cursor = m_view->textCursor();
    if (cursor.hasSelection() || cursor.blockNumber() != m_view->document()->blockCount() - 1)
        return;
    m_view->setUpdatesEnabled(false);
    ScrollToEnd(*m_view);
    m_view->setUpdatesEnabled(true);
    m_view->viewport()->update();
    m_scrollPending = false;
}

// ---- appending

void NLX_LogDialog::AppendText(const std::wstring& text, int lines) {
    // Adds text holding the given number of lines joined by line feeds, with none at the end, and
    // deletes the oldest lines beyond kMaxLines. The count must match the text, because the number
    // of lines to delete is worked out from it. Zero lines do nothing.
    if (m_view == nullptr || lines <= 0)
        return;
    QTextDocument& document = *m_view->document();
    QString added = ui::ToQString(text);
    // Lines that the limit would delete at once are never inserted.
    if (lines > kMaxLines) {
        // Steps back one line feed per kept line, then cuts everything up to the last one found.
        // If the limit were 2, "a\nb\nc" would find the feeds at 3 and 1 and keep "b\nc".
        qsizetype from = added.size();
        for (int kept = 0; kept < kMaxLines && from > 0; ++kept)
            from = added.lastIndexOf(QLatin1Char('\n'), from - 1);
        added.remove(0, from + 1);
        lines = kMaxLines;
    }
    // An empty document still reports one block, so it is counted as 0 lines here.
    const int existing = document.isEmpty() ? 0 : document.blockCount();
    // The view follows new lines only while nothing is selected and the cursor is on the last
    // line. This must be read before the edits below move the cursor.
    QTextCursor selection = m_view->textCursor();
    const bool follow =
        !selection.hasSelection() && selection.blockNumber() == document.blockCount() - 1;
    bool suspended = false;
    int scroll = 0;
    // When not following, the view must appear to stand still, so painting is stopped and the
    // scroll position noted until both are restored below.
    if (!follow) {
        m_view->setUpdatesEnabled(false);
        suspended = true;
        scroll = m_view->verticalScrollBar()->value();
    }
    int removed = 0;
    // Kept as plain numbers because a QTextCursor is itself adjusted by edits to its document, and
    // the shift is worked out by hand below.
    int anchor = selection.anchor();
    int position = selection.position();
    QTextCursor edit(&document);
    // Groups the deletion and the insertion into one change, so the document is not laid out in
    // between.
    edit.beginEditBlock();
    if (existing + lines > kMaxLines) {
        if (!suspended) {
            m_view->setUpdatesEnabled(false);
            suspended = true;
        }
        // With a limit of 1000, 990 lines shown and 20 to add, the 10 oldest go. As lines was
        // capped above, this is never more than the existing lines.
        const int drop = existing + lines - kMaxLines;
        edit.movePosition(QTextCursor::Start);
        // NextBlock cannot step past the last block, so dropping every line selects to the end
        // instead. Otherwise the selection ends at the start of the first kept line and takes the
        // preceding line break with it.
        if (drop >= existing)
            edit.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        else
            edit.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
        // The selection began at position 0, so its end is the number of characters removed. It
        // has to be read before the removal resets it.
        removed = edit.position();
        edit.removeSelectedText();
    }
    // Tested after the deletion: if that emptied the document, a leading line feed would leave a
    // blank first line.
    const bool emptyNow = document.isEmpty();
    edit.movePosition(QTextCursor::End);
    edit.insertText(emptyNow ? added : QLatin1Char('\n') + added);
    edit.endEditBlock();
    if (follow) {
        edit.movePosition(QTextCursor::End);
        m_view->setTextCursor(edit);
        ScrollToEnd(*m_view);
        // Lets ArrangeControls repeat the scroll once the panel has been given its real size.
        m_scrollPending = true;
    } else {
        // The selected text stays selected, wherever the deletion moved it.
        const int end = document.characterCount() - 1;
        QTextCursor kept(&document);
        kept.setPosition(std::clamp(anchor - removed, 0, end));
        kept.setPosition(std::clamp(position - removed, 0, end), QTextCursor::KeepAnchor);
        m_view->setTextCursor(kept);
        // Setting the cursor can scroll the view to it, so the old scroll position is restored
        // afterwards.
        m_view->verticalScrollBar()->setValue(scroll);
    }
    if (suspended) {
        m_view->setUpdatesEnabled(true);
        m_view->viewport()->repaint();
    }
}

// ---- formatting

std::wstring NLX_LogDialog::FormatEntry(const NLX_LogEntry& entry, bool withTime,
                                        const Zone* zone) {
    // Builds one line: optional time, ticks since the previously formatted entry, type, optional
    // source position, text. It changes m_referenceTick, so entries must be formatted once each
    // and in display order, and the caller sets m_referenceTick to the first entry's tick to make
    // that line show 0.
    std::wstring time;
    if (withTime && entry.time.IsValid()) {
        NLX_Timestamp t = entry.time;
        if (zone == nullptr) {
            // The local offset is looked up for the entry's own moment, not for now, so an entry
            // from the other side of a daylight saving change still gets the right hour. An offset
            // of 3600 seconds turns 23:30 into 00:30 of the next day.
            const int64_t utc = UnixMilliseconds(t);
            t = NLX_TimestampFromUnixMilliseconds(
                utc + int64_t{NLX_GetClock().LocalOffsetSeconds(utc)} * 1000);
        } else if (zone->zone.IsValid()) {
            zone->zone.UtcToLocal(t, zone->autoDst);
        }
        t.ToString(time, NLX_FORMAT_DATE_TIME);
        // Three digits with leading zeros: 7 becomes .007, and a negative millisecond field
        // becomes .000.
        time += NLX_Format(L".%03d", std::max(t.millisecond, 0));
    }
    std::wstring source;
    const NLX_Log* log = NLX_Log::Instance();
    if (entry.shortName != nullptr && log != nullptr &&
        (log->GetOptions() & NLX_LOG_OPTION_SHOW_FILE_LINE) != 0)
        source = NLX_Format(L"%s(%d) ", entry.shortName, entry.line);
    // With the previous entry at tick 1000 and this one at 1250, the column shows 250.
    const auto ticks = static_cast<int32_t>(entry.tick - m_referenceTick);
    m_referenceTick = entry.tick;
    return NLX_Format(L"%s%8d %-12s %s%s", time, ticks, NLX_LogTypeName(entry.type), source,
                      entry.text);
}

// ---- the program log

void NLX_LogDialog::ShowCurrentLog() {
    if (m_mode == kProgramLog)
        ShowProgramLog();
    else
        ShowDeviceLog(m_mode);
}

void NLX_LogDialog::ShowProgramLog() {
    // Rebuilds the view from the whole log. Entries that arrive meanwhile may be both in the log
    // and in m_pending; m_rebuilding and m_lastShownId let the next DrainPending skip those, which
    // relies on ids that rise with each entry.
    m_rebuilding = true;
    m_lastShownId.reset();
    if (m_view != nullptr)
        m_view->clear();
    const NLX_Log* log = NLX_Log::Instance();
    if (log == nullptr)
        return;
    const bool withTime = (log->GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY) != 0;
    const size_t count = log->GetEntryCount();
    NLX_LogEntryHolder entry(new NLX_LogEntry);
    std::wstring text;
    int lines = 0;
    for (size_t i = 0; i < count; ++i) {
        // A failed read ends the loop, and the entries read so far are still shown.
        if (log->GetEntry(static_cast<int64_t>(i), *entry.get()) != NLX_STATUS_OK)
            break;
        if (!log->IsTypeEnabled(entry->type))
            continue;
        // Set at the first entry shown rather than the first in the log, since entries of disabled
        // types are skipped.
        if (lines == 0)
            m_referenceTick = entry->tick;
        else
            text += L'\n';
        text += FormatEntry(*entry.get(), withTime, nullptr);
        m_lastShownId = entry->id;
        ++lines;
    }
    // All lines go in with a single call, so the view is changed and painted once instead of once
    // per entry.
    AppendText(text, lines);
}

void NLX_LogDialog::OnTimer(uintptr_t id) {
    if (id != kDrainTimer) {
        NLX_ModelViewDialog::OnTimer(id);
        return;
    }
    // The timer is stopped before draining, not after, because DrainPending sets it again when it
    // cannot get the lock.
    KillTimer(kDrainTimer);
    DrainPending();
}

void NLX_LogDialog::DrainPending() {
    std::wstring text;
    int lines = 0;
    // The wait is bounded so that the window does not hang while another holder has the queue; on
    // failure the entries stay queued and the timer tries again.
    if (m_pending.GetLock().Wait(kQueueWait) != NLX_STATUS_OK) {
        SetTimer(kDrainTimer, kDrainDelay);
    } else {
        const NLX_Log* log = NLX_Log::Instance();
        const bool withTime =
            log != nullptr && (log->GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY) != 0;
        // Read once before the loop: the text is only collected there, so the view itself does not
        // change until AppendText.
        const bool viewEmpty = !ViewHasText();
        for (const NLX_LogEntryHolder& entry : m_pending.GetEntries()) {
            if (log != nullptr && !log->IsTypeEnabled(entry->type))
                continue;
            // The rebuild has shown it already.
            if (m_rebuilding && m_lastShownId && entry->id <= *m_lastShownId)
                continue;
            if (viewEmpty && lines == 0)
                m_referenceTick = entry->tick;
            if (lines != 0)
                text += L'\n';
            text += FormatEntry(*entry.get(), withTime, nullptr);
            ++lines;
        }
        // Entries skipped above are discarded too. The queue must be left empty, because
        // OnLogEvent starts the timer only when it finds it so.
        m_pending.GetEntries().clear();
        m_pending.GetLock().Release(1);
    }
    m_rebuilding = false;
    // Runs after the lock is released, so adding entries does not have to wait for the view to be
    // updated.
    AppendText(text, lines);
}

// Called by SetMode so that queued program entries are not drained into the view of another log.
// If the lock is not obtained within kQueueWait, the entries stay queued.
void NLX_LogDialog::DropPending() {
    if (m_pending.GetLock().Wait(kQueueWait) != NLX_STATUS_OK)
        return;
    m_pending.GetEntries().clear();
    m_pending.GetLock().Release(1);
}

NLX_Status NLX_LogDialog::OnLogEvent(NLX_ModelLogEvent& event) {
    if (m_mode != kProgramLog)
        return NLX_STATUS_OK;
    switch (event.kind) {
        case NLX_LOG_EVENT_NEW_ENTRIES: {
            if (!event.queue)
                return NLX_STATUS_OK;
            // Waits without limit, unlike the drain, because giving up here would lose the event's
            // entries.
            m_pending.GetLock().Wait(NLX_INFINITE);
            const bool wasEmpty = m_pending.GetEntries().empty();
            for (const NLX_LogEntryHolder& entry : event.queue->GetEntries())
                m_pending.GetEntries().push_back(entry);
            m_pending.GetLock().Release(1);
            // Only the first batch starts the timer. Later batches join the queue and are shown by
            // the same drain, so a burst of entries costs one update of the view.
            if (wasEmpty)
                SetTimer(kDrainTimer, kDrainDelay);
            break;
        }
        case NLX_LOG_EVENT_SETTINGS_CHANGED:
            // The settings decide which types are enabled and whether time and source appear, so
            // lines already shown may no longer fit and the whole view is rebuilt.
            ShowProgramLog();
            break;
        case NLX_LOG_EVENT_CLEARED:
            if (m_view != nullptr)
                m_view->clear();
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// ---- device logs

void NLX_LogDialog::ShowDeviceLog(int32_t mode) {
    // Shows the device's log if its type is the wanted mode. In the other cases m_statusText
    // receives an explanation, which is displayed at the end only if the view is still empty.
    NLX_Camera* device = OpenDevice();
    if (device == nullptr || m_view == nullptr)
        return;
    m_view->clear();
    NLX_ModelController* controller = GetController();
    m_statusText.clear();
    // While this panel holds the device, ShowProgress puts the state of the transfer into
    // m_statusText. The view is cleared again afterwards, so that text only returns if no entries
    // are found.
    if (controller->IsReservationValid(device, GetReservation())) {
        NLX_FileTransferRecord transfer;
        controller->GetFileTransferState(device, transfer);
        ShowProgress(transfer.status, transfer.state, static_cast<uint32_t>(transfer.progress1),
                     transfer.progress2);
        m_view->clear();
    }
    NLX_DeviceOperationsLog* log = device->GetOperationsLog();
    if (log == nullptr) {
        NLX_LoadStringResource(kTextLogUnsupported, m_statusText);
    } else if (log->GetLogType() == mode) {
        const size_t count = log->GetCount();
        if (count == 0) {
            NLX_LoadStringResource(kTextLogBlank, m_statusText);
        } else {
            std::optional<Zone> zone;
            if (NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
                // The zone is copied under the properties' lock, and the copy is used after the
                // lock is released.
                NLX_LockObject hold(properties->GetLock());
                if (NLX_DevicePropertiesTimeZones* zones = properties->GetTimeZones())
                    zone = Zone{zones->GetSelectedZone(), zones->GetAutoDst()};
            }
            std::wstring text;
            int lines = 0;
            for (size_t i = 0; i < count; ++i) {
                NLX_LogEntryHolder entry;
                if (log->GetEntry(static_cast<int64_t>(i), entry) != NLX_STATUS_OK)
                    break;
                if (lines == 0)
                    m_referenceTick = entry->tick;
                else
                    text += L'\n';
                // Device times come in the device's zone when it names one,
                // else as they are.
                Zone utc;
                // Null would make FormatEntry convert to this computer's time, so a device without
                // a zone gets an empty Zone instead.
                text += FormatEntry(*entry.get(), true, zone ? &*zone : &utc);
                ++lines;
            }
            AppendText(text, lines);
        }
    } else if (m_statusText.empty()) {
        // The device holds a log of another type. The hint to refresh gives way to the text of a
        // transfer already set above.
        NLX_LoadStringResource(kTextRefreshToRead, m_statusText);
    }
    if (!ViewHasText() && !m_statusText.empty())
        m_view->setPlainText(ui::ToQString(m_statusText));
}

void NLX_LogDialog::ShowProgress(NLX_Status status, int32_t state, uint32_t progress1,
                                 int32_t progress2) {
    // Milliseconds rounded to the nearest second: 1499 gives 1 and 1500 gives 2. For 3725000 the
    // line shows 01:02:05; the hours start again at 0 after 23.
    const uint32_t seconds = (progress1 + 500) / 1000;
    m_statusText = NLX_Format(L"%s: %d%% - %02d:%02d:%02d (%s)", NLX_FileStateText(state),
                              progress2, static_cast<int32_t>(seconds / 3600 % 24),
                              static_cast<int32_t>(seconds / 60 % 60),
                              static_cast<int32_t>(seconds % 60), NLX_GetStatusText(status));
    if (m_view != nullptr)
        m_view->setPlainText(ui::ToQString(m_statusText));
}

// The queue is emptied before the mode changes, and the rebuild comes last because ShowCurrentLog
// reads m_mode.
void NLX_LogDialog::SetMode(int32_t mode) {
    if (mode == m_mode)
        return;
    DropPending();
    m_mode = mode;
    ShowCurrentLog();
}

// The sinks are added before the log is first shown, so entries logged during the rebuild are
// queued rather than missed. If the reservation reports a transfer and a device log is selected,
// its progress is shown instead of the log.
NLX_Status NLX_LogDialog::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_ModelViewDialog::OnModelAttached(model);
    model->GetLogEventSource().AddSink(&GetModelView());
    const NLX_Status status = model->GetFileEventSource().AddSink(&GetModelView());
    const int32_t kinds[] = {NLX_TRANSFER_KIND_DEVICE_LOG};
    NLX_FileTransferRecord transfer;
    ReserveDevice(kinds, transfer);
    if (transfer.kind != 0 && m_mode != kProgramLog)
        ShowProgress(transfer.status, transfer.state, static_cast<uint32_t>(transfer.progress1),
                     transfer.progress2);
    else
        ShowCurrentLog();
    return status;
}

NLX_Status NLX_LogDialog::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_ModelViewDialog::OnModelDetached(model);
    model->GetLogEventSource().RemoveSink(&GetModelView());
    return model->GetFileEventSource().RemoveSink(&GetModelView());
}

// Events are ignored unless this panel's reservation is valid for the camera, so transfers
// belonging to others do not disturb the view.
NLX_Status NLX_LogDialog::OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) {
    NLX_ModelController* controller = GetController();
    if (controller == nullptr || !controller->IsReservationValid(event.camera, GetReservation()))
        return NLX_STATUS_OK;
    // The controller is told of a failure or finish before the mode is tested, so this happens
    // even while the program log is displayed.
    if (event.status != NLX_STATUS_OK || event.state == NLX_TRANSFER_STATE_FINISHED)
        controller->OnFileTransferState(event.camera, event.status, &GetModelView(),
                                        GetReservation());
    if (m_mode == kProgramLog)
        return NLX_STATUS_OK;
    // A failure that is not a finish goes to ShowProgress, whose line ends with the status text.
    if (event.state == NLX_TRANSFER_STATE_FINISHED)
        ShowCurrentLog();
    else
        ShowProgress(event.status, event.state, event.progress1, event.progress2);
    return NLX_STATUS_OK;
}

// ---- commands

void NLX_LogDialog::Copy() {
    if (m_view == nullptr)
        return;
    // The view separates lines with U+2029 inside a selection.
    QString text = m_view->textCursor().selectedText();
    // Both of Qt's separators are first reduced to one CR, and only then does each CR become CR
    // LF, so each line break yields exactly one pair.
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\r'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\r'));
    text.replace(QLatin1String("\r"), QLatin1String("\r\n"));
    NLX_Clipboard clipboard;
    NLX_Status status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.SetText(text.toStdWString());
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kTitleCopyError, status);
    }
}

// For the program log the view is not touched here; OnLogEvent empties it on
// NLX_LOG_EVENT_CLEARED. No such event is handled for device logs, so their view is rebuilt
// directly.
void NLX_LogDialog::Clear() {
    if (m_mode == kProgramLog) {
        if (NLX_Log* log = NLX_Log::Instance())
            log->ClearEntries();
        return;
    }
    if (NLX_Camera* device = OpenDevice())
        if (NLX_DeviceOperationsLog* log = device->GetOperationsLog())
            log->Clear();
    ShowCurrentLog();
}

// Repeats the checks of the update handler and also leaves when the program log is shown. The call
// only starts the reading: entries appear once OnCameraFileStateEvent reports the finish.
void NLX_LogDialog::Refresh() {
    NLX_Camera* device = OpenDevice();
    if (device == nullptr || m_mode == kProgramLog ||
        GetController()->IsDeviceReserved(device, false))
        return;
    const NLX_Status status =
        GetController()->ReadDeviceLog(device, m_mode, &GetModelView(), GetReservation());
    NLX_ShowStatusErrorId(kTitleReadError, status);
}

// Returns false and leaves the path unchanged when the dialog is cancelled. The command only
// selects the suggested name, ending in Display or Memory.
bool NLX_LogDialog::ChooseSaveFile(int command, std::wstring& path) {
    ui::FileDialogRequest request;
    request.save = true;
    request.overwritePrompt = true;
    request.filter = kSaveFilter;
    request.defaultExtension = L"txt";
    request.fileName =
        std::wstring(L"_KVXQuendrelLog") + (command == kSaveDisplayed ? L"Display" : L"Memory");
    if (!ui::GetFileDialogs().Run(request))
        return false;
    path = request.fileName;
    return true;
}

void NLX_LogDialog::SaveDisplayed() {
    std::wstring path;
    if (m_view == nullptr || !ChooseSaveFile(kSaveDisplayed, path))
        return;
    // UTF-8 with CR LF line ends: device names and replies keep every
    // character whatever the user's locale.
    QString text = m_view->toPlainText();
    // toPlainText separates lines with a single LF, so this cannot double an existing CR.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = text.toUtf8();
    std::string file;
    NLX_WideToUtf8(path, file);
    bool created = false;
    if (NLX_ReplaceFile(file, std::string_view(bytes.constData(), bytes.size()),
                        NLX_FILE_MODE_SHARED, &created) != 0)
        NLX_ShowStatusErrorId(kTitleSaveError, NLX_TRACED(NLX_STATUS_FILE_OPEN_FAILED));
}

// Writes the entries of the log itself, not the view: lines beyond kMaxLines and program entries
// of disabled types are included.
void NLX_LogDialog::SaveMemory() {
    std::wstring path;
    if (!ChooseSaveFile(kSaveMemory, path))
        return;
    NLX_LogTextFile writer(NLX_LOG_TEXT_FILE_UNLIMITED);
    writer.SetFixedFileName(path);
    if (!writer.Restart(true)) {
        NLX_ShowStatusErrorId(kTitleSaveError, NLX_TRACED(NLX_STATUS_FILE_OPEN_FAILED));
        return;
    }
    NLX_Status status = NLX_STATUS_OK;
    if (m_mode == kProgramLog) {
        const NLX_Log* log = NLX_Log::Instance();
        const size_t count = log != nullptr ? log->GetEntryCount() : 0;
        NLX_LogEntryHolder entry(new NLX_LogEntry);
        // The first failed read ends the loop, and its status is reported after the entries
        // already written have been flushed.
        for (size_t i = 0; i < count && status == NLX_STATUS_OK; ++i) {
            status = log->GetEntry(static_cast<int64_t>(i), *entry.get());
            if (status == NLX_STATUS_OK)
                writer.WriteEntry(*entry.get());
        }
    } else {
        NLX_Camera* device = OpenDevice();
        NLX_DeviceOperationsLog* log = device != nullptr ? device->GetOperationsLog() : nullptr;
        if (log == nullptr) {
            NLX_LOG(NLX_LOG_ERROR, L"The current device does not support this log type");
            status = NLX_STATUS_NO_MORE_ITEMS;
        } else {
            const size_t count = log->GetCount();
            for (size_t i = 0; i < count && status == NLX_STATUS_OK; ++i) {
                NLX_LogEntryHolder entry;
                status = log->GetEntry(static_cast<int64_t>(i), entry);
                if (status == NLX_STATUS_OK)
                    writer.WriteEntry(*entry.get());
            }
        }
    }
    writer.Flush(true);
    NLX_ShowStatusErrorId(kTitleSaveError, status);
}

// The drop-down rectangle is relative to the tool bar, so its lower left corner is mapped to the
// screen to open the menu directly beneath the button. Other notifications go to the base class.
intptr_t NLX_LogDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kToolBar && code == ui::code::kToolDropDown && m_toolBar != nullptr) {
        const auto& drop = static_cast<const ui::ToolDropDownNotify&>(record);
        QMenu menu(this);
        ui::BuildMenu(menu, kSaveMenu, *this);
        ui::TrackPopupMenu(menu, m_toolBar->mapToGlobal(drop.rect.bottomLeft()), *this);
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// False tells the caller that nothing was drawn. RenderVisibleText draws from the view's own
// origin, so the painter is first moved to the view's place in the panel and restored afterwards.
bool NLX_LogDialog::PrintClient(QPainter& painter) {
    if (m_view == nullptr || !m_view->isVisible())
        return false;
    painter.save();
    painter.translate(m_view->geometry().topLeft());
    m_view->RenderVisibleText(painter);
    painter.restore();
    return true;
}
