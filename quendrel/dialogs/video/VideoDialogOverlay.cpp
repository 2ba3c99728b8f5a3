// The video panel's overlay editing commands: labels made, edited and
// deleted, their colours, opacity, text fields, sizes and pictures, and the
// alignment grid. Every command works on the panel's scene and does nothing
// without one.

#include <QMenu>
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Format.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "platform/ui/ColorDialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/shell/EnterResolutionDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "video-pipeline/UiTheme.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// Commands.
constexpr int kNewText = 32835;
constexpr int kNewBitmap = 32961;
constexpr int kEditText = 33310;
constexpr int kDelete = 32842;
constexpr int kDeleteAll = 33324;
constexpr int kOpacity = 33347;
constexpr int kTransparentColor = 32964;
constexpr int kProperties = 32838;
constexpr int kCustomSize = 33199;
constexpr int kFitToWidth = 33346;
constexpr int kNewImage = 33228;
constexpr int kNewImageTool = 33224;
// The range holds 33 ids, 33229 to 33261. VideoDialogMenus.cpp recognises the Images pop-up by a
// copy of these two, so both pairs must change together.
constexpr int kImageFirst = 33229;
constexpr int kImageLast = 33261;
constexpr int kToggleGrid = 33299;

// One less than the number of image ids, so an image list kept to this limit finds a command for
// each name.
constexpr int32_t kMaxImages = 32;

// Strings.
constexpr int32_t kTextError = 200;
constexpr int32_t kBitmapReadError = 201;
constexpr int32_t kBitmapTooLarge = 202;
constexpr int32_t kBitmapError = 203;
constexpr int32_t kOpacityTitle = 564;
constexpr int32_t kOpacityPrompt = 565;
constexpr int32_t kEditOpacity = 620;
constexpr int32_t kMultipleValues = 621;

constexpr wchar_t kBitmapFilter[] = L"Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";

// The text field items: the set and append ids and the fields they put in,
// up to the first 0.
struct TextFields {
    // The fields are put in in the order listed. Since 0 marks unused places, 0 cannot serve as a
    // field; five entries fill the array with no 0 at the end.
    int set;
    int append;
    int32_t fields[5];
};

// AddTextFieldCommands captures references to these entries, so the table has to keep its static
// lifetime.
constexpr TextFields kTextFields[] = {
    {33331, 33334, {1}},                   // NAME
    {33336, 33335, {4}},                   // PRESET
    {33449, 33451, {2}},                   // IDLINE1
    {33450, 33452, {3}},                   // IDLINE2
    {33272, 33282, {5}},                   // PAN
    {33273, 33283, {6}},                   // TILT
    {676, 677, {7}},                       // COMPASS1
    {33279, 33289, {15}},                  // DATE
    {33280, 33290, {22}},                  // TIME
    {33332, 33333, {21, 19, 20, 16, 22}},  // DDD MMM DD YYYY TIME
    {33277, 33287, {12}},                  // IPADDRESS
    {33274, 33284, {14}},                  // VERSION
    {33278, 33288, {13}},                  // MACADDRESS
    {33275, 33285, {9}},                   // SERIALADDRESS
    {33276, 33286, {11}},                  // BAUD
    {33281, 33291, {32}},                  // VIDEOURL
};

struct NativeSize {
    int id;
    NLX_FontSize size;
};

// A size that is not in this table is what makes the custom size item show its check.
constexpr NativeSize kNativeSizes[] = {
    {418, {1920, 1080}}, {33293, {1280, 720}}, {33191, {720, 480}},
    {33371, {704, 480}}, {33297, {704, 240}},  {33196, {640, 480}},
    {33197, {640, 240}}, {567, {352, 240}},    {33198, {320, 240}},
};

struct Alignment {
    int id;
    NLX_VideoOverlayAlign alignment;
};

constexpr Alignment kAlignments[] = {
    {33479, NLX_OVERLAY_ALIGN_LEFT},
    {33480, NLX_OVERLAY_ALIGN_RIGHT},
    {33481, NLX_OVERLAY_ALIGN_CENTER},
};

// The grid items: lines across and down, and border modes.
struct GridValue {
    int id;
    int32_t value;
};

// Each value is used for both directions, so 3 means three lines across and three down.
constexpr GridValue kGridLines[] = {{33306, 3}, {33300, 4}, {33304, 5}, {33301, 6}};
constexpr GridValue kGridBorders[] = {{33305, 0}, {33302, 1}, {33303, 2}};

// What the scene's selection is made of; all false without a scene.
struct Selection {
    // A snapshot taken by SelectionOf, not kept up to date. Command handlers take a new one each
    // time they run.
    bool scene = false;
    bool edit = false;
    int32_t count = 0;
    bool text = false;      // a selected text object shows text
    bool pictures = false;  // a selected text object shows one of the group's images
    int32_t type = -1;      // of every selected object; -1 for none or a mix

    bool Mixed() const { return text && pictures; }
    // A mix has type -1 and fails here, as does an empty selection. The size commands need one
    // kind of object.
    bool OneKind() const { return count > 0 && type >= 0; }
    bool AllText() const { return type == NLX_OVERLAY_OBJECT_TEXT; }
    bool PicturesOnly() const { return pictures && !text; }
    // Comes down to text without pictures: one selected object that shows an image is enough to
    // turn the colour commands off.
    bool TakesColors() const { return text && !Mixed(); }
    // Text objects can change from text to an image, so a selection of text objects qualifies even
    // when mixed. Example: one object showing text and one showing an image give Mixed, so no
    // colours, but also AllText, so an image can be set.
    bool TakesImage() const { return PicturesOnly() || AllText(); }
};

Selection SelectionOf(NLX_VideoSceneEdit* scene) {
    Selection selection;
    // Without a scene the defaults come back: edit false, count 0, type -1. Handlers that test
    // edit, OneKind, AllText or TakesColors therefore use m_scene afterwards without a null test
    // of their own.
    if (scene == nullptr)
        return selection;
    NLX_SelectionDetails details;
    scene->GetSelectionDetails(details);
    selection.scene = true;
    selection.edit = scene->IsEditMode();
    selection.count = details.count;
    selection.text = details.hasText;
    selection.pictures = details.hasPicture;
    selection.type = scene->GetSelectionType();
    return selection;
}

NLX_SettingsQuendrel* Settings() {
    return NLX_SettingsQuendrel::Instance();
}

void SaveSettings() {
    if (NLX_SettingsQuendrel* settings = Settings())
        NLX_TRACED(settings->Save());
}

std::wstring LoadText(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

void ShowWarning(int32_t id) {
    ui::GetMessageBoxes().Show(LoadText(id), L"", NLX_MB_OK | NLX_MB_ICONWARNING);
}

// ---- opacity

// The opacity prompt over the current value (256: none in common, the field
// starts empty). False when cancelled or when the text is no number, which
// leaves the opacity as it was; 0 stays, 1 to 254 are taken, the rest is 255.
bool AskOpacity(uint32_t current, uint32_t& opacity) {
    std::wstring text = current <= 255 ? NLX_Format(L"%u", current) : std::wstring();
    if (!NLX_AskText(kOpacityTitle, kOpacityPrompt, text))
        return false;
    int32_t value = 0;
    if (!NLX_ReadLeadingInteger(text, value))
        return false;
    // Typed 120 gives 120 and 0 stays 0, while 300 and -5 both end up as 255. The caller's opacity
    // is written here and nowhere earlier, so it is untouched when the function returns false.
    opacity = value >= 0 && value <= 254 ? static_cast<uint32_t>(value) : 255;
    return true;
}

void EditOpacity(NLX_VideoSceneEdit& scene) {
    uint32_t current = 256;
    NLX_TRACED(scene.GetSelectedElementsAlphaMultiplier(current));
    uint32_t opacity = 0;
    if (AskOpacity(current, opacity))
        NLX_TRACED(scene.SetSelectedElementsAlphaMultiplier(opacity));
}

int32_t CommonColorAlpha(NLX_VideoSceneEdit& scene, int32_t kind) {
    int32_t alpha = 256;
    NLX_TRACED(scene.GetSelectedElementsColorAlpha(alpha, kind));
    return alpha;
}

void EditColorOpacity(NLX_VideoSceneEdit& scene, int32_t kind) {
    const int32_t current = CommonColorAlpha(scene, kind);
    uint32_t opacity = 0;
    // The clamp keeps the conversion to unsigned from turning a negative alpha into a huge number;
    // 256 passes through and leaves the field empty.
    if (AskOpacity(static_cast<uint32_t>(std::clamp(current, 0, 256)), opacity))
        NLX_TRACED(scene.SetSelectedElementsColorAlpha(opacity, kind));
}

// ---- colours

NLX_Color CurrentColor(NLX_VideoSceneEdit& scene, int32_t kind) {
    NLX_Color color = NLX_Color::FromChannels(0, 0, 0, 255);
    NLX_TRACED(scene.GetSelectedElementsColor(color, kind));
    return color;
}

// An opaque item colour is compared with the current colour made opaque,
// except that a fully transparent current colour never matches black.
bool IsColorChecked(NLX_Color current, NLX_Color item) {
    // Works on a copy of the current colour. Red at alpha 128 is raised to 255 and so matches the
    // opaque red item. Black at alpha 0 keeps its 0, so it fails against opaque black but can
    // match an item that is itself transparent.
    if (item.GetAlpha() == 255 && !(current.GetAlpha() == 0 && item.GetRgb() == 0))
        current.SetAlpha(255);
    return current == item;
}

bool IsCustomColor(NLX_Color current) {
    // Opacity is put aside first, so a standard colour made half transparent does not count as
    // custom. Index 0 means no standard colour, as those start at 1.
    current.SetAlpha(255);
    return current.GetStandardIndex() == 0;
}

// The chooser starts from the current colour; the choice keeps its alpha.
void ChooseColor(NLX_VideoSceneEdit& scene, int32_t kind) {
    const NLX_Color current = CurrentColor(scene, kind);
    uint32_t rgb = current.GetRgb();
    if (!ui::GetColorDialogs().Run(rgb))
        return;
    NLX_TRACED(
        scene.SetSelectedElementsColor(NLX_Color::FromRgbAlpha(rgb, current.GetAlpha()), kind));
}

// ---- labels

// A new text object, alone in the selection.
NLX_Status CreateSelectedText(NLX_VideoSceneEdit& scene) {
    // The old selection is cleared after the object has been added, so a failed addition leaves it
    // as it was. NewTextOverlay and SetTextFields count on the new object being the sole selection
    // for their next step.
    NLX_VideoSceneElementOverlay* element = nullptr;
    if (NLX_Status status = scene.AddTextOverlay(element); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    scene.ClearSelection();
    return NLX_TRACED(scene.SelectElement(element, true));
}

void SetTextFields(NLX_VideoSceneEdit& scene, const TextFields& item, bool append) {
    // Leaves out the 0 places of the table entry and keeps the order of the rest.
    std::vector<int32_t> fields;
    for (int32_t field : item.fields)
        if (field != 0)
            fields.push_back(field);
    // With nothing selected the command makes its own text object, which the update handler allows
    // for by enabling the item at count 0.
    if (SelectionOf(&scene).count == 0) {
        if (NLX_Status status = CreateSelectedText(scene); status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
        // Appending to a new object should give just the field, so whatever text it starts with is
        // emptied first. Setting replaces the text and does not need this.
        if (append)
            NLX_TRACED(scene.SetSelectedElementsText(std::wstring()));
    }
    if (append)
        NLX_TRACED(scene.AppendSelectedElementsPredefinedText(fields));
    else
        NLX_TRACED(scene.SetSelectedElementsPredefinedText(fields));
}

void DeleteAllOverlays(NLX_VideoSceneEdit& scene) {
    // Objects go before the fonts and images they use, so none is left pointing at something
    // deleted. The first failure stops the run, and objects that remain then keep their fonts and
    // images.
    if (NLX_Status status = scene.DeleteAllElements(); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_Status status = scene.DeleteAllFonts(); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    NLX_TRACED(scene.DeleteAllImages());
}

// ---- pictures

// The picture the user picks, with the file's name without folder and
// extension; false when cancelled or refused (with the box that says why).
bool ChooseBitmap(NLX_VideoSceneEdit& scene, NLX_Bitmap& picture, std::wstring& title) {
    ui::FileDialogRequest request;
    request.filter = kBitmapFilter;
    request.defaultExtension = L"bmp";
    if (!ui::GetFileDialogs().Run(request))
        return false;
    if (NLX_Status status = picture.ReadBmp(request.fileName); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kBitmapReadError, status);
        return false;
    }
    const NLX_VideoSize video = scene.GetVideoSize();
    // A picture exactly as large as the video passes: with 1280 x 720 video, 1280 x 720 is taken
    // and 1281 x 720 refused.
    if (picture.GetWidth() > video.width || picture.GetHeight() > video.height) {
        ShowWarning(kBitmapTooLarge);
        return false;
    }
    // Becomes the name the picture is added under. The file logo.v2.bmp gives logo.v2, as stem
    // drops the last extension alone.
    title = std::filesystem::path(request.fileName).stem().wstring();
    return true;
}

void NewBitmapOverlay(NLX_VideoSceneEdit& scene) {
    NLX_Bitmap picture;
    std::wstring title;
    if (!ChooseBitmap(scene, picture, title))
        return;
    NLX_VideoSceneElementOverlay* element = nullptr;
    if (NLX_Status status = scene.AddBitmapOverlay(picture, title, element);
        status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kBitmapError, status);
        return;
    }
    // Reached after a successful addition, so a failure keeps the old selection. The new overlay
    // then becomes the sole selected object.
    scene.ClearSelection();
    NLX_TRACED(scene.SelectElement(element, true));
}

// Adds a picture to the group's images; the selection shows it when it
// can.
void NewImage(NLX_VideoSceneEdit& scene) {
    NLX_Bitmap picture;
    std::wstring title;
    if (!ChooseBitmap(scene, picture, title))
        return;
    if (NLX_Status status = scene.AddImage(picture, title); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kBitmapError, status);
        return;
    }
    // An empty selection fails TakesImage; the picture is then added to the group without being
    // put on an object. The call takes the image's name, in spite of what it is called.
    if (SelectionOf(&scene).TakesImage())
        NLX_TRACED(scene.SetSelectedElementsImageIndex(title));
}

bool CanAddImage(NLX_VideoSceneEdit* scene) {
    // The edit test comes first and guards the use of scene after it. At 32 images the answer is
    // false. Unless the selection is empty, there must be a text or a picture among the selected
    // objects.
    const Selection selection = SelectionOf(scene);
    return selection.edit && scene->GetImageCount() < kMaxImages &&
           (selection.count == 0 || selection.text || selection.pictures);
}

// wcsicmp's order: character by character in lower case.
bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // Names that differ in case alone, such as Logo and logo, compare as equal here; the stable
    // sort in FillImageMenu then keeps them in the order the group lists them.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
        });
}

}  // namespace

void NLX_VideoDialog::AddOverlayCommands() {
    // Registers handlers and does no other work. They capture the panel rather than the scene,
    // because m_scene belongs to the open device and has to be read when a command runs.
    AddObjectCommands();
    AddColorCommands();
    AddTextFieldCommands();
    AddSizeCommands();
    AddImageCommands();
    AddGridCommands();
}

// ---- objects

void NLX_VideoDialog::NewTextOverlay() {
    if (m_scene == nullptr)
        return;
    if (NLX_Status status = CreateSelectedText(*m_scene); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kTextError, status);
        return;
    }
    // The new object is the single selected one at this point, which is what the in-place edit
    // works on.
    EditText();
}

void NLX_VideoDialog::EditText() {
    if (m_scene == nullptr)
        return;
    // Keyboard focus moves to the video window before editing begins, so that typing reaches the
    // text object.
    m_videoWindow->GetWidget().setFocus(Qt::OtherFocusReason);
    NLX_TRACED(m_scene->BeginTextEdit());
}

void NLX_VideoDialog::AddObjectCommands() {
    ui::CommandMap& map = Commands();
    const auto inEditMode = [this](ui::CommandUpdate& update) {
        update.Enable(SelectionOf(m_scene).edit);
    };
    map.On(kNewText, [this] { NewTextOverlay(); });
    map.OnUpdate(kNewText, inEditMode);
    map.On(kNewBitmap, [this] {
        if (m_scene != nullptr)
            NewBitmapOverlay(*m_scene);
    });
    map.OnUpdate(kNewBitmap, inEditMode);
    map.On(kEditText, [this] {
        const Selection selection = SelectionOf(m_scene);
        if (selection.count == 1 && selection.AllText())
            EditText();
    });
    map.OnUpdate(kEditText, [this](ui::CommandUpdate& update) {
        const Selection selection = SelectionOf(m_scene);
        update.Enable(selection.edit && selection.count == 1 && selection.AllText());
    });
    map.On(kDelete, [this] {
        if (m_scene != nullptr)
            NLX_TRACED(m_scene->DeleteSelected());
    });
    map.OnUpdate(kDelete, [this](ui::CommandUpdate& update) {
        const Selection selection = SelectionOf(m_scene);
        update.Enable(selection.edit && selection.count > 0);
    });
    map.On(kDeleteAll, [this] {
        if (m_scene != nullptr)
            DeleteAllOverlays(*m_scene);
    });
    map.OnUpdate(kDeleteAll, inEditMode);
    map.On(kOpacity, [this] {
        if (m_scene != nullptr)
            EditOpacity(*m_scene);
    });
    map.OnUpdate(kOpacity,
                 [this](ui::CommandUpdate& update) { update.Enable(m_scene != nullptr); });
    for (int id : {kTransparentColor, kProperties})
        map.OnUpdate(id, [](ui::CommandUpdate& update) { update.Enable(false); });
}

// ---- colours

void NLX_VideoDialog::AddColorCommands() {
    ui::CommandMap& map = Commands();
    // A true result implies a scene, which is why the update handlers below use *m_scene after
    // testing on.
    const auto takesColors = [this] { return SelectionOf(m_scene).TakesColors(); };
    int32_t count = 0;
    const NLX_OverlayColorMenu* menus = NLX_GetOverlayColorMenus(count);
    for (const NLX_OverlayColorMenu& menu : std::span(menus, static_cast<size_t>(count))) {
        const int32_t kind = menu.target;
        for (uint32_t id = menu.first; id <= menu.last; ++id) {
            // Ids in the range that have no colour are skipped and get no handler from this loop.
            const std::optional<NLX_Color> color = NLX_GetOverlayMenuColor(id);
            if (!color)
                continue;
            const int command = static_cast<int>(id);
            // The colour is copied into the handlers, since the optional ends with this pass of
            // the loop.
            map.On(command, [this, kind, color = *color] {
                if (m_scene != nullptr)
                    NLX_TRACED(m_scene->SetSelectedElementsColor(color, kind));
            });
            map.OnUpdate(command, [this, takesColors, kind,
                                   color = *color](ui::CommandUpdate& update) {
                const bool on = takesColors();
                update.Enable(on);
                update.SetCheck(on && IsColorChecked(CurrentColor(*m_scene, kind), color) ? 1 : 0);
            });
        }
        // Both commands open the chooser, and both are checked when the current colour is none of
        // the standard ones.
        for (uint32_t id : {menu.custom, menu.edit}) {
            const int command = static_cast<int>(id);
            map.On(command, [this, kind] {
                if (m_scene != nullptr)
                    ChooseColor(*m_scene, kind);
            });
            map.OnUpdate(command, [this, takesColors, kind](ui::CommandUpdate& update) {
                const bool on = takesColors();
                update.Enable(on);
                update.SetCheck(on && IsCustomColor(CurrentColor(*m_scene, kind)) ? 1 : 0);
            });
        }
        const int opacity = static_cast<int>(menu.opacity);
        map.On(opacity, [this, kind] {
            if (m_scene != nullptr)
                EditColorOpacity(*m_scene, kind);
        });
        // The item's text shows the current value, so it is rebuilt at each update: alpha 128 puts
        // 128 into the string, 256 puts in the text for multiple values. When colours do not
        // apply, the text is left as it is.
        map.OnUpdate(opacity, [this, takesColors, kind](ui::CommandUpdate& update) {
            const bool on = takesColors();
            update.Enable(on);
            if (!on)
                return;
            const int32_t alpha = CommonColorAlpha(*m_scene, kind);
            const std::wstring value = alpha >= 0 && alpha <= 255
                                           ? NLX_Format(L"%u", static_cast<uint32_t>(alpha))
                                           : LoadText(kMultipleValues);
            update.SetText(NLX_FormatStringResource(kEditOpacity, value));
        });
    }
}

// ---- text fields

void NLX_VideoDialog::AddTextFieldCommands() {
    ui::CommandMap& map = Commands();
    for (const TextFields& item : kTextFields) {
        for (bool append : {false, true}) {
            const int id = append ? item.append : item.set;
            map.On(id, [this, &item, append] {
                if (m_scene != nullptr)
                    SetTextFields(*m_scene, item, append);
            });
            map.OnUpdate(id, [this, append](ui::CommandUpdate& update) {
                const Selection s = SelectionOf(m_scene);
                // Appending needs selected text and no images. Setting works on text or on images,
                // but not on both together. At count 0 either is enabled in edit mode, for
                // SetTextFields then makes an object.
                const bool fits =
                    append ? s.text && !s.pictures : (s.text || s.pictures) && !s.Mixed();
                update.Enable(s.edit && (s.count == 0 || fits));
            });
        }
    }
}

// ---- alignment and sizes

void NLX_VideoDialog::AddSizeCommands() {
    ui::CommandMap& map = Commands();
    for (const Alignment& item : kAlignments) {
        map.On(item.id, [this, alignment = item.alignment] {
            if (m_scene != nullptr)
                NLX_TRACED(m_scene->SetSelectedElementsAutoSizeAlignment(alignment));
        });
        map.OnUpdate(item.id, [this, alignment = item.alignment](ui::CommandUpdate& update) {
            update.Enable(m_scene != nullptr);
            int32_t current = -1;
            if (m_scene != nullptr)
                NLX_TRACED(m_scene->GetSelectedElementsAutoSizeAlignment(current));
            update.SetCheck(current == alignment ? 1 : 0);
        });
    }
    const auto commonSize = [this] {
        NLX_FontSize size;
        if (m_scene != nullptr)
            NLX_TRACED(m_scene->GetSelectedElementsNativeResolution(size));
        return size;
    };
    for (const NativeSize& item : kNativeSizes) {
        map.On(item.id, [this, size = item.size] {
            if (SelectionOf(m_scene).OneKind())
                NLX_TRACED(m_scene->SetSelectedElementsNativeResolution(size));
        });
        map.OnUpdate(item.id, [this, commonSize, size = item.size](ui::CommandUpdate& update) {
            const bool on = SelectionOf(m_scene).OneKind();
            update.Enable(on);
            update.SetCheck(on && commonSize() == size ? 1 : 0);
        });
    }
    map.On(kCustomSize, [this, commonSize] {
        if (!SelectionOf(m_scene).OneKind())
            return;
        // The dialog opens with the current size, and its numbers are applied on OK alone.
        const NLX_FontSize current = commonSize();
        NLX_EnterResolutionDialog dialog(this);
        dialog.width = current.width;
        dialog.height = current.height;
        if (dialog.DoModal() == NLX_IDOK)
            NLX_TRACED(m_scene->SetSelectedElementsNativeResolution({dialog.width, dialog.height}));
    });
    map.OnUpdate(kCustomSize, [this, commonSize](ui::CommandUpdate& update) {
        const bool on = SelectionOf(m_scene).OneKind();
        update.Enable(on);
        const NLX_FontSize current = on ? commonSize() : NLX_FontSize{};
        // A common size of 800 x 600 is not in the table and checks the custom item; 1280 x 720
        // is, and checks its own item instead.
        const bool listed =
            std::any_of(std::begin(kNativeSizes), std::end(kNativeSizes),
                        [&](const NativeSize& item) { return item.size == current; });
        update.SetCheck(on && !listed ? 1 : 0);
    });
    map.On(kFitToWidth, [this] {
        if (!SelectionOf(m_scene).AllText())
            return;
        // Toggles from the scene's state, so off becomes on. The flag starts as false, which makes
        // on the choice if the read leaves it untouched.
        bool on = false;
        NLX_TRACED(m_scene->GetSelectedElementsFitToVideoWidth(on));
        NLX_TRACED(m_scene->SetSelectedElementsFitToVideoWidth(!on));
    });
    map.OnUpdate(kFitToWidth, [this](ui::CommandUpdate& update) {
        const bool enabled = SelectionOf(m_scene).AllText();
        bool on = false;
        if (enabled)
            NLX_TRACED(m_scene->GetSelectedElementsFitToVideoWidth(on));
        update.Enable(enabled);
        update.SetCheck(on ? 1 : 0);
    });
}

// ---- images

void NLX_VideoDialog::AddImageCommands() {
    ui::CommandMap& map = Commands();
    for (int id : {kNewImage, kNewImageTool}) {
        map.On(id, [this] {
            if (m_scene != nullptr && CanAddImage(m_scene))
                NewImage(*m_scene);
        });
        map.OnUpdate(id, [this](ui::CommandUpdate& update) {
            update.Enable(m_scene != nullptr && CanAddImage(m_scene));
        });
    }
    // Handlers exist for the whole id range, whatever the number of images. Id 33231 stands for
    // index 2, which is looked up in m_imageNames when the command runs.
    for (int id = kImageFirst; id <= kImageLast; ++id) {
        const size_t index = static_cast<size_t>(id - kImageFirst);
        map.On(id, [this, index] {
            const Selection selection = SelectionOf(m_scene);
            // The name comes from the list as FillImageMenu last left it, the same list the menu
            // items were made from. Indexes past its end do nothing.
            if (selection.edit && selection.TakesImage() && index < m_imageNames.size())
                NLX_TRACED(m_scene->SetSelectedElementsImageIndex(m_imageNames[index]));
        });
        map.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            const Selection selection = SelectionOf(m_scene);
            const bool on = selection.edit && selection.TakesImage();
            update.Enable(on);
            std::wstring current;
            if (on)
                NLX_TRACED(m_scene->GetSelectedElementsImageIndex(current));
            // An empty name is excluded before the comparison, so it checks no item; the bounds
            // test has to stand before the lookup.
            update.SetCheck(on && index < m_imageNames.size() && !current.empty() &&
                                    current == m_imageNames[index]
                                ? 1
                                : 0);
        });
    }
}

void NLX_VideoDialog::FillImageMenu(QMenu& menu) {
    // A copy of the action list, so items[1] below still means the original second item after the
    // first has been deleted.
    const QList<QAction*> items = menu.actions();
    if (items.isEmpty())
        return;
    delete items[0];  // the placeholder
    // Emptied even when there is no scene, so the image commands cannot use names from an earlier
    // device.
    m_imageNames.clear();
    if (m_scene != nullptr && m_scene->GetOverlayGroup() != nullptr)
        for (const auto& [name, image] : m_scene->GetOverlayGroup()->GetImages())
            m_imageNames.push_back(name);
    std::stable_sort(m_imageNames.begin(), m_imageNames.end(), LessIgnoringCase);
    if (m_imageNames.empty()) {
        // Without names the separator would be left at the top with nothing above it, so it goes
        // too.
        if (items.size() > 1 && items[1]->isSeparator())
            delete items[1];
        return;
    }
    // Up to 33261 - 33229 + 1 = 33 names get an item, so ids stay inside the image range. Position
    // i, id 33229 + i and m_imageNames[i] belong together.
    const size_t shown = std::min(m_imageNames.size(), size_t{kImageLast - kImageFirst + 1});
    for (size_t i = 0; i < shown; ++i)
        ui::InsertMenuItem(menu, static_cast<int>(i), kImageFirst + static_cast<int>(i),
                           m_imageNames[i]);
}

// ---- grid

void NLX_VideoDialog::AddGridCommands() {
    ui::CommandMap& map = Commands();
    map.On(kToggleGrid, [this] {
        if (m_scene == nullptr)
            return;
        const bool shown = !m_scene->GetGrid().IsVisible();
        m_scene->ShowGrid(shown, true);
        // Saved with the settings at exit.
        if (NLX_SettingsQuendrel* settings = Settings())
            settings->videoGrid.value = shown ? 1 : 0;
    });
    map.OnUpdate(kToggleGrid, [this](ui::CommandUpdate& update) {
        update.Enable(m_scene != nullptr);
        update.SetCheck(m_scene != nullptr && m_scene->GetGrid().IsVisible() ? 1 : 0);
    });
    for (const GridValue& item : kGridLines) {
        map.On(item.id, [this, lines = item.value] {
            if (m_scene == nullptr)
                return;
            // Applied to the scene first, then stored and saved at once, unlike the grid's
            // visibility. Without settings the scene still changes.
            m_scene->SetGridLineCounts(lines, lines, true);
            if (NLX_SettingsQuendrel* settings = Settings()) {
                settings->videoGridCX.value = lines;
                settings->videoGridCY.value = lines;
                SaveSettings();
            }
        });
        map.OnUpdate(item.id, [this, lines = item.value](ui::CommandUpdate& update) {
            update.Enable(m_scene != nullptr);
            // Both directions must have this count; a grid of 3 by 4 checks no item.
            const bool on = m_scene != nullptr && m_scene->GetGrid().GetVerticalLines() == lines &&
                            m_scene->GetGrid().GetHorizontalLines() == lines;
            update.SetCheck(on ? 1 : 0);
        });
    }
    for (const GridValue& item : kGridBorders) {
        map.On(item.id, [this, mode = item.value] {
            if (m_scene == nullptr)
                return;
            m_scene->SetBorderMode(mode, true);
            if (NLX_SettingsQuendrel* settings = Settings()) {
                settings->videoGridBorder.value = mode;
                SaveSettings();
            }
        });
        map.OnUpdate(item.id, [this, mode = item.value](ui::CommandUpdate& update) {
            update.Enable(m_scene != nullptr);
            update.SetRadio(m_scene != nullptr && m_scene->GetGrid().GetBorderMode() == mode);
        });
    }
}
