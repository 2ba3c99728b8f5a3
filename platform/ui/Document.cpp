#include "platform/ui/Document.h"

#include "platform/ui/FileDialogs.h"

namespace ui {

bool Document::OnCmdMsg(int id, CommandUpdate* update) {
    if (!HoldsData() || (id != kFileNew && id != kFileOpen && id != kFileSave && id != kFileSaveAs))
        return false;
    if (update)
        return true;
    switch (id) {
        case kFileNew:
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

bool Document::OnNewDocument() {
    m_path.clear();
    m_modified = false;
    return true;
}

bool Document::OnOpenDocument(const std::wstring& path) {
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
    if (!GetFileDialogs().Run(request))
        return false;
    return OnOpenDocument(request.fileName);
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
    return OnSaveDocument(path);
}

}  // namespace ui
