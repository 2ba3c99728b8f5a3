#pragma once
// The prompt for a custom native video resolution.

#include <cstdint>

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_ENTER_RESOLUTION = 255;

class NLX_EnterResolutionDialog : public ui::Dialog {
  public:
    static constexpr int kWidth = 1179;
    static constexpr int kHeight = 1180;

    explicit NLX_EnterResolutionDialog(QWidget* parent = nullptr);

    int32_t width = 0;
    int32_t height = 0;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

  private:
    void CheckValid();
};
