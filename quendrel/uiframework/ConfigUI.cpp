/*
 * Loads and saves the window layout as one XML document with a userinterface root. Loading checks
 * the root, then hands each child element to the dock state, the panel manager or the attached
 * view; saving asks the same objects to write themselves. A view must be attached before a
 * document with a mainview element is read. The default panel is kept here as a host id and a
 * component name, which RememberDefaultPanel refreshes and Write stores.
 */
#include "quendrel/uiframework/ConfigUI.h"

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"
#include "platform/system/FileReplace.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Reading and writing take the attribute names from the same table, so they stay in step.
const wchar_t* DefaultPanelAttribute(int32_t id) {
    return NLX_TokenDefaultPanel().GetNameById(id);
}

}  // namespace

NLX_ConfigUI::NLX_ConfigUI()
    : m_panels(std::make_unique<NLX_PanelManager>()),
      m_dockState(std::make_unique<NLX_DockState>()) {}

NLX_ConfigUI::~NLX_ConfigUI() = default;

// The new view is stored even when one was attached already; the error only reports that.
NLX_Status NLX_ConfigUI::AttachView(CQuendrelView* view) {
    const bool attached = m_view != nullptr;
    m_view = view;
    return attached ? NLX_FAIL(NLX_STATUS_INVALID_CALL) : NLX_STATUS_OK;
}

// Clears the view in either case and fails if the caller named a different one.
NLX_Status NLX_ConfigUI::DetachView(CQuendrelView* view) {
    const bool other = m_view != view;
    m_view = nullptr;
    return other ? NLX_FAIL(NLX_STATUS_INVALID_CALL) : NLX_STATUS_OK;
}

// If the file cannot be read, the current layout stays as it was, because parsing has not begun.
NLX_Status NLX_ConfigUI::Load(const std::wstring& path) {
    std::string bytes;
    NLX_Status status = NLX_ReadXmlDocumentFile(path, bytes);
    if (status == NLX_STATUS_OK)
        status = LoadDocument(bytes);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Each step runs only if the one before succeeded, so the first failure decides the status.
NLX_Status NLX_ConfigUI::LoadDocument(const std::string& bytes) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(bytes, NLX_XML_FORM_NONE);
    NLX_TokenUI root;
    if (status == NLX_STATUS_OK)
        status = root.ReadNext(reader);
    const NLX_XmlNodeKind kind = root.Element().Kind();
    if (status == NLX_STATUS_OK && (root.Id() != NLX_TokenUIId::userinterface ||
                                    (kind != NLX_XML_NODE_START && kind != NLX_XML_NODE_EMPTY)))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    // An empty root has no end tag for Read to find. It clears the dock state, as Read does at its
    // start, and leaves the panels and the default panel alone.
    if (status == NLX_STATUS_OK && kind == NLX_XML_NODE_EMPTY)
        m_dockState->Clear();
    else if (status == NLX_STATUS_OK)
        status = Read(reader);
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The document is completed in memory first, so an error while writing it leaves the existing file
// untouched.
NLX_Status NLX_ConfigUI::Save(const std::wstring& path) {
    std::string document;
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = Write(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    bool created = false;
    const int error =
        NLX_ReplaceFile(NLX_FileSystemPath(path), document, NLX_FILE_MODE_SHARED, &created);
    if (error != 0) {
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        NLX_LOG(NLX_LOG_DEV, L"ConfigUI - Failed to save the layout '%s' (%s)", path, text);
        // The flag from the replacement separates the two failures: not set means the file could
        // not be opened, set means a later step failed.
        return NLX_FAIL(created ? NLX_STATUS_FILE_INVALID_OPERATION : NLX_STATUS_FILE_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}

// Reads up to the end tag of userinterface. Each branch must consume its element including the end
// tag, or the loop would meet that tag and reject the document. Elements are applied as they come,
// so an error halfway leaves the earlier ones in effect.
NLX_Status NLX_ConfigUI::Read(NLX_XmlReader& reader) {
    using Id = NLX_TokenUIId::Row;
    // A document without a dockstate element thus leaves no old docking behind.
    m_dockState->Clear();
    NLX_TokenUI token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == Id::userinterface)
            return NLX_STATUS_OK;
        // What remains here is a stray end tag or a second userinterface inside the first.
        if (kind == NLX_XML_NODE_END || token.Id() == Id::userinterface)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // An empty element has no content or end tag to read, so it resets its target without
        // using the reader.
        const bool empty = kind == NLX_XML_NODE_EMPTY;
        NLX_Status status = NLX_STATUS_OK;
        switch (token.Id()) {
            case Id::panelmanager:
                if (empty)
                    m_panels->DestroyAllPanels();
                else
                    status = m_panels->Read(reader);
                break;
            case Id::dockstate:
                if (empty)
                    m_dockState->Clear();
                else
                    status = m_dockState->Read(reader);
                break;
            case Id::mainview:
                // Without a view there is nothing to receive the layout, and the whole load fails
                // instead of skipping the element.
                if (m_view == nullptr)
                    status = NLX_STATUS_INTERNAL_ERROR;
                else
                    status = empty ? m_view->ReadEmptyLayout() : m_view->ReadLayout(reader);
                break;
            case Id::defaultpanel:
                // Both attributes are taken before the reader moves on to the end of the element.
                m_defaultHost =
                    token.GetAttribute(DefaultPanelAttribute(NLX_TokenDefaultPanelId::uniqueid));
                m_defaultComponent =
                    token.GetAttribute(DefaultPanelAttribute(NLX_TokenDefaultPanelId::component));
                status = token.ReadEndElement(reader);
                break;
            // Unknown elements are passed over with their content, so they do not stop the load.
            default:
                status = token.SkipElement(reader);
                break;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

// The order of the children is free for Read, which picks the target by element. Without a view no
// mainview is written, so that document also loads when none is attached.
NLX_Status NLX_ConfigUI::Write(NLX_XmlWriter& writer) {
    NLX_TokenUI token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenUIId::userinterface).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_dockState->Write(writer);
    if (status == NLX_STATUS_OK && HasDefaultPanel()) {
        token.SetElement(NLX_TokenUIId::defaultpanel);
        status = token.AddAttribute(DefaultPanelAttribute(NLX_TokenDefaultPanelId::uniqueid),
                                    nullptr, m_defaultHost);
        if (status == NLX_STATUS_OK)
            status = token.AddAttribute(DefaultPanelAttribute(NLX_TokenDefaultPanelId::component),
                                        nullptr, m_defaultComponent);
        if (status == NLX_STATUS_OK)
            status = token.WriteElement();
    }
    if (status == NLX_STATUS_OK)
        status = m_panels->Write(writer);
    if (status == NLX_STATUS_OK && m_view != nullptr)
        status = m_view->WriteLayout(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Notes which component has the focus, for the next Write. The old pair is cleared first, so if
// nothing has the focus no default panel remains.
NLX_Status NLX_ConfigUI::RememberDefaultPanel() {
    m_defaultHost.clear();
    m_defaultComponent.clear();
    // Returns true only if it stored a component, which lets the caller try the next host.
    auto remember = [this](NLX_ComponentHostTabbed& host) {
        const NLX_Component* component =
            host.GetCurrentHost() != nullptr ? host.GetFocusedComponent() : nullptr;
        if (component == nullptr)
            return false;
        m_defaultHost = host.GetUniqueId();
        m_defaultComponent = component->GetName();
        return true;
    };
    NLX_BasePane* pane = m_panels->FindActivePanel();
    // The active panel comes first; the main view is asked if there is none or if it has no
    // focused component.
    if (pane == nullptr || !remember(pane->Host())) {
        if (m_view != nullptr)
            remember(m_view->Host());
    }
    return NLX_STATUS_OK;
}
