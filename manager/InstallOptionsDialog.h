#pragma once
// How a batch software install behaves: the settings InstallAutoMainboard
// and InstallAutoAllFiles, shown when it opens and stored on OK only.

#include "platform/ui/Dialog.h"

class NLX_InstallOptionsDialog : public ui::Dialog {
  public:
    static constexpr int kAutoMainboard = 1002;
    static constexpr int kAutoAllFiles = 1003;

    explicit NLX_InstallOptionsDialog(QWidget* parent = nullptr);

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& exchange) override;
    void OnOK() override;

  private:
    int m_autoMainboard = 0;
    int m_autoAllFiles = 0;
};
