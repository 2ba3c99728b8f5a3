/*
 * Declares the dialog that edits one source part by value: SetParams copies the part in, the user
 * works on the copy, and GetParams copies it out. The caller runs the dialog between the two and
 * takes the result only after OK. Plain fields are handled by the base class's rows, while the
 * grid list has its own handlers, which share m_part, m_grid and m_gridSources.
 */
#pragma once
// The video source part of a video processor action: a network stream (RTP,
// RTSP or UDP) or a grid compositor of up to 16 sources, whose entries are
// a list with a toggle and a source choice per entry.

#include "deviceprops/VideoProcessorChangeSet.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/dialogs/tasks/VideoProcessorChoices.h"

class NLX_Camera;
class NLX_ListCtrlEdit;
struct NLX_ListEditNotify;

inline constexpr int NLX_IDD_EDIT_VPP_SOURCE = 712;

class NLX_EditVideoProcessorSourceDialog : public NLX_SetRowsDialog {
  public:
    // The ids must be unique within this dialog only; the action's main dialog uses 1584 for
    // another control. A kSet id is the check box of the value control named after it, and the
    // numbers do not always run in pairs: 1573 is the user name's box, 1574 the RTSP URL's value.
    static constexpr int kSetNetworkType = 1562;
    static constexpr int kNetworkType = 1563;
    static constexpr int kSetCodec = 1564;
    static constexpr int kCodec = 1565;
    static constexpr int kSetAutoDetect = 1584;
    static constexpr int kAutoDetect = 1585;
    static constexpr int kSetRtpAddress = 1566;
    static constexpr int kRtpAddress = 1567;
    static constexpr int kSetPayloadType = 1568;
    static constexpr int kPayloadType = 1569;
    static constexpr int kSetClockRate = 1570;
    static constexpr int kClockRate = 1571;
    static constexpr int kSetRtspUrl = 1572;
    static constexpr int kRtspUrl = 1574;
    static constexpr int kSetUserName = 1573;
    static constexpr int kUserName = 1575;
    static constexpr int kSetPassword = 1576;
    static constexpr int kPassword = 1577;
    static constexpr int kSetOverTcp = 1578;
    static constexpr int kOverTcp = 1579;
    static constexpr int kSetResolution = 1622;
    static constexpr int kResolution = 1623;
    static constexpr int kSetAspectRatio = 1580;
    static constexpr int kAspectRatio = 1581;
    static constexpr int kSetAspectMode = 1582;
    static constexpr int kAspectMode = 1583;
    static constexpr int kSetColumns = 1586;
    static constexpr int kColumns = 1649;
    static constexpr int kSetRows = 1587;
    static constexpr int kRows = 1648;
    static constexpr int kGridCaption = 1651;
    static constexpr int kGrid = 1650;
    // Columns of the grid list.
    static constexpr int kEntryColumn = 0;
    static constexpr int kEnabledColumn = 1;
    static constexpr int kSourceColumn = 2;

    explicit NLX_EditVideoProcessorSourceDialog(QWidget* parent = nullptr);

    // Has to be called before the dialog is run, because OnInitDialog fills the controls from the
    // copy made here.
    void SetParams(NLX_Camera* camera, const NLX_VideoProcessorSourcePart& part);
    // Meaningful only after OK. Grid changes go into m_part at once, so after a cancel it may
    // already hold some of them while the plain fields are still the old ones.
    void GetParams(NLX_VideoProcessorSourcePart& part) const { part = m_part; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnOK() override;

  private:
    void FillGrid();
    void ShowGridEntry(size_t entry);
    void GridSizeLeft(int id);
    void GridEditEnded(const NLX_ListEditNotify& edit);

    NLX_Camera* m_camera = nullptr;
    NLX_VideoProcessorSourcePart m_part;
    // Null until FillGrid has run, so handlers that can be called earlier must check it.
    NLX_ListCtrlEdit* m_grid = nullptr;                   // owned by the dialog
    NLX_DevicePropertiesVideo::IdNameList m_gridSources;  // "None" first
};
