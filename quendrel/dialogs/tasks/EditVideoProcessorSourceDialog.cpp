/*
 * Edits the video source part of a video processor action on a private copy, m_part. The plain
 * fields are described by the kFields table and shown and read through m_rows, while the grid list
 * writes its changes straight into m_part as they are made. OnInitDialog attaches the rows, shows
 * the values and builds the grid. OnOK reads the plain fields back and derives the grid's own
 * field bit, which has no check box.
 */
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"

#include <QScrollBar>

#include "core/Format.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditVideoProcessorSourceDialog;
using Kind = NLX_SetValueKind;

constexpr NLX_ValueText kNetworkTypes[] = {
    {NLX_NETWORK_SOURCE_RTSP, L"RTSP Video"},
    {NLX_NETWORK_SOURCE_RTP, L"RTP Video"},
    {NLX_NETWORK_SOURCE_UDP, L"UDP Video"},
};
// The numbers are the stored codec values, not positions in the list: H.264 is listed first but
// stored as 2. Reordering the entries is harmless, renumbering them is not.
constexpr NLX_ValueText kCodecs[] = {
    {2, L"H.264"}, {4, L"H.265"}, {3, L"MJPEG"}, {1, L"MPEG-4"}, {5, L"MPEG-2"},
};
// The numbers are the indexes that GetIndex and SetFromIndex of the aspect ratio work with, so
// 16:9 comes first in the list but has index 1.
constexpr NLX_ValueText kAspectRatios[] = {{1, L"16:9"}, {0, L"4:3"}, {2, L"1:1"}};
constexpr NLX_ValueText kAspectModes[] = {{0, L"Fill destination"}, {1, L"Center in destination"}};

// One entry per settable field: its check box, caption, bit in fieldFlags and value control. A new
// field also needs a Show call in OnInitDialog and a read in OnOK. The resolution entry has no
// choices here because OnInitDialog adds them, and the grid's bit, NLX_VPP_SOURCE_QUAD_CELL_IDS,
// has no entry because OnOK works it out. Each caption, the grid's included, has its own mnemonic
// letter.
constexpr NLX_SetRow kFields[] = {
    {Editor::kSetNetworkType,
     L"Set Network Source &Type:",
     0,
     NLX_VPP_SOURCE_NETWORK_TYPE,
     {{{Editor::kNetworkType, Kind::kList, kNetworkTypes}}}},
    {Editor::kSetCodec,
     L"Set Video &Codec:",
     0,
     NLX_VPP_SOURCE_CODEC,
     {{{Editor::kCodec, Kind::kList, kCodecs, 0}}}},
    {Editor::kSetAutoDetect,
     L"Set Auto &Detect Codec:",
     0,
     NLX_VPP_SOURCE_AUTO_DETECT_CODEC,
     {{{Editor::kAutoDetect, Kind::kCheck, {}, -1, L"Auto Detect Codec"}}}},
    {Editor::kSetRtpAddress,
     L"Set RTP Address and &Port:",
     0,
     NLX_VPP_SOURCE_RTP_ADDRESS,
     {{{Editor::kRtpAddress, Kind::kText}}}},
    {Editor::kSetPayloadType,
     L"Set RTP Pa&yload Type:",
     0,
     NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE,
     {{{Editor::kPayloadType, Kind::kNumber}}}},
    {Editor::kSetClockRate,
     L"Set RTP Cloc&k Rate:",
     0,
     NLX_VPP_SOURCE_RTP_CLOCK_RATE,
     {{{Editor::kClockRate, Kind::kNumber}}}},
    {Editor::kSetRtspUrl,
     L"Set RTSP &Url:",
     0,
     NLX_VPP_SOURCE_RTSP_URL,
     {{{Editor::kRtspUrl, Kind::kText}}}},
    {Editor::kSetUserName,
     L"Set User&name:",
     0,
     NLX_VPP_SOURCE_USER_NAME,
     {{{Editor::kUserName, Kind::kText}}}},
    {Editor::kSetPassword,
     L"Set Pass&word:",
     0,
     NLX_VPP_SOURCE_PASSWORD,
     {{{Editor::kPassword, Kind::kPassword}}}},
    {Editor::kSetOverTcp,
     L"Set &Stream Over TCP:",
     0,
     NLX_VPP_SOURCE_STREAM_OVER_TCP,
     {{{Editor::kOverTcp, Kind::kCheck, {}, -1, L"Stream Over TCP"}}}},
    {Editor::kSetResolution,
     L"Set R&esolution:",
     0,
     NLX_VPP_SOURCE_RESOLUTION,
     {{{Editor::kResolution, Kind::kList}}}},
    {Editor::kSetAspectRatio,
     L"Set &Aspect Ratio:",
     0,
     NLX_VPP_SOURCE_ASPECT_RATIO,
     {{{Editor::kAspectRatio, Kind::kList, kAspectRatios}}}},
    {Editor::kSetAspectMode,
     L"Set Aspect Ratio &Mode:",
     0,
     NLX_VPP_SOURCE_ASPECT_RATIO_MODE,
     {{{Editor::kAspectMode, Kind::kList, kAspectModes}}}},
    {Editor::kSetColumns,
     L"Set Co&lumns:",
     0,
     NLX_VPP_SOURCE_QUAD_COLUMNS,
     {{{Editor::kColumns, Kind::kNumber}}}},
    {Editor::kSetRows,
     L"Set &Rows:",
     0,
     NLX_VPP_SOURCE_QUAD_ROWS,
     {{{Editor::kRows, Kind::kNumber}}}},
};

constexpr ui::ControlTemplate kGridControls[] = {
    {Editor::kGridCaption, ui::ControlKind::StaticText, L"Set &Grid Sources:", 0, 0, 0},
    {Editor::kGrid, ui::ControlKind::ReportList, nullptr, 0, 0, 1},
};

// Built on first use and kept for the life of the program, since a reference is handed out. The
// controls come first because the dialog template is made from them.
const ui::DialogTemplate& Template() {
    static const std::vector<ui::ControlTemplate> controls =
        NLX_SetRowsTemplate(kFields, kGridControls);
    static const ui::DialogTemplate dialog{L"Edit Video Source Parameters", controls, 215, 355};
    return dialog;
}

// Entry 0 is bit 0, so entry 2 gives 4. The entry must be below 32, the width of the mask.
uint32_t EntryBit(size_t entry) {
    return 1u << entry;
}

}  // namespace

NLX_EditVideoProcessorSourceDialog::NLX_EditVideoProcessorSourceDialog(QWidget* parent)
    : NLX_SetRowsDialog(Template(), kFields, L"dialog_actionsetvppsource.htm", parent) {}

void NLX_EditVideoProcessorSourceDialog::SetParams(NLX_Camera* camera,
                                                   const NLX_VideoProcessorSourcePart& part) {
    m_camera = camera;
    m_part = part;
}

bool NLX_EditVideoProcessorSourceDialog::OnInitDialog() {
    // The rows are attached before anything is shown in them, and they get the address of m_part's
    // own field mask. OnOK reads back the values but no check boxes.
    m_rows.Attach(*this, {&m_part.fieldFlags});
    // The choices must be in the list before the resolution is shown, or there is nothing to
    // select.
    if (auto* list = Control<NLX_ComboBoxEnum>(kResolution))
        for (const NLX_ValueText& item : NLX_SourceResolutionChoices())
            list->AddItem(item.text, item.value);
    m_rows.Show(kNetworkType, m_part.networkSourceType);
    m_rows.Show(kCodec, m_part.codec);
    m_rows.Show(kAutoDetect, m_part.autoDetectCodec ? 1 : 0);
    m_rows.Show(kRtpAddress, m_part.rtpAddress);
    m_rows.Show(kPayloadType, static_cast<int32_t>(m_part.rtpPayloadType));
    m_rows.Show(kClockRate, static_cast<int32_t>(m_part.rtpClockRate));
    m_rows.Show(kRtspUrl, m_part.rtspUrl);
    m_rows.Show(kUserName, m_part.userName);
    m_rows.Show(kPassword, m_part.password);
    m_rows.Show(kOverTcp, m_part.streamOverTcp ? 1 : 0);
    m_rows.Show(kResolution, m_part.resolution);
    m_rows.Show(kAspectRatio, m_part.aspectRatio.GetIndex());
    m_rows.Show(kAspectMode, m_part.aspectRatioMode);
    m_rows.Show(kColumns, static_cast<int32_t>(m_part.quadColumns));
    m_rows.Show(kRows, static_cast<int32_t>(m_part.quadRows));
    m_rows.ShowMasks();
    FillGrid();
    return NLX_SetRowsDialog::OnInitDialog();
}

// Builds the grid list with one row per entry, the row number being the entry's index in m_part.
// The video source choices carry indexes into m_gridSources as their values: with two sources on
// the device, 0 is "None" and 1 and 2 are the sources.
void NLX_EditVideoProcessorSourceDialog::FillGrid() {
    m_grid = NLX_AttachControl<NLX_ListCtrlEdit>(*this, kGrid);
    if (m_grid == nullptr)
        return;
    // "None" has an empty id, so an entry without a source finds it in ShowGridEntry and choosing
    // it clears the entry's source. Without video properties it is the only choice.
    m_gridSources.assign(1, {std::wstring(), L"None"});
    if (NLX_DevicePropertiesVideo* video = NLX_CameraVideo(m_camera)) {
        const auto sources = video->ListSources(NLX_VIDEO_SOURCE_QUAD);
        m_gridSources.insert(m_gridSources.end(), sources.begin(), sources.end());
    }
    NLX_ListChoices choices;
    for (size_t i = 0; i < m_gridSources.size(); ++i)
        choices.push_back({m_gridSources[i].second, static_cast<int32_t>(i)});
    m_grid->SetComboChoices(choices);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The viewport has no size before the first show; the frame has.
    const int width =
        m_grid->contentsRect().width() - m_grid->verticalScrollBar()->sizeHint().width();
    m_grid->InsertColumn(kEntryColumn, L"Grid Entry", width / 3);
    m_grid->InsertColumn(kEnabledColumn, L"Enabled", width / 5);
    m_grid->InsertColumn(kSourceColumn, L"Video Source", width - width / 3 - width / 5);
    m_grid->SetColumnEditor(kEnabledColumn, NLX_LIST_EDIT_TOGGLE);
    m_grid->SetColumnEditor(kSourceColumn, NLX_LIST_EDIT_COMBO);
    // Entries count from 0 but are labelled from 1, so entry 0 reads "Set Number 1:".
    for (size_t entry = 0; entry < NLX_VPP_QUAD_CELLS; ++entry) {
        m_grid->InsertItem(static_cast<int>(entry),
                           NLX_Format(L"Set Number %u:", static_cast<uint32_t>(entry + 1)));
        ShowGridEntry(entry);
    }
}

// Redraws one row from m_part. A source id that is not among the choices shows as an empty name,
// while the id itself stays stored.
void NLX_EditVideoProcessorSourceDialog::ShowGridEntry(size_t entry) {
    const int row = static_cast<int>(entry);
    m_grid->SetCellText(kEnabledColumn, row, (m_part.quadCellMask & EntryBit(entry)) ? L"1" : L"0");
    std::wstring name;
    for (const auto& source : m_gridSources)
        if (source.first == m_part.quadCellSourceIds[entry]) {
            name = source.second;
            break;
        }
    m_grid->SetCellText(kSourceColumn, row, name);
}

bool NLX_EditVideoProcessorSourceDialog::OnCommand(int id, int code) {
    // The size is settled when the field is left rather than on each keystroke, so a half-typed
    // number is not rewritten under the user's hands.
    if ((id == kColumns || id == kRows) && code == ui::code::kEditKillFocus) {
        GridSizeLeft(id);
        return true;
    }
    return NLX_SetRowsDialog::OnCommand(id, code);
}

// Starts from the stored size and replaces only the number whose field was left. Both numbers are
// then stored and shown again, so an adjustment NLX_QuadGridSize makes to either one is seen at
// once.
void NLX_EditVideoProcessorSourceDialog::GridSizeLeft(int id) {
    NLX_QuadGridSize size{m_part.quadColumns, m_part.quadRows};
    if (id == kColumns)
        size.SetColumns(NLX_UnsignedOfText(GetControlText(kColumns)));
    else
        size.SetRows(NLX_UnsignedOfText(GetControlText(kRows)));
    m_part.quadColumns = size.columns;
    m_part.quadRows = size.rows;
    m_rows.Show(kColumns, static_cast<int32_t>(size.columns));
    m_rows.Show(kRows, static_cast<int32_t>(size.rows));
}

// Turns a click on an editable cell into an edit and passes finished edits to GridEditEnded.
// Notifications of other controls go to the base class.
intptr_t NLX_EditVideoProcessorSourceDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kGrid || m_grid == nullptr)
        return NLX_SetRowsDialog::OnNotify(id, code, record);
    if (code == ui::code::kListEditEnd) {
        GridEditEnded(static_cast<const NLX_ListEditNotify&>(record));
        return 0;
    }
    if (code != ui::code::kClick)
        return 0;
    const auto& click = static_cast<const ui::ListNotify&>(record);
    // Clicks outside the entries' rows and in columns without an editor do nothing.
    if (click.item < 0 || click.item >= static_cast<int>(NLX_VPP_QUAD_CELLS) ||
        m_grid->GetColumnEditor(click.subItem) == NLX_LIST_EDIT_NONE)
        return 0;
    // The column is passed before the row. If the edit cannot start, the entry is left alone.
    if (m_grid->BeginEdit(click.subItem, click.item) != NLX_STATUS_OK)
        return 0;
    if (click.subItem == kEnabledColumn) {
        const size_t entry = static_cast<size_t>(click.item);
        // Flips only this entry's bit: with a mask of 5, a click on entry 1 gives 7 and a second
        // click gives 5 again.
        m_part.quadCellMask ^= EntryBit(entry);
        ShowGridEntry(entry);
        m_grid->viewport()->update();
    }
    return 0;
}

// Stores a finished edit in m_part. For the source column the value is an index into
// m_gridSources, and one outside that list leaves the old id in place. The row is redrawn in
// either case, so it shows what is stored and not what was typed. Enabling an entry and choosing
// its source are independent of each other.
void NLX_EditVideoProcessorSourceDialog::GridEditEnded(const NLX_ListEditNotify& edit) {
    if (edit.row < 0 || edit.row >= static_cast<int>(NLX_VPP_QUAD_CELLS))
        return;
    const size_t entry = static_cast<size_t>(edit.row);
    if (edit.column == kEnabledColumn) {
        m_part.quadCellMask = edit.value != 0 ? m_part.quadCellMask | EntryBit(entry)
                                              : m_part.quadCellMask & ~EntryBit(entry);
    } else if (edit.column == kSourceColumn && edit.value >= 0 &&
               static_cast<size_t>(edit.value) < m_gridSources.size()) {
        m_part.quadCellSourceIds[entry] = m_gridSources[static_cast<size_t>(edit.value)].first;
    }
    ShowGridEntry(entry);
}

void NLX_EditVideoProcessorSourceDialog::OnOK() {
    // A cell edit still open is ended before the grid's mask is evaluated below, because results
    // of edits enter m_part through GridEditEnded.
    if (m_grid != nullptr)
        m_grid->EndEdit(false, false);
    m_part.networkSourceType = m_rows.Read(kNetworkType);
    m_part.codec = m_rows.Read(kCodec);
    m_part.autoDetectCodec = m_rows.Read(kAutoDetect) != 0;
    m_part.rtpAddress = m_rows.ReadText(kRtpAddress);
    m_part.rtpPayloadType = static_cast<uint32_t>(m_rows.Read(kPayloadType));
    m_part.rtpClockRate = static_cast<uint32_t>(m_rows.Read(kClockRate));
    m_part.rtspUrl = m_rows.ReadText(kRtspUrl);
    m_part.userName = m_rows.ReadText(kUserName);
    m_part.password = m_rows.ReadText(kPassword);
    m_part.streamOverTcp = m_rows.Read(kOverTcp) != 0;
    m_part.resolution = m_rows.Read(kResolution);
    // An unknown ratio stays as it was.
    const int32_t ratio = m_rows.Read(kAspectRatio);
    if (ratio >= 0)
        m_part.aspectRatio.SetFromIndex(ratio);
    m_part.aspectRatioMode = m_rows.Read(kAspectMode);
    // Goes through the same size type as leaving a field does, so a number confirmed without
    // leaving its field is treated alike.
    NLX_QuadGridSize size{m_part.quadColumns, m_part.quadRows};
    size.SetColumns(static_cast<uint32_t>(m_rows.Read(kColumns)));
    size.SetRows(static_cast<uint32_t>(m_rows.Read(kRows)));
    m_part.quadColumns = size.columns;
    m_part.quadRows = size.rows;
    // Keeps only bits of entries that exist; with 16 entries the mask is 0xFFFF. A stray higher
    // bit would otherwise set the field bit below with no entry enabled.
    m_part.quadCellMask &= (1u << NLX_VPP_QUAD_CELLS) - 1;
    // The grid counts as set exactly when at least one entry is enabled: a mask of 4 sets the bit,
    // 0 clears it. Source ids of disabled entries stay in m_part.
    m_part.fieldFlags = m_part.quadCellMask != 0
                            ? m_part.fieldFlags | NLX_VPP_SOURCE_QUAD_CELL_IDS
                            : m_part.fieldFlags & ~NLX_VPP_SOURCE_QUAD_CELL_IDS;
    EndDialog(NLX_IDOK);
}
