#include "manager/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/Settings.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneStrings.h"
#include "manager/VostraneView.h"
#include "platform/ui/CommandImages.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Lists.h"
#include "platform/ui/QtString.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/Template.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/LogDialog.h"
#include "script/DeviceScript.h"

namespace {

using namespace vostrane;
using ui::MenuTemplate;

constexpr wchar_t kScriptPlaceholder[] = L"__DNT SCRIPT LIST";
constexpr wchar_t kNoScripts[] = L"No Scripts Available";
// The Scripts submenu's fixed items: Stop Scripts and the separator.
constexpr int kFixedScriptItems = 2;

const MenuTemplate kMenu[] = {
    {MenuTemplate::kPopup, 0, L"&File"},
    {MenuTemplate::kItem, ui::kFileNew, L"&New\tCtrl+N"},
    {MenuTemplate::kItem, ui::kFileOpen, L"&Open...\tCtrl+O"},
    {MenuTemplate::kItem, ui::kFileSave, L"&Save\tCtrl+S"},
    {MenuTemplate::kItem, ui::kFileSaveAs, L"Save &As..."},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, ui::kFileMruFirst, L"Recent File"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdAppExit, L"E&xit"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Edit"},
    {MenuTemplate::kItem, kIdPaste, L"&Paste\tCtrl+V"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdSelectAll, L"Select &All\tCtrl+A"},
    {MenuTemplate::kItem, kIdDeselectAll, L"Deselect A&ll\tEsc"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Device"},
    {MenuTemplate::kItem, kIdAddDevice, L"&Add Device ..."},
    {MenuTemplate::kItem, kIdRemoveDevices, L"Remo&ve Device(s)"},
    {MenuTemplate::kItem, kIdRefreshDevices, L"Refres&h Device(s)\tF5"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdOpenConfiguration, L"&Open Configuration/Template ..."},
    {MenuTemplate::kItem, kIdSaveConfiguration, L"&Save Configuration/Template ..."},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdReadConfiguration, L"&Read Configuration From Device"},
    {MenuTemplate::kItem, kIdSendConfiguration, L"S&end Configuration To Device"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdInstallSoftware, L"&Install Software"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"S&cripts"},
    {MenuTemplate::kItem, kIdStopScripts, L"&Stop Script(s)"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdFirstScript, kScriptPlaceholder},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdCancelPending, L"Cance&l Pending Operations"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Log"},
    {MenuTemplate::kItem, kIdClearLog, L"&Clear\tCtrl+E"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&View"},
    {MenuTemplate::kPopup, 0, L"&Toolbars and Docking Windows"},
    {MenuTemplate::kItem, kIdToolBar, L"Standard"},
    {MenuTemplate::kItem, kIdLogPane, L"Device Log"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, kIdCustomizeToolBars, L"Customize..."},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kItem, kIdViewStatusBar, L"&Status Bar"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"&Help"},
    {MenuTemplate::kItem, kIdAppAbout, L"&About KVX Vostrane..."},
    {MenuTemplate::kEnd, 0, nullptr},
};

const ui::AcceleratorTemplate kAccelerators[] = {
    {L"F5", kIdRefreshDevices},     {L"Ctrl+F5", kIdRefreshDevices}, {L"Ctrl+C", kIdCopy},
    {L"Ctrl+Ins", kIdCopy},         {L"Shift+Del", kIdCut},          {L"Ctrl+X", kIdCut},
    {L"Esc", kIdDeselectAll},       {L"Ctrl+V", kIdPaste},           {L"Shift+Ins", kIdPaste},
    {L"Ctrl+A", kIdSelectAll},      {L"Alt+Backspace", kIdUndo},     {L"Ctrl+Z", kIdUndo},
    {L"Ctrl+N", ui::kFileNew},      {L"Ctrl+O", ui::kFileOpen},      {L"Ctrl+P", kIdFilePrint},
    {L"Ctrl+S", ui::kFileSave},     {L"Ctrl+E", kIdClearLog},        {L"F6", kIdNextPane},
    {L"Shift+F6", kIdPreviousPane},
};

const ui::ToolBarTemplate kToolBarButtons[] = {
    {ui::kFileNew}, {ui::kFileOpen}, {ui::kFileSave}, {0}, {kIdPaste}, {0}, {kIdAddDevice}, {0},
    {kIdAppAbout},
};

// New, Open, Save, Paste, Add Device and About, 20 x 20 each, on magenta.
QImage ToolBarStrip() {
    constexpr int size = ui::ToolBar::kImageSize;
    QImage strip(size * 6, size, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter painter(&strip);
    ui::DrawFileCommandImages(painter);
    // Paste: a clipboard with a sheet on it
    painter.setBrush(QColor(170, 120, 60));
    painter.drawRect(3 * size + 3, 3, 13, 15);
    painter.setBrush(Qt::white);
    painter.drawRect(3 * size + 8, 8, 9, 10);
    // Add Device: a camera body and lens with a green plus
    painter.setBrush(QColor(90, 90, 90));
    painter.drawRect(4 * size + 2, 6, 11, 8);
    painter.drawPolygon(QPolygon({QPoint(4 * size + 13, 8), QPoint(4 * size + 17, 6),
                                  QPoint(4 * size + 17, 14), QPoint(4 * size + 13, 12)}));
    painter.setPen(QPen(QColor(0, 160, 0), 2));
    painter.drawLine(4 * size + 6, 15, 4 * size + 6, 19);
    painter.drawLine(4 * size + 4, 17, 4 * size + 8, 17);
    ui::DrawAboutImage(painter, 5);
    return strip;
}

// The file's name after the last "/" or "\" without its extension.
std::wstring ScriptTitle(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool IsWithin(const QWidget* widget, const QWidget* container) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (widget == container)
            return true;
    return false;
}

constexpr ui::ControlTemplate kButtonControls[] = {
    {NLX_ToolBarButtonsDialog::kButtons, ui::ControlKind::CheckList, nullptr, 0, 0, 0},
    {NLX_IDOK, ui::ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 1},
    {NLX_IDCANCEL, ui::ControlKind::PushButton, L"Cancel", 0, 0, 1},
};

constexpr ui::DialogTemplate kButtonsTemplate{L"Customize", kButtonControls, 160, 120};

}  // namespace

// ---- the log pane

CLogPane::CLogPane(QWidget* parent)
    : ui::DockPane(kIdLogPane, ui::ToQString(NLX_VostraneString(kIdsLogPaneTitle)), parent),
      m_log(new Geometry::CGeometryWnd<NLX_LogDialog>(false)) {
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_log->CreatePanel(holder);
    layout->addWidget(m_log);
    m_log->setFont(QApplication::font());
    m_log->show();
    setWidget(holder);
    setObjectName(QStringLiteral("DeviceLog"));
    m_wantedHeight = HorzSize().height();
}

CLogPane::~CLogPane() = default;

void CLogPane::resizeEvent(QResizeEvent* event) {
    ui::DockPane::resizeEvent(event);
    if (isVisible() && !isFloating() && height() >= m_wantedHeight)
        m_hasItsHeight = true;
}

bool CLogPane::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (m_routing)
        return false;
    m_routing = true;
    const bool handled = m_log->Commands().OnCmdMsg(id, update);
    m_routing = false;
    return handled;
}

// ---- the tool bar's buttons

NLX_ToolBarButtonsDialog::NLX_ToolBarButtonsDialog(ui::ToolBar& bar, QWidget* parent)
    : ui::Dialog(kButtonsTemplate, parent), m_bar(bar) {}

bool NLX_ToolBarButtonsDialog::OnInitDialog() {
    auto* list = Control<ui::CheckListBox>(kButtons);
    for (const ui::ToolBarTemplate& button : kToolBarButtons) {
        if (button.id == 0)
            continue;
        QAction* action = m_bar.Button(button.id);
        std::wstring text;
        NLX_LoadStringResource(button.id, text);
        const int index = list->AddString(NLX_StringTip(text));
        list->SetCheck(index, action != nullptr && action->isVisible() ? 1 : 0);
    }
    return ui::Dialog::OnInitDialog();
}

void NLX_ToolBarButtonsDialog::OnOK() {
    auto* list = Control<ui::CheckListBox>(kButtons);
    int index = 0;
    for (const ui::ToolBarTemplate& button : kToolBarButtons) {
        if (button.id == 0)
            continue;
        if (QAction* action = m_bar.Button(button.id))
            action->setVisible(list->GetCheck(index) != 0);
        ++index;
    }
    EndDialog(NLX_IDOK);
}

// ---- the frame

// The list view's own commands (printing), then the document's.
class CMainFrame::ViewCommands : public ui::CommandTarget {
  public:
    ViewCommands(CVostraneView& view, CVostraneDoc& document) : m_document(document) {
        m_commands.On(kIdFilePrint, [&view] { view.OnFilePrint(); });
        m_commands.On(kIdFilePrintDirect, [&view] { view.OnFilePrintDirect(); });
        m_commands.On(kIdFilePrintPreview, [&view] { view.OnFilePrintPreview(); });
        for (int id : {kIdFilePrint, kIdFilePrintDirect, kIdFilePrintPreview})
            m_commands.OnUpdate(
                id, [&view](ui::CommandUpdate& update) { update.Enable(view.GetRowCount() != 0); });
    }
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override {
        return m_commands.OnCmdMsg(id, update) || m_document.OnCmdMsg(id, update);
    }

  private:
    CVostraneDoc& m_document;
    ui::CommandMap m_commands;
};

CMainFrame::CMainFrame(NLX_ProgramSettings& settings, NLX_QuendrelModel& model,
                       NLX_ModelController& controller, CVostraneDoc& document,
                       ui::CommandTarget& app)
    : m_settings(settings),
      m_model(model),
      m_document(document),
      m_view(new CVostraneView(&document, this)) {
    SetView(m_view);
    LoadMenu(kMenu);
    SetAccelerators(kAccelerators);
    m_toolBar = new ui::ToolBar(kIdToolBar, ui::ToQString(NLX_VostraneString(kIdsToolBarName)),
                                *this, nullptr, this);
    m_toolBar->setObjectName(QStringLiteral("Standard"));
    m_toolBar->Load(kToolBarButtons, ui::MaskMagenta(ToolBarStrip()));
    AddBar(m_toolBar, ui::kDockSiteTop);
    // The status bar has the prompt pane only: Qt does not tell the lock
    // keys' states that the CAPS, NUM and SCRL panes would show.
    m_logPane = new CLogPane(this);
    AddPane(m_logPane, ui::kDockSiteBottom);
    m_logPane->GetLogDialog()->AttachModel(&model, &controller);
    m_viewCommands = std::make_unique<ViewCommands>(*m_view, document);
    SetCommandRoute({&app});
    AddCommands();
    m_view->OnInitialUpdate(&model, &controller);
    UpdateTitle();
}

CMainFrame::~CMainFrame() {
    if (m_logPane != nullptr)
        m_logPane->GetLogDialog()->AttachModel(nullptr, nullptr);
}

void CMainFrame::AddCommands() {
    ui::CommandMap& commands = Commands();
    auto enabled = [](ui::CommandUpdate& update) { update.Enable(); };
    commands.On(kIdClearLog, [this] { OnClearLog(); });
    commands.OnUpdate(kIdClearLog, enabled);
    commands.On(kIdCustomizeToolBars, [this] { OnCustomizeToolBars(); });
    commands.OnUpdate(kIdCustomizeToolBars, enabled);
    commands.On(kIdAppExit, [this] { close(); });
    commands.OnUpdate(kIdAppExit, enabled);
    commands.On(kIdNextPane, [this] { SwitchPane(); });
    commands.On(kIdPreviousPane, [this] { SwitchPane(); });
    commands.On(kIdViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    commands.OnUpdate(kIdViewStatusBar, [this](ui::CommandUpdate& update) {
        update.Enable();
        update.SetCheck(statusBar()->isVisible() ? 1 : 0);
    });
    commands.On(kIdToolBar, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    commands.OnUpdate(kIdToolBar, [this](ui::CommandUpdate& update) {
        update.Enable();
        update.SetCheck(m_toolBar->isVisible() ? 1 : 0);
    });
    commands.On(kIdLogPane, [this] { m_logPane->setVisible(!m_logPane->isVisible()); });
    commands.OnUpdate(kIdLogPane, [this](ui::CommandUpdate& update) {
        update.Enable();
        update.SetCheck(m_logPane->isVisible() ? 1 : 0);
    });
}

bool CMainFrame::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (!m_routing) {
        const bool logFirst = IsWithin(QApplication::focusWidget(), m_logPane);
        ui::CommandTarget* pair[2] = {m_viewCommands.get(), m_logPane};
        if (logFirst)
            std::swap(pair[0], pair[1]);
        if (pair[0]->OnCmdMsg(id, update) || pair[1]->OnCmdMsg(id, update)) {
            // New, Open and Save As change the document's name.
            if (update == nullptr)
                UpdateTitle();
            return true;
        }
        auto* popup = dynamic_cast<ui::CommandTarget*>(QApplication::activeWindow());
        if (popup != nullptr && popup != this) {
            m_routing = true;
            const bool handled = popup->OnCmdMsg(id, update);
            m_routing = false;
            if (handled)
                return true;
        }
    }
    return ui::Frame::OnCmdMsg(id, update);
}

void CMainFrame::OnInitMenuPopup(QMenu& menu) {
    ui::Frame::OnInitMenuPopup(menu);
    // The submenu keeps last time's scripts: it is known by its first item.
    const QList<QAction*> items = menu.actions();
    if (items.size() > kFixedScriptItems && ui::MenuItemId(*items.front()) == kIdStopScripts)
        FillScriptsMenu(menu);
}

void CMainFrame::FillScriptsMenu(QMenu& menu) {
    QList<QAction*> items = menu.actions();
    for (qsizetype i = kFixedScriptItems; i < items.size(); ++i) delete items[i];
    // No script file is no failure here: the submenu says so.
    const NLX_Status status = m_model.LoadBurnInScripts();
    if (status != NLX_STATUS_OK && status != NLX_STATUS_NO_MORE_ITEMS)
        NLX_TRACE(status);
    if (!m_model.IsBurnInScriptIndex(0)) {
        ui::InsertMenuItem(menu, kFixedScriptItems, kIdFirstScript, kNoScripts);
        return;
    }
    for (int32_t index = 0; m_model.IsBurnInScriptIndex(index); ++index) {
        const int id = kIdFirstScript + index;
        ui::InsertMenuItem(menu, kFixedScriptItems + index, id,
                           ScriptTitle(m_model.GetBurnInScript(index)->GetSourceName()));
        if (index + 1 == kMaxScriptItems) {
            NLX_LOG(NLX_LOG_INFO, L"No more scripts can be populated on the scripts menu");
            break;
        }
    }
}

void CMainFrame::OnClearLog() {
    if (NLX_Log* log = NLX_Log::Instance())
        log->ClearEntries();
}

void CMainFrame::OnCustomizeToolBars() {
    NLX_ToolBarButtonsDialog dialog(*m_toolBar, this);
    dialog.DoModal();
}

void CMainFrame::SwitchPane() {
    if (IsWithin(QApplication::focusWidget(), m_logPane))
        m_view->GetList()->setFocus();
    else if (m_logPane->isVisible())
        m_logPane->GetLogDialog()->GetView()->setFocus();
}

void CMainFrame::UpdateTitle() {
    const std::wstring program = NLX_VostraneString(kIdsAppTitle);
    const std::wstring& path = m_document.GetPathName();
    if (path.empty()) {
        setWindowTitle(ui::ToQString(program));
        return;
    }
    setWindowTitle(ui::ToQString(ScriptTitle(path) + L" - " + program));
}

bool CMainFrame::GetMessageString(int id, std::wstring& text) {
    if (id > kIdFirstScript && id <= kIdLastScript)
        id = kIdFirstScript;
    const std::wstring own = NLX_VostraneString(id);
    if (own.empty())
        return ui::Frame::GetMessageString(id, text);
    text = NLX_StringPrompt(own);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_model.FireApplicationEvent(true)) {
        event->ignore();
        return;
    }
    if (!m_document.SaveModified()) {
        event->ignore();
        return;
    }
    m_model.FireApplicationEvent(false);
    m_logPane->GetLogDialog()->AttachModel(nullptr, nullptr);
    NLX_SaveWindowPlacement(m_settings, *this);
    ui::Frame::closeEvent(event);
}

// A layout of a frame too small for the pane (the first start, with no
// placement stored, shows the default size) shrinks it to its title for good,
// so the pane asks for its height at each resize until a layout has given it.
void CMainFrame::SizeLogPane() {
    if (isVisible() && m_logPane->isVisible() && !m_logPane->HasItsHeight())
        resizeDocks({m_logPane}, {m_logPane->WantedHeight()}, Qt::Vertical);
}

void CMainFrame::showEvent(QShowEvent* event) {
    ui::Frame::showEvent(event);
    SizeLogPane();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    ui::Frame::resizeEvent(event);
    SizeLogPane();
}

void CMainFrame::changeEvent(QEvent* event) {
    ui::Frame::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange)
        m_logPane->GetLogDialog()->setFont(QApplication::font());
}
