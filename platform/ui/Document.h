#pragma once
// Document and view: the document keeps a title, a modified flag and its
// path and takes the file commands (new, open, save, save as); the view
// fills the frame's centre and shows its document. A document that holds no
// data (the controller's) leaves the file operations as they are.

#include <QWidget>
#include <string>

#include "platform/ui/Commands.h"

namespace ui {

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

    bool OnCmdMsg(int id, CommandUpdate* update) override;

  protected:
    virtual bool HoldsData() const { return false; }
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::wstring& path);
    virtual bool OnSaveDocument(const std::wstring& path);
    // The file dialogs' filter text and default extension.
    virtual std::wstring FileFilter() const { return L"All Files (*.*)|*.*||"; }
    virtual std::wstring DefaultExtension() const { return {}; }

  private:
    bool Open();
    bool Save(bool askName);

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
