/*
 * Fills a fixed dialog template with the facts known only at run time: the program's version and
 * the configure switches of the linked FFmpeg. The base class builds the controls from the
 * template, OnInitDialog puts the texts in by control id, and the notification and help handlers
 * lead out to the browser and the help pages.
 */
#include "quendrel/shell/AboutDlg.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "core/Format.h"
#include "core/StringConvert.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Notify.h"
#include "quendrel/shell/AppBaseUI.h"

namespace {

using ui::ControlKind;
// Shared by labels that the code never addresses again; controls that are filled or watched have
// ids of their own.
constexpr int kStatic = -1;
// "This software uses libraries from the FFmpeg project ... %s"
constexpr int32_t kLibrariesId = 598;

// The RTSP client is the suite's own: only FFmpeg is named.
constexpr ui::ControlTemplate kControls[] = {
    {CAboutDlg::kTitle, ControlKind::StaticText, L"KVX Quendrel Controller", 0, 0, 0},
    {kStatic, ControlKind::StaticText, L"Version:", 0, 0, 1},
    {CAboutDlg::kVersion, ControlKind::StaticText, L"", 0, 0, 1},
    {CAboutDlg::kLibraries, ControlKind::MultiLineEdit, L"", ui::style::kReadOnly, 0, 2},
    {kStatic, ControlKind::StaticText, L"The source code to the FFmpeg libraries is available at ",
     0, 0, 3},
    {CAboutDlg::kFFmpegLink, ControlKind::LinkText, L"<a>https://ffmpeg.org/</a>", 0, 0, 3},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 4},
};

constexpr ui::DialogTemplate kTemplate{L"KVX Quendrel", kControls};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : ui::Dialog(kTemplate, parent) {}

// The base class goes first, before the texts are set and the focus is moved to OK.
bool CAboutDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    std::wstring version;
    NLX_Version().ToString(version);
    SetControlText(kVersion, version);
    std::wstring format;
    NLX_LoadStringResource(kLibrariesId, format);
    std::wstring switches;
    // avcodec_configuration reports the build switches of the libavcodec in use, so the text
    // follows the library without edits here.
    NLX_Utf8ToWide(avcodec_configuration(), switches, NLX_CONVERT_REPLACE_SILENT);
    const NLX_FormatArg arguments[] = {NLX_FormatArg(switches)};
    std::wstring text;
    NLX_FormatArgsAppend(text, format, arguments);
    SetControlText(kLibraries, text);
    FocusControl(NLX_IDOK);
    return false;
}

intptr_t CAboutDlg::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // A mouse click and the Return key both open the page. The address comes from the constant,
    // not from the link's own text, so the two must be changed together.
    if (id == kFFmpegLink && (code == ui::code::kClick || code == ui::code::kReturn)) {
        ui::GetDesktop().OpenUrl(NLX_FFMPEG_PROJECT_URL);
        return 1;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

// The request counts as handled whether or not the page could be opened.
bool CAboutDlg::OnHelp(const ui::HelpRequest&) {
    NLX_ShowHelpTopic(NLX_HELP_ABOUT);
    return true;
}
