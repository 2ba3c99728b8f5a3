#pragma once
// The about box: the program's name and version, and the libraries it uses
// with the switches the linked FFmpeg was built with.

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_ABOUTBOX = 100;
inline constexpr const wchar_t* NLX_HELP_ABOUT = L"dialog_about.htm";
inline constexpr const wchar_t* NLX_FFMPEG_PROJECT_URL = L"https://ffmpeg.org/";

class CAboutDlg : public ui::Dialog {
  public:
    static constexpr int kTitle = 1045;
    static constexpr int kVersion = 1043;
    static constexpr int kLibraries = 1348;
    static constexpr int kFFmpegLink = 1171;

    explicit CAboutDlg(QWidget* parent = nullptr);

  protected:
    bool OnInitDialog() override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool OnHelp(const ui::HelpRequest& request) override;
};
