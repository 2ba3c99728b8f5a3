#include "quendrel/uiframework/ComponentHost.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cwctype>
#include <iterator>

#include "camera/CameraGlobalOption.h"
#include "core/Clipboard.h"
#include "core/Guid.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kExitCommand = 57665;
constexpr int kFocusSinkId = 65535;
constexpr const wchar_t* kExpanded = L"expanded";
constexpr const wchar_t* kContracted = L"contracted";

const ui::DialogTemplate kHostTemplate{L"", {}, 224, 49};
constexpr uint32_t kDeveloperOption = 8;

// Menu 171's popup; the tab and panel commands are the owners'.
constexpr ui::MenuTemplate kPanelMenu[] = {
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33363, L"&Add Tab"},
    {ui::MenuTemplate::kItem, 33364, L"Remo&ve Tab"},
    {ui::MenuTemplate::kItem, 33366, L"Re&name Tab"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33147, L"&Copy Panel Layout"},
    {ui::MenuTemplate::kItem, 33149, L"&Paste Panel Layout"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33153, L"&Rename Panel"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33145, L"H&ide Panel"},
    {ui::MenuTemplate::kItem, 33144, L"&Delete Panel"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_ID_COMPONENT_HELP, L"&Help...\tF1"},
};

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
    });
}

// Registry entry i in key order; null outside.
const NLX_ComponentFactoryEntry* EntryAt(int index) {
    const auto& registry = NLX_GetComponentFactoryMap();
    if (index < 0 || index >= static_cast<int>(registry.size()))
        return nullptr;
    return &std::next(registry.begin(), index)->second;
}

// "&" drops, "&&" is a literal "&".
std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == L'&') {
            if (at + 1 < text.size() && text[at + 1] == L'&')
                plain += text[++at];
            continue;
        }
        plain += text[at];
    }
    return plain;
}

// The window's focusable descendants in their focus-chain order.
void AppendTabStops(QWidget& window, std::vector<QWidget*>& stops) {
    for (QWidget* at = window.nextInFocusChain(); at != &window && window.isAncestorOf(at);
         at = at->nextInFocusChain()) {
        if (at->focusPolicy() & Qt::TabFocus)
            stops.push_back(at);
    }
}

}  // namespace

NLX_ComponentHost::NLX_ComponentHost(QWidget* parent) : ui::Dialog(kHostTemplate, parent) {
    m_commands.On(NLX_ID_COMPONENT_HELP, [this] {
        if (NLX_Component* focused = GetFocusedComponent())
            ShowHelp(*focused);
    });
    m_captionFont = QApplication::font();
    const int dpi = std::max(1, logicalDpiY());
    m_captionFontSize = std::abs(QFontInfo(m_captionFont).pixelSize()) * 72 / dpi;
    UpdateMetrics();
}

NLX_ComponentHost::~NLX_ComponentHost() {
    m_cells.clear();
    for (auto& component : m_components) component->Destroy();
    m_components.clear();
}

bool NLX_ComponentHost::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    return false;
}

void NLX_ComponentHost::UpdateMetrics() {
    const bool captions = m_components.size() > 1 || m_showCaptions;
    m_params.outerMarginX = m_params.outerMarginY = captions ? 4 : 0;
    m_params.columnGap = m_params.rowGap = 4;
    m_params.captionHeight = captions ? m_captionFontSize + 12 : 0;
    m_params.innerLeft = captions ? 6 : 3;
    m_params.innerTop = m_params.innerRight = m_params.innerBottom = 4;
}

void NLX_ComponentHost::NotifyParent(int code) {
    if (auto* parent = dynamic_cast<ui::Window*>(parentWidget()))
        parent->Notify(ControlId(this), code);
}

NLX_Status NLX_ComponentHost::AddComponent(const std::wstring& name, int32_t column, int32_t row,
                                           int32_t widthPercent, int32_t heightPercent,
                                           int32_t state) {
    if (state != NLX_COMPONENT_EXPANDED && state != NLX_COMPONENT_CONTRACTED)
        state = NLX_COMPONENT_EXPANDED;
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(name);
    if (entry == nullptr || entry->create == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Component not found: '%s'", name.c_str());
        return NLX_STATUS_OK;
    }
    if (column < 0 || row < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Component invalid column or row: (%d, %d)", column, row);
        return NLX_STATUS_OK;
    }
    if (m_focusSink)
        m_focusSink->hide();
    const NLX_ComponentDescriptor descriptor{
        this,         static_cast<int32_t>(m_components.size()) + 1,
        name,         entry->titleStringId,
        column,       row,
        widthPercent, heightPercent};
    std::unique_ptr<NLX_Component> component;
    if (const NLX_Status status = entry->create(descriptor, component); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    component->AttachModel(m_model, m_controller);
    component->SetState(state);
    if (state == NLX_COMPONENT_CONTRACTED)
        component->Show(false);
    m_components.push_back(std::move(component));
    UpdateMetrics();
    SortComponents();
    StackComponentWindows();
    NotifyParent(NLX_HOSTN_COMPONENT_ADDED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHost::RemoveComponent(NLX_Component* component) {
    const auto found =
        std::find_if(m_components.begin(), m_components.end(),
                     [component](const auto& held) { return held.get() == component; });
    if (found == m_components.end())
        return NLX_STATUS_OK;
    m_cells.clear();
    std::unique_ptr<NLX_Component> removed = std::move(*found);
    m_components.erase(found);
    removed->Show(false);
    removed->AttachModel(nullptr, nullptr);
    removed.reset();
    UpdateMetrics();
    SortComponents();
    StackComponentWindows();
    // A lone panel is always laid out in full.
    if (m_components.size() == 1)
        m_components.front()->Show(true);
    NotifyParent(NLX_HOSTN_COMPONENT_REMOVED);
    FocusComponents();
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHost::RemoveComponentByName(const std::wstring& name) {
    return RemoveComponent(FindComponent(name));
}

NLX_Status NLX_ComponentHost::RemoveAllComponents() {
    m_cells.clear();
    while (!m_components.empty()) {
        std::unique_ptr<NLX_Component> removed = std::move(m_components.front());
        m_components.erase(m_components.begin());
        removed->Show(false);
        removed->AttachModel(nullptr, nullptr);
        removed.reset();
        NotifyParent(NLX_HOSTN_COMPONENT_REMOVED);
    }
    return NLX_STATUS_OK;
}

NLX_Component* NLX_ComponentHost::FindComponent(const std::wstring& name) const {
    for (const auto& component : m_components) {
        if (SameNoCase(component->GetName(), name))
            return component.get();
    }
    return nullptr;
}

NLX_Component* NLX_ComponentHost::FindComponentAt(int32_t column, int32_t row) const {
    for (const auto& component : m_components) {
        if (component->GetColumn() == column && component->GetRow() == row)
            return component.get();
    }
    return nullptr;
}

int32_t NLX_ComponentHost::CountInRow(int32_t row) const {
    return static_cast<int32_t>(std::count_if(m_components.begin(), m_components.end(),
                                              [row](const auto& c) { return c->GetRow() == row; }));
}

int32_t NLX_ComponentHost::CountInColumn(int32_t column) const {
    return static_cast<int32_t>(
        std::count_if(m_components.begin(), m_components.end(),
                      [column](const auto& c) { return c->GetColumn() == column; }));
}

void NLX_ComponentHost::InsertRow(int32_t row) {
    for (auto& component : m_components) {
        if (component->GetRow() >= row)
            component->SetRow(component->GetRow() + 1);
    }
    SortComponents();
}

void NLX_ComponentHost::DeleteRow(int32_t row) {
    if (m_params.rows == 0)
        return;
    for (auto& component : m_components) {
        if (component->GetRow() > row)
            component->SetRow(component->GetRow() - 1);
    }
    SortComponents();
}

void NLX_ComponentHost::DeleteColumn(int32_t column) {
    if (m_params.columns == 0)
        return;
    for (auto& component : m_components) {
        if (component->GetColumn() > column)
            component->SetColumn(component->GetColumn() - 1);
    }
    SortComponents();
}

void NLX_ComponentHost::SortComponents() {
    std::stable_sort(m_components.begin(), m_components.end(), [](const auto& a, const auto& b) {
        return a->GetRow() != b->GetRow() ? a->GetRow() < b->GetRow()
                                          : a->GetColumn() < b->GetColumn();
    });
    int32_t columns = 0;
    int32_t rows = 0;
    for (const auto& component : m_components) {
        columns = std::max(columns, component->GetColumn() + 1);
        rows = std::max(rows, component->GetRow() + 1);
    }
    m_params.columns = columns;
    m_params.rows = rows;
}

void NLX_ComponentHost::StackComponentWindows() {
    QWidget* previous = nullptr;
    std::vector<QWidget*> tabStops;
    for (const auto& component : m_components) {
        std::unique_ptr<NLX_ComponentWindowIterator> iterator;
        if (const NLX_Status status = component->CreateWindowIterator(iterator);
            status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            break;
        }
        QWidget* window = nullptr;
        if (iterator->First(window) != NLX_STATUS_OK)
            continue;
        if (previous)
            window->stackUnder(previous);
        else
            window->raise();
        previous = window;
        AppendTabStops(*window, tabStops);
    }
    for (size_t at = 1; at < tabStops.size(); ++at)
        QWidget::setTabOrder(tabStops[at - 1], tabStops[at]);
}

void NLX_ComponentHost::ShowComponents(bool show) {
    for (auto& component : m_components)
        component->Show(show && component->GetState() != NLX_COMPONENT_CONTRACTED);
}

void NLX_ComponentHost::NotifyComponentsVisible(bool visible) {
    for (auto& component : m_components) component->NotifyVisible(visible);
}

bool NLX_ComponentHost::ShowComponent(const std::wstring& name) {
    NLX_Component* component = FindComponent(name);
    if (component == nullptr)
        return false;
    const bool wasExpanded = component->GetState() == NLX_COMPONENT_EXPANDED;
    if (!wasExpanded)
        component->SetState(NLX_COMPONENT_EXPANDED);
    component->Show(true);
    component->FocusFirstControl();
    if (!wasExpanded) {
        RecalcLayoutToClient();
        update();
    }
    return true;
}

NLX_Component* NLX_ComponentHost::GetFocusedComponent() const {
    for (const auto& component : m_components) {
        if (component->HasFocus())
            return component.get();
    }
    return nullptr;
}

void NLX_ComponentHost::AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    for (auto& component : m_components) component->AttachModel(model, controller);
}

void NLX_ComponentHost::FocusComponents() {
    for (auto& component : m_components) {
        if (component->FocusFirstControl() == NLX_STATUS_OK)
            return;
    }
    if (!m_focusSink) {
        m_focusSink = new QLabel(this);  // owned by the host as its child
        m_focusSink->setGeometry(0, 0, 16, 16);
        m_focusSink->setFocusPolicy(Qt::StrongFocus);
        AddControl(kFocusSinkId, m_focusSink);
        m_focusSink->hide();
    }
    m_focusSink->setFocus();
}

void NLX_ComponentHost::SetName(const std::wstring& name) {
    m_name = name;
    setWindowTitle(QString::fromStdWString(WithoutMnemonics(name)));
}

void NLX_ComponentHost::SetShowCaptions(bool show) {
    m_showCaptions = show;
    UpdateMetrics();
    RecalcLayoutToClient();
}

NLX_Status NLX_ComponentHost::GenerateUniqueId() {
    NLX_Guid guid;
    if (const NLX_Status status = guid.Generate(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring text;
    if (const NLX_Status status = guid.ToString(text); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_uniqueId = std::move(text);
    return NLX_STATUS_OK;
}

void NLX_ComponentHost::ShowHelp(const NLX_Component& component) {
    NLX_ShowHelpTopic(component.GetName() + L".htm");
}

void NLX_ComponentHost::RecalcLayout(int32_t width, int32_t height) {
    m_params.width = width;
    m_params.height = height;
    NLX_ComponentLayoutAlgorithm algorithm;
    algorithm.Layout(m_components, m_params, &m_cells);
}

bool NLX_ComponentHost::OnComponentCommand(int id) {
    const NLX_ComponentFactoryEntry* entry = EntryAt(id - NLX_ID_COMPONENT_UI_0);
    if (entry == nullptr)
        return false;
    const std::wstring& name = entry->name;
    const bool removing = HasComponent(name);
    if (removing) {
        const NLX_Component* component = FindComponent(name);
        const int32_t column = component->GetColumn();
        const int32_t row = component->GetRow();
        RemoveComponentByName(name);
        if (!m_components.empty()) {
            if (CountInRow(row) == 0)
                DeleteRow(row);
            if (CountInColumn(column) == 0)
                DeleteColumn(column);
        }
    } else {
        const int32_t rows = m_params.rows;
        InsertRow(rows);
        AddComponent(name, 0, rows, 100, 100, NLX_COMPONENT_EXPANDED);
        ShowComponent(name);
    }
    StackComponentWindows();
    RecalcLayoutToClient();
    update();
    return true;
}

void NLX_ComponentHost::OnUpdateComponentCommand(ui::CommandUpdate& update) {
    const NLX_ComponentFactoryEntry* entry = EntryAt(update.Id() - NLX_ID_COMPONENT_UI_0);
    if (entry == nullptr) {
        update.SetCheck(0);
        update.Enable(false);
        return;
    }
    update.SetCheck(HasComponent(entry->name) ? 1 : 0);
    update.Enable(!m_locked);
}

bool NLX_ComponentHost::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // A command that comes back from a panel is not routed again.
    if (m_routing)
        return false;
    if (id != kExitCommand) {
        m_routing = true;
        const bool handled = std::any_of(m_components.begin(), m_components.end(),
                                         [&](const auto& c) { return c->OnCmdMsg(id, update); });
        m_routing = false;
        if (handled)
            return true;
    }
    if (id >= NLX_ID_COMPONENT_UI_0 && id <= NLX_ID_COMPONENT_UI_64) {
        if (update == nullptr)
            return OnComponentCommand(id);
        OnUpdateComponentCommand(*update);
        return true;
    }
    return m_commands.OnCmdMsg(id, update);
}

intptr_t NLX_ComponentHost::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == NLX_WM_COMPONENT_RELAYOUT)
        return OnRelayoutRequest();
    return ui::Dialog::OnAppMessage(message, wParam, lParam);
}

// The outermost window that lays out handles it; the levels below repaint.
intptr_t NLX_ComponentHost::OnRelayoutRequest() {
    auto* parent = dynamic_cast<ui::Window*>(parentWidget());
    if (!parent || parent->SendAppMessage(NLX_WM_COMPONENT_RELAYOUT, 0, 0) == 0)
        RecalcLayoutToClient();
    update();
    return 1;
}

bool NLX_ComponentHost::OnHelp(const ui::HelpRequest& request) {
    if (request.contextType == ui::HelpRequest::kControl) {
        NLX_LOG(NLX_LOG_DEV, L"Component - Help context window ID: %d", request.id);
        if (NLX_Component* focused = GetFocusedComponent())
            ShowHelp(*focused);
    } else if (request.contextType == ui::HelpRequest::kMenuItem) {
        NLX_LOG(NLX_LOG_DEV, L"Component - Help context menu ID: %d", request.id);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Component - Unknown help context type %d", request.contextType);
    }
    return true;
}

NLX_Status NLX_ComponentHost::WriteToken(NLX_XmlWriter& writer) {
    NLX_TokenComponentHost token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenComponentHostId::componenthost).WriteStartElement();
    const std::wstring name = m_name.empty() ? windowTitle().toStdWString() : m_name;
    if (status == NLX_STATUS_OK && !name.empty())
        status = token.SetElementString(NLX_TokenComponentHostId::name, name).WriteElement();
    if (status == NLX_STATUS_OK && !m_uniqueId.empty())
        status =
            token.SetElementString(NLX_TokenComponentHostId::uniqueid, m_uniqueId).WriteElement();
    if (status == NLX_STATUS_OK)
        status = WriteComponents(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::WriteComponents(NLX_XmlWriter& writer) {
    NLX_TokenComponents token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenComponentsId::components).WriteStartElement();
    for (const auto& component : m_components) {
        if (status == NLX_STATUS_OK)
            status = WriteComponent(*component, writer);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::WriteComponent(const NLX_Component& component,
                                             NLX_XmlWriter& writer) {
    using namespace NLX_TokenComponentId;
    NLX_TokenComponent token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenComponentId::component).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementString(id, component.GetName()).WriteElement();
    for (const auto& [tokenId, value] :
         {std::pair{column, component.GetColumn()}, std::pair{row, component.GetRow()},
          std::pair{widthpct, component.GetWidthPercent()},
          std::pair{heightpct, component.GetHeightPercent()}}) {
        if (status == NLX_STATUS_OK)
            status = token.SetElementInt(tokenId, value).WriteElement();
    }
    const wchar_t* stateText =
        component.GetState() == NLX_COMPONENT_CONTRACTED ? kContracted : kExpanded;
    if (status == NLX_STATUS_OK)
        status = token.SetElementText(state, stateText).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::ReadToken(NLX_XmlReader& reader) {
    m_params.columns = m_params.rows = 0;
    RemoveAllComponents();
    NLX_TokenComponentHost token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        const bool ends = token.Id() == NLX_TokenComponentHostId::componenthost ||
                          token.Id() == NLX_TokenComponentHostId::panel;
        if (kind == NLX_XML_NODE_END && ends)
            return NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END || ends)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        switch (token.Id()) {
            case NLX_TokenComponentHostId::uniqueid:
                m_uniqueId = token.Text();
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenComponentHostId::name:
                SetName(token.Text());
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenComponentHostId::components:
                status = token.IsEmptyElement() ? NLX_STATUS_OK : ReadComponents(reader);
                break;
            default:
                status = token.SkipElement(reader);
                break;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_ComponentHost::ReadComponents(NLX_XmlReader& reader) {
    const size_t before = m_components.size();
    NLX_TokenComponents token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenComponentsId::components)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() == NLX_TokenComponentsId::components)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        if (token.Id() == NLX_TokenComponentsId::component && !token.IsEmptyElement())
            status = ReadComponent(reader);
        else
            status = token.SkipElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // A lone panel is always shown in full.
    if (m_components.size() == before + 1)
        m_components.back()->SetState(NLX_COMPONENT_EXPANDED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHost::ReadComponent(NLX_XmlReader& reader) {
    using namespace NLX_TokenComponentId;
    std::wstring name;
    int32_t columnValue = -1;
    int32_t rowValue = -1;
    int32_t widthPercent = 100;
    int32_t heightPercent = 100;
    int32_t stateValue = NLX_COMPONENT_EXPANDED;
    NLX_TokenComponent token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == component)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() == component)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        int32_t number = 0;
        switch (token.Id()) {
            case id:
                name = token.Text();
                break;
            case column:
                status = token.GetTextInt(columnValue);
                break;
            case row:
                status = token.GetTextInt(rowValue);
                break;
            case widthpct:
                status = token.GetTextInt(widthPercent);
                break;
            case heightpct:
                status = token.GetTextInt(heightPercent);
                break;
            case widthcolumns:
                status = token.GetTextInt(number);
                widthPercent = number * 100;
                break;
            case heightrows:
                status = token.GetTextInt(number);
                heightPercent = number * 100;
                break;
            case state:
                // Anything but "contracted" reads as the default, expanded.
                stateValue =
                    token.Text() == kContracted ? NLX_COMPONENT_CONTRACTED : NLX_COMPONENT_EXPANDED;
                break;
            default:
                status = token.SkipElement(reader);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                continue;
        }
        if (status == NLX_STATUS_OK)
            status = token.ReadEndElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return AddComponent(name, columnValue, rowValue, widthPercent, heightPercent, stateValue);
}

NLX_Status NLX_ComponentHost::CopyLayoutToClipboard() {
    std::string document;
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = WriteToken(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    std::wstring text;
    if (status == NLX_STATUS_OK)
        status = NLX_Utf8ToWide(document, text, NLX_CONVERT_REPLACE_SILENT);
    NLX_Clipboard clipboard;
    if (status == NLX_STATUS_OK)
        status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.SetText(text);
    if (clipboard.IsOpen() && status == NLX_STATUS_OK)
        status = clipboard.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::PasteLayoutFromClipboard() {
    std::string document;
    NLX_Clipboard clipboard;
    NLX_Status status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.GetTextUtf8(document);
    if (clipboard.IsOpen()) {
        const NLX_Status closed = clipboard.Close();
        if (status == NLX_STATUS_OK)
            status = closed;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Outside input: read only through the bounded reader.
    NLX_XmlReader reader;
    status = reader.Open(document, NLX_XML_FORM_NONE);
    NLX_TokenComponentHost start;
    if (status == NLX_STATUS_OK)
        status = start.ReadNext(reader);
    if (status == NLX_STATUS_OK && (start.Id() != NLX_TokenComponentHostId::componenthost ||
                                    start.Element().Kind() != NLX_XML_NODE_START))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const std::wstring uniqueId = m_uniqueId;
    const std::wstring name = m_name;
    status = ReadToken(reader);
    m_uniqueId = uniqueId;
    if (!name.empty())
        SetName(name);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    StackComponentWindows();
    RecalcLayoutToClient();
    ShowComponents(true);
    update();
    status = reader.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_ComponentHost::BuildComponentMenu(QMenu& menu) {
    ui::BuildMenu(menu, kPanelMenu, *this);
    const bool developer = NLX_IsGlobalOptionSet(kDeveloperOption);
    int position = 0;
    int index = 0;
    for (const auto& [name, entry] : NLX_GetComponentFactoryMap()) {
        const int id = NLX_ID_COMPONENT_UI_0 + index++;
        if (entry.developerOnly && !developer && !HasComponent(name))
            continue;
        std::wstring title;
        NLX_LoadStringResource(entry.titleStringId, title);
        ui::InsertMenuItem(menu, position++, id, title);
    }
}

void NLX_ComponentHost::OnContextMenu(QWidget*, QPoint screenPoint) {
    if (!isAncestorOf(QApplication::focusWidget()))
        FocusComponents();
    if (screenPoint == QPoint(-1, -1))
        screenPoint = mapToGlobal(QPoint(5, 5));
    QMenu menu(this);
    BuildComponentMenu(menu);
    ui::TrackPopupMenu(menu, screenPoint, *this);
}
