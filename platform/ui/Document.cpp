/*
 * Turns the file commands of a document that holds data into calls of overridable hooks, asking
 * about unsaved changes before the current data is dropped. The base hooks only set the path and
 * the modified flag, so a derived class does the reading and writing. Remember runs after the open
 * and save hooks and passes on their result.
 */
#include "platform/ui/Document.h"

#include "core/Format.h"
#include "core/UIServices.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFileList.h"

namespace ui {

// With an update object the command is only claimed, not run. A command that is cancelled or fails
// still gives true, because the result tells who handled it, not how it went.
bool Document::OnCmdMsg(int id, CommandUpdate* update) {
    if (!HoldsData() || (id != kFileNew && id != kFileOpen && id != kFileSave && id != kFileSaveAs))
        return false;
    if (update)
        return true;
    switch (id) {
        case kFileNew:
            if (SaveModified())
                OnNewDocument();
            break;
        case kFileOpen:
            Open();
            break;
        default:
            Save(id == kFileSaveAs || m_path.empty());
            break;
    }
    return true;
}

bool Document::OpenDocumentFile(const std::wstring& path) {
    if (!SaveModified())
        return false;
    return Remember(OnOpenDocument(path));
}

bool Document::SaveModified() {
    if (!m_modified)
        return true;
    std::wstring name = m_path.empty() ? m_title : m_path;
    if (name.empty())
        name = L"Untitled";
    switch (GetMessageBoxes().Show(NLX_Format(L"Save changes to %s?", name), m_title,
                                   NLX_MB_YESNOCANCEL | NLX_MB_ICONWARNING)) {
        case NLX_IDYES:
            // A cancelled name dialog or a failed save gives false here, which stops the new or
            // open that asked.
            return Save(m_path.empty());
        case NLX_IDNO:
            return true;
        default:
            return false;
    }
}

void Document::OnCloseDocument() {
    DeleteContents();
    m_path.clear();
    m_modified = false;
}

bool Document::OnNewDocument() {
    DeleteContents();
    m_path.clear();
    m_modified = false;
    return true;
}

bool Document::OnOpenDocument(const std::wstring& path) {
    DeleteContents();
    m_path = path;
    m_modified = false;
    return true;
}

bool Document::OnSaveDocument(const std::wstring& path) {
    m_path = path;
    m_modified = false;
    return true;
}

bool Document::Open() {
    FileDialogRequest request;
    request.filter = FileFilter();
    request.defaultExtension = DefaultExtension();
    // The save question comes first, so refusing it means the open dialog is never shown.
    if (!SaveModified() || !GetFileDialogs().Run(request))
        return false;
    return Remember(OnOpenDocument(request.fileName));
}

bool Document::Save(bool askName) {
    std::wstring path = m_path;
    if (askName) {
        FileDialogRequest request;
        request.save = true;
        request.filter = FileFilter();
        request.defaultExtension = DefaultExtension();
        request.fileName = m_path;
        if (!GetFileDialogs().Run(request))
            return false;
        path = request.fileName;
    }
    return Remember(OnSaveDocument(path));
}

// Adds m_path as the hook left it, so the hook must run first; a failed hook leaves the list
// alone.
bool Document::Remember(bool done) {
    if (done && m_recentFiles != nullptr && !m_path.empty())
        m_recentFiles->Add(m_path);
    return done;
}

}  // namespace ui
