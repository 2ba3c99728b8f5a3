#pragma once
// The editor of an RTP network video source: its address and port, payload
// type and clock rate. The fields change only when OK accepts them.

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_EDIT_VIDEO_SOURCE_RTP = 625;
inline constexpr const wchar_t* NLX_HELP_EDIT_VIDEO_SOURCE_RTP = L"dialog_editvideosourcertp.htm";

class NLX_EditVideoSourceRtpDialog : public ui::Dialog {
  public:
    static constexpr int kAddress = 1409;
    static constexpr int kPayloadType = 1410;
    static constexpr int kClockRate = 1408;

    explicit NLX_EditVideoSourceRtpDialog(QWidget* parent = nullptr);

    // Empty: any sender.
    std::wstring address;
    int32_t payloadType = 0;
    int32_t clockRate = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    // A refusal: the box with the string, the focus on the control.
    void Refuse(int32_t stringId, int control);
};
