/*
 * Keeps the list of layout files, loads and saves the arrangement of panels they describe, and
 * routes panel commands to the panel manager or the view. Create must succeed first: it makes
 * m_config, which owns the panel manager, and m_names, which maps panel ids to names for the dock
 * state. The path of the current layout lives in the settings, not here, and loading, saving and
 * reverting all work on it. Switching saves the old arrangement, clears it, reads the new file and
 * then restores docking and focus. Rebuilding runs under a counted redraw lock, so the frame is
 * repainted once at the end.
 */
#include "quendrel/uiframework/LayoutManager.h"

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "comms/UrlDevice.h"
#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/system/FileReplace.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/Component.h"
#include "quendrel/uiframework/ConfigUI.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "quendrel/uiframework/SelectUIDialog.h"

namespace {

// Ids of string resources, loaded through StringResource when a message is shown.
constexpr int32_t kAppTitle = 57344;
constexpr int32_t kCopyPanelFailed = 236;
constexpr int32_t kPastePanelFailed = 237;
// BuildDeviceDefault makes this the current file; ScanFolder leaves it out of the list, so it has
// no entry and cannot be reverted.
const wchar_t kDefaultFile[] = L"Default.xml";
// Compared exactly, case included, with the entry names in SelectUserInterface.
const wchar_t kProposedLayout[] = L"Quillarbor H.264 [Advanced]";

struct PanelPlacement {
    const wchar_t* component;
    int32_t titleId;
    int32_t dockBar;
    bool visible;
};

// BuildDeviceDefault creates the panels in this order. Those marked false are created too, but
// hidden, so that ShowComponent can find and show them later.
const PanelPlacement kDeviceDefault[] = {
    {L"Dialog_Lens", 139, ui::kDockSiteTop, true},
    {L"Dialog_Properties", 155, ui::kDockSiteLeft, false},
    {L"Dialog_Install", 157, ui::kDockSiteTop, false},
    {L"Dialog_Video", 153, ui::kDockSiteRight, false},
    {L"Dialog_Advanced", 145, ui::kDockSiteTop, false},
    {L"Dialog_PanTiltJoystick", 130, ui::kDockSiteLeft, false},
    {L"Dialog_Log", 129, ui::kDockSiteBottom, true},
    {L"Dialog_Setup", 212, ui::kDockSiteLeft, false},
    {L"Dialog_Tour", 277, ui::kDockSiteLeft, false},
    {L"Dialog_Exposure", 184, ui::kDockSiteTop, true},
};

// Empty when no layout has been chosen, and also when there are no settings; callers treat both
// alike.
std::wstring LayoutFile() {
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    return settings != nullptr ? settings->layoutFile.value : std::wstring();
}

void SetLayoutFile(const std::wstring& path) {
    if (NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance())
        settings->layoutFile.value = path;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The sizes are compared first because std::equal takes the length of the first text for both.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::wstring FileNameOf(const std::wstring& path) {
    std::wstring name;
    NLX_FilePath(path).GetFileName(name);
    return name;
}

std::wstring TitleOf(const std::wstring& path) {
    NLX_FilePath title(FileNameOf(path));
    // A name without a dot has no extension to remove and is returned as it is.
    if (title.find(L'.') != std::wstring::npos)
        title.RemoveExtension();
    return title;
}

bool FileExists(const std::wstring& path) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as not
    // existing.
    return std::filesystem::is_regular_file(NLX_FileSystemPath(path), error);
}

std::wstring ErrorText(int error) {
    std::wstring text;
    NLX_GetWindowsErrorText(error, text);
    return text;
}

std::wstring StringResource(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

void ShowError(int32_t textId) {
    ui::GetMessageBoxes().Show(StringResource(textId), StringResource(kAppTitle),
                               NLX_MB_OK | NLX_MB_ICONERROR);
}

// 0, or the errno of the read or of the replacement.
int CopyFileWhole(const std::wstring& from, const std::wstring& to) {
    NLX_FilePath(to).CreateFolders();
    std::ifstream in(NLX_FileSystemPath(from), std::ios::binary);
    // The failure must not come back as 0, which means success, so ENOENT stands in when the
    // stream left errno at 0.
    if (!in)
        return errno != 0 ? errno : ENOENT;
    // The source is read to its end before the target is touched, so a read error leaves the old
    // target in place.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return EIO;
    return NLX_ReplaceFile(NLX_FileSystemPath(to), bytes, NLX_FILE_MODE_SHARED);
}

}  // namespace

// Holds the manager's redraw lock for its lifetime.
class NLX_LayoutManager::RedrawLock {
  public:
    // Locks nest: the manager counts them, so a method holding one may call another that takes its
    // own.
    explicit RedrawLock(NLX_LayoutManager& manager) : m_manager(&manager) {
        manager.BeginRedrawLock();
    }
    ~RedrawLock() { Release(); }
    // A copy would end the same lock a second time.
    RedrawLock(const RedrawLock&) = delete;
    RedrawLock& operator=(const RedrawLock&) = delete;
    // Ends the lock before the scope does. Clearing the pointer makes a second call, and the
    // destructor after it, do nothing.
    void Release() {
        if (m_manager != nullptr)
            m_manager->EndRedrawLock();
        m_manager = nullptr;
    }

  private:
    NLX_LayoutManager* m_manager;
};

NLX_LayoutManager::NLX_LayoutManager() = default;

NLX_LayoutManager::~NLX_LayoutManager() {
    Destroy();
}

// Can be called again, since it drops the earlier state first. If the panel manager cannot be set
// up, everything made here is dropped again and the other methods go on answering
// NLX_STATUS_INVALID_CALL.
NLX_Status NLX_LayoutManager::Create(ui::Frame* frame, int32_t firstPanelId, int32_t lastPanelId) {
    Destroy();
    m_frame = frame;
    m_config = std::make_unique<NLX_ConfigUI>();
    m_names = std::make_unique<NLX_ControlBarNames>();
    const NLX_Status status = m_config->GetPanelManager().Init(frame, firstPanelId, lastPanelId);
    if (status != NLX_STATUS_OK) {
        Destroy();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Without m_config most methods refuse to work, so this is also the state before Create. The
// frame, model and controller pointers are not owned and stay as they were.
NLX_Status NLX_LayoutManager::Destroy() {
    m_layouts.clear();
    m_config.reset();
    m_names.reset();
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::AttachView(CQuendrelView* view) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = m_config->AttachView(view);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_LayoutManager::DetachView(CQuendrelView* view) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = m_config->DetachView(view);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Call this after Create: the panel manager gets the model only if it exists by now, and Create
// does not pass on a model attached earlier.
NLX_Status NLX_LayoutManager::AttachModel(NLX_QuendrelModel* model,
                                          NLX_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    if (m_config)
        m_config->GetPanelManager().AttachModel(model, controller);
    return NLX_STATUS_OK;
}

// ---- layout files

std::wstring NLX_LayoutManager::GetInstalledFolder() const {
    // A folder set in m_installedFolder takes the place of the one beside the program. An empty
    // result makes ScanFolder skip the installed layouts.
    if (!m_installedFolder.empty())
        return m_installedFolder;
    NLX_FilePath folder;
    if (folder.SetToSubfolder(NLX_FOLDER_PROGRAM, L"Layout") != NLX_STATUS_OK)
        return std::wstring();
    return folder;
}

std::wstring NLX_LayoutManager::GetUserFolder() {
    NLX_FilePath folder;
    if (folder.SetToSubfolder(NLX_FOLDER_APP_DATA, L"Layout") != NLX_STATUS_OK)
        return std::wstring();
    return folder;
}

std::wstring NLX_LayoutManager::GetUserPath(const std::wstring& fileName) {
    NLX_FilePath path(GetUserFolder());
    // The name can be free text given to CreateNewLayout, so it goes through the replacement of
    // characters before it is joined to the folder.
    path.AppendFileName(NLX_ReplaceFileNameChars(fileName, L'_', false));
    return path;
}

NLX_Status NLX_LayoutManager::RefreshLayouts() {
    // This ends the life of each entry pointer from FindEntry; code that goes on after a refresh
    // works on a copy of the entry.
    m_layouts.clear();
    // The user's folder comes first, so that an installed file of the same name finds the user's
    // entry and becomes its template instead of a second entry.
    ScanFolder(GetUserFolder(), false);
    ScanFolder(GetInstalledFolder(), true);
    return NLX_STATUS_OK;
}

void NLX_LayoutManager::ScanFolder(const std::wstring& folder, bool installed) {
    if (folder.empty())
        return;
    NLX_FilePath base(folder);
    base.EnsureTrailingSeparator();
    if (!base.Exists())
        base.CreateFolders();  // an empty list then
    std::error_code error;
    // With the error code a folder that cannot be opened yields no files instead of an exception.
    for (const auto& file : std::filesystem::directory_iterator(NLX_FileSystemPath(base), error)) {
        if (!file.is_regular_file(error))
            continue;
        std::wstring fileName;
        // A file whose name is not valid UTF-8 is left out of the list.
        if (NLX_Utf8ToWide(file.path().filename().string(), fileName, NLX_CONVERT_FAIL) !=
            NLX_STATUS_OK)
            continue;
        NLX_FilePath found(base);
        found.AppendFileName(fileName);
        const std::wstring path = found;
        const std::wstring name = FileNameOf(path);
        std::wstring extension;
        found.GetExtension(extension);
        // The layout extension carries its dot and GetExtension's result does not, hence the dot
        // added here. The size test drops a file whose name is nothing but the extension.
        if (!SameTextIgnoringCase(L"." + extension, GetLayoutExtension()) ||
            name.size() <= GetLayoutExtension().size())
            continue;
        // A name already listed gets no second entry: this file becomes what that layout is reset
        // to, and the path in userPath stays.
        if (NLX_LayoutFileEntry* entry = const_cast<NLX_LayoutFileEntry*>(FindEntry(path))) {
            entry->templatePath = path;
            entry->hasTemplate = true;
            continue;
        }
        if (SameTextIgnoringCase(name, kDefaultFile))
            continue;
        NLX_LayoutFileEntry entry{TitleOf(path), path, path, false};
        // An installed layout is never used in place. userPath names the copy in the user's
        // folder, which need not exist yet; SelectLayout makes it on first use.
        if (installed) {
            entry.userPath = GetUserPath(name);
            entry.hasTemplate = true;
        }
        m_layouts.push_back(std::move(entry));
    }
}

const NLX_LayoutFileEntry* NLX_LayoutManager::FindEntry(const std::wstring& path) const {
    // Only file names are compared, ignoring case, so the path may lie in either folder. The
    // result points into m_layouts and is good until the next refresh.
    const std::wstring name = FileNameOf(path);
    for (const NLX_LayoutFileEntry& entry : m_layouts)
        if (SameTextIgnoringCase(FileNameOf(entry.userPath), name))
            return &entry;
    return nullptr;
}

// The old arrangement is cleared before the file is read, so after a failure there are no panels
// to go back to, and the caller has to load or build something else. The layout path in the
// settings changes only on success.
NLX_Status NLX_LayoutManager::LoadLayout(const std::wstring& path) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    ui::WaitCursor wait;
    RedrawLock lock(*this);
    ClearArrangement();
    const NLX_Status status = m_config->Load(path);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Layout file '%s' could not be read: %s (%d).", path,
                NLX_StatusName(status), status);
        return NLX_FAIL(status);
    }
    SetLayoutFile(path);
    // The dock state is applied with the help of m_names, so the new panels must have their names
    // first.
    RegisterPanelNames();
    // A dock state that cannot be applied is only traced; the panels are there, and the layout
    // counts as loaded.
    if (m_frame != nullptr)
        if (const NLX_Status applied = ApplyDockState(*m_frame, *m_names, m_config->GetDockState());
            applied != NLX_STATUS_OK)
            NLX_TRACE(applied);
    ShowViewHost();
    ActivateDefaultPanel();
    return NLX_STATUS_OK;
}

// Gives the focus to the component that the loaded layout names as its default. The host is either
// the view or a panel, told apart by its unique id. If the component is gone, the view takes the
// focus. Needs m_config.
void NLX_LayoutManager::ActivateDefaultPanel() {
    if (!m_config->HasDefaultPanel())
        return;
    const std::wstring& host = m_config->GetDefaultPanelHost();
    const std::wstring& component = m_config->GetDefaultPanelComponent();
    CQuendrelView* view = m_config->GetView();
    if (host == CQuendrelView::kHostUniqueId) {
        if (view != nullptr && view->Host().HasComponent(component))
            view->Host().ShowComponent(component);
        ActivateView();
        return;
    }
    NLX_PanelManager& panels = m_config->GetPanelManager();
    if (panels.ActivateComponent(host, component) != NLX_STATUS_OK) {
        ActivateView();
        return;
    }
    for (size_t i = 0; i < panels.GetCount(); ++i)
        if (panels.GetAt(i)->Host().GetUniqueId() == host)
            panels.GetAt(i)->FocusContent();
}

// Brings the dock state in the config up to date and writes it to the current layout file. With no
// current file nothing is written and the result is still NLX_STATUS_OK, though the dock state has
// been captured.
NLX_Status NLX_LayoutManager::SaveCurrentLayout() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (m_frame != nullptr)
        CaptureDockState(*m_frame, *m_names, m_config->GetDockState());
    const std::wstring file = LayoutFile();
    if (file.empty())
        return NLX_STATUS_OK;
    NLX_FilePath(file).CreateFolders();  // the default layout's folder may not exist yet
    const NLX_Status status = m_config->Save(file);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The word in what, such as "imported", serves the log line alone. The cause of a failure is in
// the log too; callers get NLX_STATUS_OPERATION_FAILED whatever it was.
NLX_Status NLX_LayoutManager::CopyLayoutFile(const std::wstring& from, const std::wstring& to,
                                             const wchar_t* what) {
    const int error = CopyFileWhole(from, to);
    if (error == 0)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"LayoutMan - Failed to copy %s layout file '%s' to dest '%s' (%s)",
            what, from, to, ErrorText(error));
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

void NLX_LayoutManager::KeepBadFile(const std::wstring& path) {
    // The name becomes, for example, "Wide.xml.bad". A file kept earlier under that name is
    // replaced, so only the latest one remains. A failed rename is logged and does not stop the
    // caller.
    const std::wstring kept = path + L".bad";
    std::error_code error;
    std::filesystem::rename(NLX_FileSystemPath(path), NLX_FileSystemPath(kept), error);
    if (error)
        NLX_LOG(NLX_LOG_ERROR,
                L"LayoutMan - Failed to keep the unreadable layout file '%s' as '%s' (%s)", path,
                kept, ErrorText(error.value()));
    else
        NLX_LOG(NLX_LOG_INFO, L"LayoutMan - Kept the unreadable layout file '%s' as '%s'", path,
                kept);
}

// The index counts in the list as refreshed here, so it can mean another layout if files came or
// went since the caller read the list.
NLX_Status NLX_LayoutManager::SelectLayout(int index) {
    RefreshLayouts();
    if (!IsLayoutIndexValid(index))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // This must come before LoadLayout, which clears the panels, and while the settings still name
    // the old file. A failed save does not hold up the switch.
    if (const NLX_Status saved = SaveCurrentLayout(); saved != NLX_STATUS_OK)
        NLX_TRACE(saved);
    // A copy, because RevertLayoutToDefault below refreshes the list and would leave a reference
    // dangling.
    const NLX_LayoutFileEntry entry = m_layouts[static_cast<size_t>(index)];
    // First use of an installed layout. If the copy fails, LoadLayout fails on the absent file and
    // the code below deals with it.
    if (!FileExists(entry.userPath) && entry.hasTemplate)
        CopyLayoutFile(entry.templatePath, entry.userPath, L"activated");
    NLX_Status status = LoadLayout(entry.userPath);
    if (status == NLX_STATUS_OK)
        return status;
    // Only a file that was read but not understood is reset from its template; other errors would
    // not be cured by replacing it.
    if (status == NLX_STATUS_FILE_INVALID_FORMAT && entry.hasTemplate) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Layout file '%s' could not be read; resetting layout to default and trying "
                L"again.",
                entry.userPath);
        const std::wstring remembered = LayoutFile();
        // RevertLayoutToDefault works on the current layout, so the settings must name the broken
        // one first. The earlier path is put back if the reset fails.
        SetLayoutFile(entry.userPath);
        ClearArrangement();
        // Must run before the revert, which writes the template to this same path.
        KeepBadFile(entry.userPath);
        status = RevertLayoutToDefault();
        if (status != NLX_STATUS_OK)
            SetLayoutFile(remembered);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    // LoadLayout left the old path in the settings, but its panels are gone. With an empty path
    // the next ShowDeviceLayout builds the default.
    SetLayoutFile(L"");
    return NLX_FAIL(status);
}

// Writes the template over the user's copy of the current layout and loads it. The arrangement on
// screen is not saved first, as the copy would replace it. Fails when no layout is current or it
// has no template.
NLX_Status NLX_LayoutManager::RevertLayoutToDefault() {
    RefreshLayouts();
    const std::wstring file = LayoutFile();
    const NLX_LayoutFileEntry* found = FindEntry(file);
    if (found == nullptr || !found->hasTemplate)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_LayoutFileEntry entry = *found;
    if (CopyLayoutFile(entry.templatePath, entry.userPath, L"default") != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const NLX_Status status = LoadLayout(file);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool NLX_LayoutManager::CanRevertLayout() const {
    // Looks in the list as last refreshed and does not scan the folders itself.
    const NLX_LayoutFileEntry* entry = FindEntry(LayoutFile());
    return entry != nullptr && entry->hasTemplate;
}

bool NLX_LayoutManager::IsLayoutIndexValid(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_layouts.size();
}

bool NLX_LayoutManager::IsCurrentLayout(int index) const {
    // An exact comparison of whole paths, unlike FindEntry, which ignores folder and case.
    return IsLayoutIndexValid(index) &&
           m_layouts[static_cast<size_t>(index)].userPath == LayoutFile();
}

// Lets the user pick a layout. The result is NLX_STATUS_OK even when the dialog is cancelled or
// the chosen layout fails to load.
NLX_Status NLX_LayoutManager::SelectUserInterface() {
    RefreshLayouts();
    std::wstring proposed = LayoutFile();
    if (proposed.empty()) {
        for (const NLX_LayoutFileEntry& entry : m_layouts) {
            if (entry.name == kProposedLayout) {
                proposed = entry.userPath;
                break;
            }
        }
    }
    NLX_SelectUIDialog dialog(m_frame);
    dialog.SetLayoutManager(this);
    dialog.SetChosenLayout(proposed);
    const bool chosen = dialog.DoModal() == NLX_IDOK;
    const std::wstring file = dialog.GetChosenLayout();
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (chosen) {
        // Only with an open device is the choice loaded at once; otherwise it is just remembered,
        // and ShowDeviceLayout loads it later.
        if (IsDeviceOpen()) {
            const auto it = std::find_if(m_layouts.begin(), m_layouts.end(),
                                         [&](const auto& entry) { return entry.userPath == file; });
            if (it != m_layouts.end())
                SelectLayout(static_cast<int>(it - m_layouts.begin()));
            else
                NLX_LOG(NLX_LOG_ERROR, L"The user interface layout '%s' could not be found", file);
        } else {
            SetLayoutFile(file);
        }
        // Only a confirmed choice switches the selector off; cancelling leaves the setting alone.
        if (settings != nullptr)
            settings->showDefaultUISelector.value = 0;
    } else if (LayoutFile().empty()) {
        if (!file.empty())
            SetLayoutFile(file);
        else if (!m_layouts.empty())
            SetLayoutFile(m_layouts.front().userPath);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::ConfirmReplace(const std::wstring& path) const {
    // A free name needs no question. NLX_STATUS_ABORT means that the user declined, which callers
    // turn into NLX_STATUS_OK because it is not an error.
    if (!FileExists(path))
        return NLX_STATUS_OK;
    const std::wstring text =
        L"A layout named \"" + TitleOf(path) + L"\" exists already. Do you want to replace it?";
    // The second button, No, is the default, so pressing Enter does not replace a layout.
    const int answer = ui::GetMessageBoxes().Show(
        text, StringResource(kAppTitle), NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2);
    return answer == NLX_IDYES ? NLX_STATUS_OK : NLX_STATUS_ABORT;
}

NLX_Status NLX_LayoutManager::CreateNewLayout(const std::wstring& name, bool copyCurrent) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::wstring from;
    if (copyCurrent) {
        // The copy is made from the file, so the arrangement on screen has to be written there
        // first.
        if (const NLX_Status saved = SaveCurrentLayout(); saved != NLX_STATUS_OK)
            NLX_TRACE(saved);
        from = LayoutFile();
    }
    const std::wstring target = GetUserPath(name + GetLayoutExtension());
    if (ConfirmReplace(target) != NLX_STATUS_OK)
        return NLX_STATUS_OK;  // the user keeps the layout
    // from is also empty when a copy was asked for but no layout is current; the new layout then
    // starts blank.
    if (!from.empty()) {
        if (CopyLayoutFile(from, target, L"template") != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    } else {
        NLX_FilePath(target).CreateFolders();
        // A config to which nothing was added, written out, serves as the blank layout.
        NLX_ConfigUI empty;
        if (const NLX_Status status = empty.Save(target); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    RefreshLayouts();
    const NLX_Status status = LoadLayout(target);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_LayoutManager::ImportLayout(const std::wstring& path) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The save comes before the copy: the target may be the current layout's own file, and saving
    // afterwards would overwrite what was imported.
    if (const NLX_Status saved = SaveCurrentLayout(); saved != NLX_STATUS_OK)
        NLX_TRACE(saved);
    // The imported file keeps its title but gets the layout extension, without which ScanFolder
    // would not list it.
    const std::wstring target = GetUserPath(TitleOf(path) + GetLayoutExtension());
    if (ConfirmReplace(target) != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    if (CopyLayoutFile(path, target, L"imported") != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    RefreshLayouts();
    const NLX_Status status = LoadLayout(target);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Writes the current arrangement to another path without making that the current layout. The save
// before it also captures the dock state that goes into the exported file.
NLX_Status NLX_LayoutManager::ExportLayout(const std::wstring& path) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (const NLX_Status saved = SaveCurrentLayout(); saved != NLX_STATUS_OK)
        NLX_TRACE(saved);
    const NLX_Status status = m_config->Save(path);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- redraw lock

void NLX_LayoutManager::BeginRedrawLock() {
    // The counter runs downwards: 0 is unlocked, -1 is one holder, -2 two. Only the step from 0 to
    // -1 stops the updates; nested locks just count.
    if (--m_redrawLock == -1 && m_frame != nullptr)
        m_frame->setUpdatesEnabled(false);
}

void NLX_LayoutManager::EndRedrawLock() {
    // An end without a begin is refused, or the counter would rise above 0 and the next lock would
    // not stop the updates.
    if (m_redrawLock >= 0) {
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
        return;
    }
    // Only the last holder, going from -1 to 0, turns updates on again and repaints, so a nested
    // rebuild is drawn once.
    if (++m_redrawLock == 0 && m_frame != nullptr) {
        m_frame->setUpdatesEnabled(true);
        RepaintFrame();
    }
}

void NLX_LayoutManager::RepaintFrame() {
    // The frame's repaint takes its children along; floating panes are
    // windows of their own.
    m_frame->repaint();
    for (ui::DockPane* pane : m_frame->Panes())
        if (pane->isFloating() && pane->isVisible())
            pane->repaint();
}

// ---- arrangements

NLX_PanelManager* NLX_LayoutManager::GetPanelManager() const {
    // Null before Create and after Destroy. The config owns the panel manager, so the pointer must
    // not be kept beyond either call.
    return m_config ? &m_config->GetPanelManager() : nullptr;
}

NLX_BasePane* NLX_LayoutManager::GetActivePanel() const {
    return m_config ? m_config->GetPanelManager().FindActivePanel() : nullptr;
}

bool NLX_LayoutManager::IsDeviceOpen() const {
    // The model is null until AttachModel, and it may have no camera; both count as no open
    // device.
    return m_model != nullptr && m_model->GetCamera() != nullptr &&
           m_model->IsDeviceOpen(m_model->GetCamera());
}

// Reads the names from the panels themselves, so it has to run before they are destroyed. Panels
// without a registered name are passed over.
void NLX_LayoutManager::UnregisterPanelNames() {
    NLX_PanelManager& panels = m_config->GetPanelManager();
    for (size_t i = 0; i < panels.GetCount(); ++i) {
        const std::wstring& name = panels.GetAt(i)->Host().GetUniqueId();
        uint32_t id = 0;
        if (m_names->LookupId(name, id) == NLX_STATUS_OK)
            m_names->Unregister(name);
    }
}

void NLX_LayoutManager::RegisterPanelNames() {
    NLX_PanelManager& panels = m_config->GetPanelManager();
    for (size_t i = 0; i < panels.GetCount(); ++i) {
        NLX_BasePane* pane = panels.GetAt(i);
        std::wstring name;
        // An id that already has a name is skipped, so calling this again, as after a panel was
        // deleted, adds only what is absent.
        if (m_names->LookupName(static_cast<uint32_t>(pane->Id()), name) != NLX_STATUS_OK)
            m_names->Register(static_cast<uint32_t>(pane->Id()), pane->Host().GetUniqueId());
    }
}

// Empties the panels and the view but leaves the layout path in the settings. Needs m_config. The
// names go first, while the panels that carry them still exist.
void NLX_LayoutManager::ClearArrangement() {
    UnregisterPanelNames();
    m_config->GetPanelManager().DestroyAllPanels();
    if (CQuendrelView* view = m_config->GetView())
        view->ClearHost();
}

void NLX_LayoutManager::ShowViewHost() {
    CQuendrelView* view = m_config->GetView();
    if (view == nullptr)
        return;
    // A host with tabs is shown through its layout; an empty one is shown as a plain widget.
    if (view->Host().GetTabCount() > 0)
        view->ShowHostLayout();
    else
        view->Host().show();
}

void NLX_LayoutManager::ActivateView() {
    if (CQuendrelView* view = m_config->GetView())
        view->Host().FocusCurrentHost();
}

// Makes a panel holding a single component. Callers that build several pass false for activate and
// choose the focus once at the end.
NLX_Status NLX_LayoutManager::AddPanelWithComponent(const std::wstring& component, int32_t titleId,
                                                    int32_t dockBar, bool visible, bool transient,
                                                    bool activate) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_BasePane* pane = nullptr;
    if (const NLX_Status status = CreatePanel(pane, dockBar, visible); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_PanelManager& panels = m_config->GetPanelManager();
    if (transient)
        panels.SetTransient(pane, true);
    pane->SetName(StringResource(titleId));
    if (const NLX_Status status =
            pane->Host().AddComponent(component, 0, 0, 100, 100, NLX_COMPONENT_EXPANDED);
        status != NLX_STATUS_OK) {
        // Leaves no empty panel behind, and takes its name out of m_names again.
        DeletePanel(pane);
        return NLX_FAIL(status);
    }
    pane->FitToSinglePanel();
    pane->Host().RecalcLayout();
    pane->Host().ShowCurrentHost(true);
    if (activate) {
        pane->show();
        pane->FocusContent();
    }
    return NLX_STATUS_OK;
}

// The small arrangement for when no device is open. Both panels are transient, so CanEditPanel
// refuses them, and the current layout path is left alone for ShowDeviceLayout to load later.
NLX_Status NLX_LayoutManager::ShowNoDeviceLayout() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    RedrawLock lock(*this);
    ClearArrangement();
    NLX_Status status =
        AddPanelWithComponent(L"Dialog_Connect", 131, ui::kDockSiteTop, true, true, false);
    if (status == NLX_STATUS_OK)
        status = AddPanelWithComponent(L"Dialog_Log", 129, ui::kDockSiteBottom, true, true, false);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_config->GetPanelManager().ActivateFirstVisiblePanel();
    // Ends this method's hold on the redraw early. If a caller such as ResetUserInterface holds a
    // lock too, the frame stays still until that one ends.
    lock.Release();
    if (CQuendrelView* view = m_config->GetView())
        view->ClearHost();
    return NLX_STATUS_OK;
}

// Builds the panels from kDeviceDefault without reading a file. If one fails, those already made
// are cleared, so there is never half an arrangement. Needs m_config.
NLX_Status NLX_LayoutManager::BuildDeviceDefault() {
    {
        RedrawLock lock(*this);
        ClearArrangement();
        for (const PanelPlacement& placement : kDeviceDefault) {
            const NLX_Status status =
                AddPanelWithComponent(placement.component, placement.titleId, placement.dockBar,
                                      placement.visible, false, false);
            if (status != NLX_STATUS_OK) {
                ClearArrangement();
                return NLX_FAIL(status);
            }
        }
    }
    // Set only once all panels stand. The file need not exist; the next SaveCurrentLayout creates
    // it and its folder.
    SetLayoutFile(GetUserPath(kDefaultFile));
    m_config->GetPanelManager().ActivateFirstVisiblePanel();
    return NLX_STATUS_OK;
}

// Discards the arrangement on screen without saving it. With an open device the default becomes
// the current layout, so the previous layout's file stays as it was last saved.
NLX_Status NLX_LayoutManager::ResetUserInterface() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    RedrawLock lock(*this);
    const NLX_Status status = IsDeviceOpen() ? BuildDeviceDefault() : ShowNoDeviceLayout();
    if (CQuendrelView* view = m_config->GetView())
        view->ResetToDefault();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Loads the current layout, or builds the default when there is none or it cannot be read. In the
// second case the settings name the default file afterwards.
NLX_Status NLX_LayoutManager::ShowDeviceLayout() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    RedrawLock lock(*this);
    RefreshLayouts();
    const std::wstring file = LayoutFile();
    const NLX_LayoutFileEntry* entry = FindEntry(file);
    // The user's copy has gone but its template is there, so it is restored before loading. If
    // that fails, LoadLayout fails as well and the default is built.
    if (!file.empty() && entry != nullptr && entry->hasTemplate && !FileExists(file))
        CopyLayoutFile(entry->templatePath, file, L"default");
    // An empty path is given an error status so that it takes the same way to BuildDeviceDefault
    // as a failed load.
    NLX_Status status = file.empty() ? NLX_STATUS_FILE_OPEN_FAILED : LoadLayout(file);
    if (status != NLX_STATUS_OK)
        status = BuildDeviceDefault();
    ShowViewHost();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- panels

bool NLX_LayoutManager::ShowComponent(const std::wstring& component, bool activate) {
    // Shows or hides the first place that holds the component and tells whether one was found. The
    // view is looked at before the panels, and only for showing.
    if (!m_config)
        return false;
    CQuendrelView* view = m_config->GetView();
    if (activate && view != nullptr && view->Host().HasComponent(component)) {
        view->Host().ShowComponent(component);
        view->Host().FocusCurrentHost();
        return true;
    }
    NLX_PanelManager& panels = m_config->GetPanelManager();
    for (size_t i = 0; i < panels.GetCount(); ++i) {
        NLX_BasePane* pane = panels.GetAt(i);
        if (!pane->Host().HasComponent(component))
            continue;
        // This acts on the whole panel, so hiding one component also hides the others that share
        // its panel.
        pane->setVisible(activate);
        if (activate) {
            pane->Host().ShowComponent(component);
            pane->FocusContent();
        }
        return true;
    }
    return false;
}

// Tries three ways in turn: show the component where it already is, open a new panel for it, or,
// with all panels in use, add it to the first panel. In the last case the title, dock bar and
// transient flag have no effect.
NLX_Status NLX_LayoutManager::OpenComponent(const std::wstring& component, int32_t titleId,
                                            int32_t dockBar, bool transient) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (ShowComponent(component, true))
        return NLX_STATUS_OK;
    NLX_PanelManager& panels = m_config->GetPanelManager();
    if (static_cast<int32_t>(panels.GetCount()) < panels.GetCapacity()) {
        const NLX_Status status =
            AddPanelWithComponent(component, titleId, dockBar, true, transient, true);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    NLX_BasePane* first = panels.GetAt(0);
    if (first == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (const NLX_Status status =
            first->Host().AddComponent(component, 0, 0, 100, 100, NLX_COMPONENT_EXPANDED);
        status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    first->Host().RecalcLayout();
    first->Host().ShowCurrentHost(true);
    // The component now exists in the first panel; this makes that panel visible and moves the
    // focus there.
    ShowComponent(component, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::CreatePanel(NLX_BasePane*& pane, int32_t dockBar, bool visible) {
    // The caller's pointer is null after a failure before or at the start of creation, not left
    // over from an earlier call.
    pane = nullptr;
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (const NLX_Status status = m_config->GetPanelManager().CreatePanel(pane, dockBar, visible);
        status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Registered at once, so that a save straight afterwards finds the panel's name for its dock
    // state.
    m_names->Register(static_cast<uint32_t>(pane->Id()), pane->Host().GetUniqueId());
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::DeletePanel(NLX_BasePane* pane) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_PanelManager& panels = m_config->GetPanelManager();
    // All names are taken out while the pane still exists, and those of the panels that remain are
    // put back at the end, whether or not the deletion worked.
    UnregisterPanelNames();
    // The search starts from the pane and so must come before its deletion. Getting the same pane
    // back means no other one is visible, and the view takes the focus.
    NLX_BasePane* next = pane;
    if (panels.NextVisiblePanel(next, true, true) != NLX_STATUS_OK || next == pane)
        next = nullptr;
    const NLX_Status status = panels.DeletePanel(pane);
    if (next != nullptr)
        next->FocusContent();
    else
        ActivateView();
    RegisterPanelNames();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_LayoutManager::DeleteActivePanel() {
    // GetActivePanel gives null without m_config, so the check below also covers the later use of
    // m_config.
    NLX_BasePane* active = GetActivePanel();
    if (active == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_BasePane* next = active;
    if (m_config->GetPanelManager().NextVisiblePanel(next, true, true) != NLX_STATUS_OK ||
        next == active)
        next = nullptr;
    // Logged before the deletion, after which active must no longer be used.
    NLX_LOG(NLX_LOG_INFO, L"Deleting panel \"%s\"", active->GetName());
    const NLX_Status status = DeletePanel(active);
    if (next != nullptr) {
        NLX_LOG(NLX_LOG_INFO, L"Activating panel \"%s\"", next->GetName());
        next->FocusContent();
    } else {
        ActivateView();
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The panel keeps its components and its place in the panel manager, so ShowComponent can bring it
// back. The next panel is found before hiding, while active still takes part in the search.
NLX_Status NLX_LayoutManager::HideActivePanel() {
    NLX_BasePane* active = GetActivePanel();
    if (active == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_BasePane* next = active;
    if (m_config->GetPanelManager().NextVisiblePanel(next, true, true) != NLX_STATUS_OK ||
        next == active)
        next = nullptr;
    active->hide();
    if (next != nullptr)
        next->FocusContent();
    else
        ActivateView();
    return NLX_STATUS_OK;
}

// Moves the focus to the next or previous visible panel, with the view, when visible, as one more
// stop between the last panel and the first. With three visible panels and the third active, going
// forward reaches the view, or the first panel if the view is hidden.
NLX_Status NLX_LayoutManager::CycleFocus(bool forward) {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_PanelManager& panels = m_config->GetPanelManager();
    const int count = static_cast<int>(panels.GetCount());
    const int step = forward ? 1 : -1;
    NLX_BasePane* active = panels.FindActivePanel();
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (panels.GetAt(static_cast<size_t>(i)) == active)
            at = i;
    // No panel is active, as when the view has the focus. Starting at -1 or count makes the first
    // step land on index 0 or count - 1.
    if (at < 0)
        at = forward ? -1 : count;  // the first or last visible one
    const CQuendrelView* view = m_config->GetView();
    const bool viewTakesPart =
        view != nullptr && const_cast<CQuendrelView*>(view)->Host().isVisible();
    // count steps reach each panel once, ending at the active one itself, so the loop ends even
    // when all are hidden.
    for (int tried = 0; tried < count; ++tried) {
        at += step;
        if (at < 0 || at >= count) {
            // Passing the end goes to the view only when coming from a panel.
            if (viewTakesPart && active != nullptr) {
                ActivateView();
                return NLX_STATUS_OK;
            }
            at = forward ? 0 : count - 1;
        }
        NLX_BasePane* pane = panels.GetAt(static_cast<size_t>(at));
        if (pane->isVisible()) {
            pane->FocusContent();
            return NLX_STATUS_OK;
        }
    }
    // No visible panel was found, or there are none at all.
    ActivateView();
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::CopyPanelLayout() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Status status = NLX_STATUS_OK;
    // The active panel comes before the view. With neither there is nothing to copy, and the
    // result is NLX_STATUS_OK without a message.
    if (NLX_BasePane* active = GetActivePanel())
        status = active->Host().CopyCurrentLayout();
    else if (CQuendrelView* view = m_config->GetView())
        status = view->CopyLayout();
    if (status != NLX_STATUS_OK) {
        ShowError(kCopyPanelFailed);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_LayoutManager::PastePanelLayout() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Status status = NLX_STATUS_OK;
    // The same choice of target as in CopyPanelLayout, so the two act on the same place as long as
    // the focus has not moved.
    if (NLX_BasePane* active = GetActivePanel())
        status = active->PastePanelLayout();
    else if (CQuendrelView* view = m_config->GetView())
        status = view->PasteLayout();
    if (status != NLX_STATUS_OK) {
        ShowError(kPastePanelFailed);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

bool NLX_LayoutManager::CanEditPanel(const NLX_BasePane* pane) const {
    // Transient panels, such as those of ShowNoDeviceLayout, cannot be edited, and neither can any
    // panel while the device is closed.
    return pane != nullptr && m_config && IsDeviceOpen() &&
           !m_config->GetPanelManager().IsTransient(pane);
}

NLX_Status NLX_LayoutManager::UpdateDefaultPanel() {
    if (!m_config)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The config keeps the default panel; ActivateDefaultPanel asks it for the host and component
    // after a layout is loaded.
    const NLX_Status status = m_config->RememberDefaultPanel();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
