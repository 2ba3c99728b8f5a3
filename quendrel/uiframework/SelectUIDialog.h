#pragma once
// "Select Default User Interface Mode": one link per layout of the layout
// manager's list; a click chooses that layout's user file.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class NLX_LayoutManager;
class NLX_ModelViewLink;

class NLX_SelectUIDialog : public ui::Dialog {
  public:
    static constexpr int kIcon = 1142;
    static constexpr int kPrompt = 1143;
    static constexpr int kFirstLink = 4;
    static constexpr int kLastLink = 20;

    explicit NLX_SelectUIDialog(QWidget* parent = nullptr);
    ~NLX_SelectUIDialog() override;

    // Without one the dialog shows no links.
    void SetLayoutManager(const NLX_LayoutManager* manager) { m_manager = manager; }
    void SetChosenLayout(const std::wstring& path) { m_chosen = path; }
    const std::wstring& GetChosenLayout() const { return m_chosen; }

  protected:
    bool OnInitDialog() override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    const NLX_LayoutManager* m_manager = nullptr;
    std::wstring m_chosen;
    std::vector<std::unique_ptr<NLX_ModelViewLink>> m_links;
};
