#pragma once
// The editor of an RTSP network video source: URL, streaming over TCP, user
// name and password, which "Show Password" shows in clear.

#include <cstdint>
#include <string>

#include <QLineEdit>

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_EDIT_VIDEO_SOURCE_RTSP = 624;
inline constexpr const wchar_t* NLX_HELP_EDIT_VIDEO_SOURCE_RTSP = L"dialog_editvideosourcertsp.htm";

class NLX_EditVideoSourceRtspDialog : public ui::Dialog {
  public:
    static constexpr int kUrl = 1401;
    static constexpr int kUserName = 1402;
    static constexpr int kPassword = 1403;
    static constexpr int kShowPassword = 1406;
    static constexpr int kStreamOverTcp = 1411;

    explicit NLX_EditVideoSourceRtspDialog(QWidget* parent = nullptr);

    std::wstring url;
    uint8_t streamOverTcp = 0;
    std::wstring userName;
    std::wstring password;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    QLineEdit::EchoMode m_echo = QLineEdit::Password;  // the edit's own, from initialisation
};
