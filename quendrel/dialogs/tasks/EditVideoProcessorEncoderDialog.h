#pragma once
// The encoder part of a video processor action: the profile's video source,
// the encoder's codec, frame rate, resolution, bit rate, IDR rate, quality
// and slice mode, and the stream's transmission and container. The codec
// and resolution choices follow the device's model.

#include "deviceprops/VideoProcessorChangeSet.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/dialogs/tasks/VideoProcessorChoices.h"

class NLX_Camera;

inline constexpr int NLX_IDD_EDIT_VPP_ENCODER = 713;

class NLX_EditVideoProcessorEncoderDialog : public NLX_SetRowsDialog {
  public:
    static constexpr int kSetSource = 1605;
    static constexpr int kSource = 1606;
    static constexpr int kSetCodec = 1593;
    static constexpr int kCodec = 1594;
    static constexpr int kSetFrameRate = 1596;
    static constexpr int kFrameRate = 1610;
    static constexpr int kSetResolution = 1595;
    static constexpr int kResolution = 1598;
    static constexpr int kSetBitRate = 1599;
    static constexpr int kBitRate = 1611;
    static constexpr int kSetBitRateMode = 1600;
    static constexpr int kBitRateMode = 1609;
    static constexpr int kSetIdrRate = 1601;
    static constexpr int kIdrRate = 1612;
    static constexpr int kSetQuality = 1603;
    static constexpr int kQuality = 1613;
    static constexpr int kSetSliceMode = 1602;
    static constexpr int kSliceMode = 1614;
    static constexpr int kSetTransmitMode = 1604;
    static constexpr int kTransmitMode = 1615;
    static constexpr int kSetDestination = 1607;
    static constexpr int kDestination = 1576;
    static constexpr int kSetContainer = 1608;
    static constexpr int kContainer = 1584;

    explicit NLX_EditVideoProcessorEncoderDialog(QWidget* parent = nullptr);

    void SetParams(NLX_Camera* camera, const NLX_VideoProcessorChangeSetParams& params);
    // Writes back the encoder part, the stream's mask, transmission and
    // container, and the profile's video source with its bit; nothing else.
    void GetParams(NLX_VideoProcessorChangeSetParams& params) const;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    NLX_Camera* m_camera = nullptr;
    NLX_VideoProcessorChangeSetParams m_params;
    NLX_IdChoiceList m_sources;
    NLX_FrameRateList m_rates;
};
