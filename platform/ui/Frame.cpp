/*
 * Implements the main window: it builds the menu bar and status bar, places tool bars and panes,
 * and sends commands through the route before its own handlers. Menu selections come in through
 * OnMenuSelect and end as text in the prompt pane. Bars and panes are kept twice, as pointers for
 * updates and as ids in m_siteOrder, and adding, removing or renumbering must keep the two in
 * step. Recent files and dropped files reach their owner through stored handlers.
 */
#include "platform/ui/Frame.h"

#include <QAbstractEventDispatcher>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>

#include "core/UserTexts.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/DockPane.h"
#include "platform/ui/QtString.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/ToolBar.h"

namespace ui {

Frame::Frame(QWidget* parent) : QMainWindow(parent) {
    setDockNestingEnabled(true);
    m_prompt = new QLabel(this);
    // Plain text keeps Qt from reading a prompt that looks like markup as rich text.
    m_prompt->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_prompt, 1);
    // Needs m_prompt, which SetPrompt writes to. During construction the call reaches Frame's own
    // GetMessageString, not an override in a derived class.
    OnMenuSelect(0);
    // aboutToBlock comes just before the event loop waits, so the buttons are refreshed after
    // pending events have been handled. The dispatcher must exist by now, so the application
    // object has to be created before the frame.
    m_idle = QObject::connect(QAbstractEventDispatcher::instance(),
                              &QAbstractEventDispatcher::aboutToBlock, this,
                              [this] { UpdateToolBars(); });
}

Frame::~Frame() {
    // The menus and the widgets go after this part of the frame: they must
    // not reach it on their way.
    QObject::disconnect(m_idle);
    for (DockPane* pane : m_panes) QObject::disconnect(pane, &QObject::destroyed, this, nullptr);
    for (QMenu* menu : findChildren<QMenu*>()) menu->disconnect();
}

void Frame::SetView(QWidget* view) {
    setCentralWidget(view);
}

void Frame::LoadMenu(std::span<const MenuTemplate> rows) {
    menuBar()->clear();
    BuildMenuBar(*menuBar(), rows, *this);
}

bool Frame::OpenMenuByMnemonic(QChar letter) {
    // The mnemonic is the letter after the ampersand, compared in lower case: F gives "&f", which
    // is found in "&File". The first match wins, and actions without a menu are passed over.
    QString wanted = QStringLiteral("&") + letter.toLower();
    for (QAction* action : menuBar()->actions()) {
        if (action->menu() && action->text().toLower().contains(wanted)) {
            menuBar()->setActiveAction(action);
            return true;
        }
    }
    return false;
}

void Frame::SetAccelerators(std::span<const AcceleratorTemplate> table) {
    m_accelerators = std::make_unique<Accelerators>(*this, table, *this);
}

bool Frame::OnCmdMsg(int id, CommandUpdate* update) {
    // The frame's own map is asked only when no target in the route took the id. Update requests
    // take the same path as commands; for a command, update is null.
    return RouteCommand(m_route, id, update) || m_commands.OnCmdMsg(id, update);
}

void Frame::SetPrompt(std::wstring_view text) {
    m_prompt->setText(ToQString(text));
}

QLabel* Frame::AddIndicator(int id, int width, std::wstring_view text) {
    auto* pane = new QLabel(ToQString(text), this);
    pane->setTextFormat(Qt::PlainText);
    pane->setFixedWidth(width);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(pane);
    // A second indicator with the same id takes over the lookup, while the earlier label stays in
    // the status bar.
    m_indicators[id] = pane;
    return pane;
}

QLabel* Frame::Indicator(int id) const {
    auto found = m_indicators.find(id);
    return found == m_indicators.end() ? nullptr : found->second;
}

void Frame::SetIndicatorText(int id, std::wstring_view text) {
    if (QLabel* pane = Indicator(id))
        pane->setText(ToQString(text));
}

// The icon sits at the pane's left, the text after it.
void Frame::SetIndicatorIcon(int id, const QIcon& icon) {
    constexpr int kIconSize = 16;
    QLabel* pane = Indicator(id);
    if (pane == nullptr)
        return;
    // The icon label is made on the first call and found by its object name later, so further
    // calls only change the picture.
    auto* image = pane->findChild<QLabel*>(QStringLiteral("icon"), Qt::FindDirectChildrenOnly);
    if (image == nullptr) {
        image = new QLabel(pane);
        image->setObjectName(QStringLiteral("icon"));
        image->setFixedSize(kIconSize, kIconSize);
        auto* row = new QHBoxLayout(pane);
        row->setContentsMargins(pane->frameWidth(), 0, 0, 0);
        row->addWidget(image, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // The pane draws its own text, so an indent of 17 pixels keeps it clear of the 16-pixel
        // icon.
        pane->setIndent(kIconSize + 1);
    }
    image->setPixmap(icon.pixmap(kIconSize, kIconSize));
}

int DockSiteOf(Qt::DockWidgetArea area) {
    switch (area) {
        case Qt::TopDockWidgetArea:
            return kDockSiteTop;
        case Qt::BottomDockWidgetArea:
            return kDockSiteBottom;
        case Qt::LeftDockWidgetArea:
            return kDockSiteLeft;
        case Qt::RightDockWidgetArea:
            return kDockSiteRight;
        default:
            return 0;
    }
}

int DockSiteOf(Qt::ToolBarArea area) {
    switch (area) {
        case Qt::TopToolBarArea:
            return kDockSiteTop;
        case Qt::BottomToolBarArea:
            return kDockSiteBottom;
        case Qt::LeftToolBarArea:
            return kDockSiteLeft;
        case Qt::RightToolBarArea:
            return kDockSiteRight;
        default:
            return 0;
    }
}

Qt::DockWidgetArea DockAreaOf(int site) {
    switch (site) {
        case kDockSiteBottom:
            return Qt::BottomDockWidgetArea;
        case kDockSiteLeft:
            return Qt::LeftDockWidgetArea;
        case kDockSiteRight:
            return Qt::RightDockWidgetArea;
        // Any site other than bottom, left and right falls back to the top, as in ToolBarAreaOf.
        default:
            return Qt::TopDockWidgetArea;
    }
}

Qt::ToolBarArea ToolBarAreaOf(int site) {
    switch (site) {
        case kDockSiteBottom:
            return Qt::BottomToolBarArea;
        case kDockSiteLeft:
            return Qt::LeftToolBarArea;
        case kDockSiteRight:
            return Qt::RightToolBarArea;
        default:
            return Qt::TopToolBarArea;
    }
}

// A 0 in the site's order marks the start of a new row. Adding bar 5, bar 7 in a new row and then
// bar 9 gives 5, 0, 7, 9. The first entry of a site gets no break, even with newRow set; panes at
// the same site count as entries too.
void Frame::AddBar(ToolBar* bar, int site, bool newRow) {
    std::vector<int>& order = m_siteOrder[site];
    if (newRow && !order.empty())
        addToolBarBreak(ToolBarAreaOf(site));
    if (newRow && !order.empty())
        order.push_back(0);
    addToolBar(ToolBarAreaOf(site), bar);
    order.push_back(bar->Id());
    m_toolBars.push_back(bar);
}

void Frame::AddPane(DockPane* pane, int site) {
    addDockWidget(DockAreaOf(site), pane);
    m_siteOrder[site].push_back(pane->Id());
    m_panes.push_back(pane);
    // When destroyed is emitted the DockPane part is already gone, so the lambda only compares the
    // pointer and calls nothing on the pane.
    QObject::connect(pane, &QObject::destroyed, this, [this, pane] { std::erase(m_panes, pane); });
}

void Frame::RemovePane(DockPane* pane) {
    if (std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        return;
    // Dropped first, so that the pane's later destruction does not call back into the frame, and
    // adding the pane again does not connect it twice. The pane itself is not deleted here.
    QObject::disconnect(pane, &QObject::destroyed, this, nullptr);
    removeDockWidget(pane);
    std::erase(m_panes, pane);
    for (auto& [site, order] : m_siteOrder) std::erase(order, pane->Id());
    m_carried.erase(pane->Id());
}

void Frame::RenumberPane(DockPane* pane, int id) {
    // The old id must be read before SetId, because the order and the carried fields are still
    // stored under it. Renumbering 7 to 9 turns the order 5, 0, 7 into 5, 0, 9 and moves the
    // fields from key 7 to key 9. A pane the frame does not hold just gets its new id.
    const int old = pane->Id();
    pane->SetId(id);
    if (std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        return;
    for (auto& [site, order] : m_siteOrder) std::replace(order.begin(), order.end(), old, id);
    if (auto carried = m_carried.extract(old))
        m_carried[id] = std::move(carried.mapped());
}

void Frame::UpdateToolBars() {
    for (ToolBar* bar : m_toolBars)
        if (bar->isVisible())
            bar->UpdateButtons();
}

bool Frame::GetMessageString(int id, std::wstring& text) {
    std::wstring full;
    NLX_LoadStringResource(id, full);
    text = NLX_StringPrompt(full);
    // The result tells whether the id has a string at all, not whether its prompt has text: a
    // string that starts with the line break gives an empty prompt and true.
    return !full.empty();
}

void Frame::OnInitMenuPopup(QMenu& menu) {
    if (m_recentFiles != nullptr)
        m_recentFiles->UpdateMenu(menu);
}

void Frame::SetRecentFileList(RecentFileList* list, std::function<bool(const std::wstring&)> open) {
    m_recentFiles = list;
    m_openRecent = std::move(open);
    if (list == nullptr)
        return;
    // One command is registered for each place the list can hold, not for each present file, so
    // the handlers keep working as the list fills. They look at m_recentFiles when run, so passing
    // null later turns them off.
    for (size_t i = 0; i < list->GetSize(); ++i) {
        const int id = kFileMruFirst + static_cast<int>(i);
        m_commands.On(id, [this, i] {
            if (m_recentFiles == nullptr || i >= m_recentFiles->Files().size())
                return;
            // The handler may change the list (an opened file moves to the front).
            const std::wstring path = m_recentFiles->Files()[i];
            if (m_openRecent && !m_openRecent(path)) {
                // The entry is searched for by path again, since its index may have changed while
                // the handler ran.
                const auto& files = m_recentFiles->Files();
                const auto found = std::find(files.begin(), files.end(), path);
                if (found != files.end())
                    m_recentFiles->Remove(static_cast<size_t>(found - files.begin()));
            }
        });
        m_commands.OnUpdate(id, [this, i](CommandUpdate& update) {
            // With four places and two files, places 0 and 1 are enabled and 2 and 3 are not.
            update.Enable(m_recentFiles != nullptr && i < m_recentFiles->Files().size());
        });
    }
}

void Frame::OnMenuSelect(int id) {
    // Id 0 shows the idle prompt; an id without a string clears the pane, so the previous
    // command's prompt does not linger.
    std::wstring text;
    if (id == 0)
        GetMessageString(kIdlePromptId, text);
    else if (!GetMessageString(id, text))
        text.clear();
    SetPrompt(text);
}

namespace {

std::vector<std::wstring> DroppedFiles(const QMimeData* data, const std::wstring& extension) {
    std::vector<std::wstring> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::wstring path = FromQString(url.toLocalFile());
        // The length test keeps the subtraction from wrapping below zero. For "/home/a.kvxdisplay"
        // and ".kvxdisplay" the last 11 of 18 characters are compared, from position 7. Letter
        // case counts, and an empty extension matches every local file.
        if (path.size() > extension.size() &&
            path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
            files.push_back(path);
    }
    return files;
}

}  // namespace

void Frame::SetFileDropHandler(std::wstring extension,
                               std::function<void(const std::wstring&)> handler) {
    m_dropExtension = std::move(extension);
    m_dropHandler = std::move(handler);
    // An empty handler turns drops off for the window.
    setAcceptDrops(static_cast<bool>(m_dropHandler));
}

void Frame::dragEnterEvent(QDragEnterEvent* event) {
    // One matching file is enough to accept the drag; Qt sends no drop for a drag that was not
    // accepted. Other files in the same drag are left out by dropEvent.
    if (m_dropHandler && !DroppedFiles(event->mimeData(), m_dropExtension).empty())
        event->acceptProposedAction();
}

void Frame::dropEvent(QDropEvent* event) {
    if (!m_dropHandler)
        return;
    // The paths are copied before the first handler runs, so the loop does not depend on the
    // event's data.
    const std::vector<std::wstring> files = DroppedFiles(event->mimeData(), m_dropExtension);
    if (files.empty())
        return;
    event->acceptProposedAction();
    for (const std::wstring& file : files) m_dropHandler(file);
}

}  // namespace ui
