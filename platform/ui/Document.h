#pragma once
// Document and view: the document keeps a title, a modified flag and its
// path and takes the file commands (new, open, save, save as); the view
// fills the frame's centre and shows its document. A document that holds no
// data (the controller's) leaves the file operations as they are. New and
// open first ask to save a modified document and then clear it
// (DeleteContents), as closing does.

#include <QWidget>
#include <string>

#include "platform/ui/Commands.h"

namespace ui {

class RecentFileList;

inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;

class Document : public CommandTarget {
  public:
    ~Document() override = default;

    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(std::wstring title) { m_title = std::move(title); }
    const std::wstring& GetPathName() const { return m_path; }
    void SetPathName(std::wstring path) { m_path = std::move(path); }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    // A file opened or saved joins the list (null: none).
    void SetRecentFileList(RecentFileList* list) { m_recentFiles = list; }

    bool OnCmdMsg(int id, CommandUpdate* update) override;

    // Opens a file as the Open command does once it has the name (the
    // command line, a drop): asks to save first; false when refused or
    // when the file does not open.
    bool OpenDocumentFile(const std::wstring& path);
    // A modified document asks "Save changes to ...?": Yes saves (false when
    // that fails), No goes on, Cancel gives false. True when not modified.
    virtual bool SaveModified();
    // Clears the document and forgets its path.
    virtual void OnCloseDocument();

  protected:
    virtual bool HoldsData() const { return false; }
    // The base clears the document first.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::wstring& path);
    virtual bool OnSaveDocument(const std::wstring& path);
    // Empties the document's data; the base has none.
    virtual void DeleteContents() {}
    // The file dialogs' filter text and default extension.
    virtual std::wstring FileFilter() const { return L"All Files (*.*)|*.*||"; }
    virtual std::wstring DefaultExtension() const { return {}; }

  private:
    bool Open();
    bool Save(bool askName);
    bool Remember(bool done);

    RecentFileList* m_recentFiles = nullptr;
    std::wstring m_title;
    std::wstring m_path;
    bool m_modified = false;
};

class View : public QWidget {
  public:
    explicit View(Document* document, QWidget* parent = nullptr)
        : QWidget(parent), m_document(document) {}
    Document* GetDocument() const { return m_document; }

  private:
    Document* m_document;
};

}  // namespace ui
