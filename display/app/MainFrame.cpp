/*
 * Builds the main window around the view, routes its commands and moves it between the normal
 * frame and two frameless modes. The first step out of the normal frame stores placement, geometry
 * and bar states, which are read on the way back, by CurrentPlacement and at close. The key, timer
 * and close handlers all test fullScreenMode, which SetFullScreenMode sets last. Keys arrive by
 * two paths: an event filter on the application, and PreTranslateKeyDown, which the view calls.
 * ShowInitialWindow is called once the first document is open, so that its placement can be used.
 */
#include "display/app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

#include "core/Settings.h"
#include "display/config/MorikelDoc.h"
#include "platform/ui/CommandImages.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/WindowPlacement.h"

namespace {

using ui::MenuTemplate;

// The keys named after a tab are bound in kAccelerators, so a changed key has to be changed in
// both tables. Each kPopup needs its own kEnd.
const MenuTemplate kMenu[] = {
    {MenuTemplate::kPopup, 0, L"&File"},
    {MenuTemplate::kItem, ui::kFileNew, L"&New\tCtrl+N"},
    {MenuTemplate::kItem, ui::kFileOpen, L"&Open...\tCtrl+O"},
    {MenuTemplate::kItem, ui::kFileSave, L"&Save\tCtrl+S"},
    {MenuTemplate::kItem, ui::kFileSaveAs, L"Save &As..."},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, ui::kFileMruFirst, L"Recent File"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&View"},
    {MenuTemplate::kItem, NLX_ID_VIEW_TOOLBAR, L"&Toolbar"},
    {MenuTemplate::kItem, NLX_ID_VIEW_STATUS_BAR, L"&Status Bar"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, NLX_ID_FULL_SCREEN, L"&Full Screen\tF11"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Display"},
    {MenuTemplate::kItem, NLX_ID_PLAY_ALL, L"&Play All"},
    {MenuTemplate::kItem, NLX_ID_STOP_ALL, L"&Stop All"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, NLX_ID_CONFIGURE_DISPLAY, L"&Configure Display..."},
    {MenuTemplate::kItem, NLX_ID_LAUNCH_QUENDREL, L"Launch &Quendrel"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Help"},
    {MenuTemplate::kItem, NLX_ID_APP_ABOUT, L"&About KVX Morikel..."},
    {MenuTemplate::kEnd, 0, nullptr},
};

const ui::AcceleratorTemplate kAccelerators[] = {
    {L"Ctrl+N", ui::kFileNew},
    {L"Ctrl+O", ui::kFileOpen},
    {L"Ctrl+S", ui::kFileSave},
    {L"F11", NLX_ID_FULL_SCREEN},
};

// The four commands take the pictures of ToolBarStrip in order. The 0 entry has no picture, so
// About uses picture 3 although it is the fifth entry.
const ui::ToolBarTemplate kButtons[] = {
    {ui::kFileNew}, {ui::kFileOpen}, {ui::kFileSave}, {0}, {NLX_ID_APP_ABOUT},
};

// 0xE800 is 59392, the same number as NLX_ID_VIEW_TOOLBAR.
constexpr int kToolBarId = 0xE800;

// New, Open, Save and About, 20 x 20 each, on magenta.
QImage ToolBarStrip() {
    constexpr int size = ui::ToolBar::kImageSize;
    QImage strip(size * 4, size, QImage::Format_RGB32);
    // Format_RGB32 keeps no transparency, so the background is marked by its colour, which the
    // constructor has masked by ui::MaskMagenta.
    strip.fill(QColor(255, 0, 255));
    QPainter painter(&strip);
    ui::DrawFileCommandImages(painter);
    ui::DrawAboutImage(painter, 3);
    return strip;
}

// NLX_Rect's right and bottom lie just outside the area, while QRect's corner points lie inside
// it: left 100 and right 900 become 100 and 899, still 800 wide.
QRect ToQRect(const NLX_Rect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

CMainFrame::CMainFrame(NLX_ProgramSettings& settings, CMorikelDoc& document, ui::CommandTarget& app)
    : m_settings(settings), m_document(document), m_view(new CMorikelView(document, this)) {
    SetView(m_view);
    LoadMenu(kMenu);
    SetAccelerators(kAccelerators);
    m_toolBar = new ui::ToolBar(kToolBarId, QStringLiteral("Standard"), *this, nullptr, this);
    m_toolBar->Load(kButtons, ui::MaskMagenta(ToolBarStrip()));
    AddBar(m_toolBar, ui::kDockSiteTop);
    statusBar();
    Commands().On(NLX_ID_FULL_SCREEN, [this] { CycleFullScreen(); });
    Commands().On(NLX_ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    Commands().OnUpdate(NLX_ID_VIEW_TOOLBAR, [this](ui::CommandUpdate& update) {
        update.Enable();
        update.SetCheck(m_toolBar->isVisible() ? 1 : 0);
    });
    Commands().On(NLX_ID_VIEW_STATUS_BAR,
                  [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    Commands().OnUpdate(NLX_ID_VIEW_STATUS_BAR, [this](ui::CommandUpdate& update) {
        update.Enable();
        update.SetCheck(statusBar()->isVisible() ? 1 : 0);
    });
    // The view hands the commands it does not know to the document, so the document needs no entry
    // here.
    SetCommandRoute({m_view, &app});
    m_view->SetKeyFilter(this);
    m_view->OnInitialUpdate();
    // On the application object the filter sees keys for whichever child has the focus;
    // eventFilter narrows them to this window.
    qApp->installEventFilter(this);
    // Laid out hidden at its default size, as a frame is made: the first
    // document's video starts at the view's real size, not at a child's
    // unlaid 100 x 30.
    adjustSize();
    layout()->activate();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    ui::KillTimers(this);
    // The view is a child widget and is deleted only by the base class, after this part of the
    // frame has gone, so it must not keep the pointer.
    m_view->SetKeyFilter(nullptr);
}

void CMainFrame::ShowInitialWindow() {
    if (noDocumentPlacement) {
        NLX_RestoreWindowPlacement(m_settings, *this);
    } else {
        NLX_ApplyWindowPlacement(*this, documentPlacement);
        // In full screen the bars stay hidden; toolBarShown and statusBarShown then wait for the
        // way back.
        if (!IsFullScreen())
            ApplyBars();
    }
    // Shown before ShowVideo, which activates the window only when it is visible.
    show();
    m_view->ShowVideo();
    m_view->OnActivateView(true);
}

void CMainFrame::CycleFullScreen() {
    const uint32_t mode =
        windowFlags().testFlag(Qt::FramelessWindowHint) ? fullScreenMode : NLX_FULL_SCREEN_NONE;
    if (mode == NLX_FULL_SCREEN_NONE)
        SetFullScreenMode(NLX_FULL_SCREEN_WORKAREA);
    else if (mode == NLX_FULL_SCREEN_WORKAREA)
        SetFullScreenMode(NLX_FULL_SCREEN_MONITOR);
    else
        SetFullScreenMode(NLX_FULL_SCREEN_NONE);
}

void CMainFrame::SetFullScreenMode(uint32_t mode) {
    if (mode == NLX_FULL_SCREEN_NONE) {
        if (IsFullScreen()) {
            ui::KillTimer(this, kMenuTimer);
            menuBar()->show();
            m_toolBar->setVisible(toolBarShown);
            statusBar()->setVisible(statusBarShown);
            // Qt hides a window whose flags change, so show() has to follow, here and in the
            // branches below.
            setWindowFlag(Qt::FramelessWindowHint, false);
            setGeometry(m_savedGeometry);
            show();
        }
        fullScreenMode = mode;
        return;
    }
    // Hidden on the step between the two frameless modes too, as Alt may have brought the bar
    // back.
    menuBar()->hide();
    // Only the step out of the normal frame saves. Saving again between the frameless modes would
    // store the frameless rectangle and the hidden bars as the normal state.
    if (!IsFullScreen()) {
        toolBarShown = m_toolBar->isVisible();
        statusBarShown = statusBar()->isVisible();
        m_toolBar->hide();
        statusBar()->hide();
        NLX_GetWindowPlacementOnMonitor(this, savedPlacement);
        m_savedGeometry = geometry();
    }
    // Read while the frame is still there, so that the borders are included.
    const QRect outer = frameGeometry();
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (mode == NLX_FULL_SCREEN_MONITOR) {
        QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        setGeometry(on->geometry());
        show();
        raise();
    } else {
        // QRect's right() is left + width - 1: a window at 100 that is 800 wide gives 899, and the
        // added 1 makes the outer edge 900.
        NLX_Rect rect{outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1};
        NLX_ClipRectToMonitor(rect, NLX_CLIP_WORKAREA);
        setGeometry(ToQRect(rect));
        show();
    }
    // Set last: until here IsFullScreen answers for the mode being left, which the saving step
    // above depends on.
    fullScreenMode = mode;
}

// The view asks this before it handles a key itself. True ends the key there, so the Escape that
// leaves full screen does not also clear the cell selection.
bool CMainFrame::PreTranslateKeyDown(uint32_t virtualKey) {
    if (!IsFullScreen() || virtualKey != NLX_VK_ESCAPE)
        return false;
    SetFullScreenMode(NLX_FULL_SCREEN_NONE);
    return true;
}

// A lone Alt press in full screen brings the menu bar back for a while.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return ui::Frame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (widget == nullptr || widget->window() != this || key->isAutoRepeat())
        return ui::Frame::eventFilter(watched, event);
    // While the menu bar is hidden the Alt press and its release are the
    // frame's: the menu bar shows without entering its keyboard mode.
    const bool alt = key->key() == Qt::Key_Alt;
    // Worked out before OnAlt can show the menu bar, so the release that brings the bar up is
    // still kept from it. Once the bar is visible, Alt reaches it as usual.
    const bool taken = alt && IsFullScreen() && !menuBar()->isVisible();
    if (type == QEvent::ShortcutOverride)
        return taken || ui::Frame::eventFilter(watched, event);
    if (type == QEvent::KeyPress) {
        // Every press sets this anew: Alt followed by F gives true, then false, so the later
        // release of Alt does nothing.
        m_altAlone = alt;
        // Only for the focus on the frame itself. With the focus in the video widget, Escape comes
        // through PreTranslateKeyDown.
        if (IsFullScreen() && key->key() == Qt::Key_Escape && widget == this) {
            SetFullScreenMode(NLX_FULL_SCREEN_NONE);
            return true;
        }
        return taken || ui::Frame::eventFilter(watched, event);
    }
    const bool alone = alt && m_altAlone;
    m_altAlone = false;
    if (alone)
        OnAlt();
    return taken || ui::Frame::eventFilter(watched, event);
}

void CMainFrame::OnAlt() {
    if (!IsFullScreen())
        return;
    if (!menuBar()->isVisible())
        menuBar()->show();
    ui::SetTimer(this, kMenuTimer, kMenuShownMs);
}

void CMainFrame::OnTimerDue(uintptr_t id) {
    if (id != kMenuTimer)
        return;
    ui::KillTimer(this, kMenuTimer);
    if (!IsFullScreen() || !menuBar()->isVisible())
        return;
    // Alt at 0 ms leads to a check at 2000 ms. If a menu is open or the bar has the focus then,
    // the next check is at 3000 ms, and so on until one finds the bar idle.
    if (menuBar()->hasFocus() || QApplication::activePopupWidget() != nullptr)
        ui::SetTimer(this, kMenuTimer, kMenuRecheckMs);
    else
        menuBar()->hide();
}

NLX_WindowPlacement CMainFrame::CurrentPlacement() const {
    if (IsFullScreen())
        return savedPlacement;
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(this, placement);
    return placement;
}

void CMainFrame::ApplyBars() {
    m_toolBar->setVisible(toolBarShown);
    statusBar()->setVisible(statusBarShown);
}

// In full screen the normal window that was left is stored, not the
// full-screen rectangle.
void CMainFrame::closeEvent(QCloseEvent* event) {
    // A refused save question keeps the window open, and no placement has been stored yet.
    if (!m_document.SaveModified()) {
        event->ignore();
        return;
    }
    if (IsFullScreen()) {
        // Only the values in memory change here; CMorikelApp::ExitInstance saves the settings.
        m_settings.mainWnd.value = savedPlacement.normalPosition;
        m_settings.mainWndMax.value =
            savedPlacement.showCommand == NLX_WindowPlacement::kShowMaximized ? 1 : 0;
    } else {
        NLX_SaveWindowPlacement(m_settings, *this);
    }
    ui::Frame::closeEvent(event);
}
