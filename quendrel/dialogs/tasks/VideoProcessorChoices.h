#pragma once
// What the video processor editors offer: the codec and resolution choices
// by model, the frame rates, and lists of the device's sources and outputs
// that show names and give back ids (or the text typed for an id).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/FrameRate.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "quendrel/uiframework/ModelViewComboBox.h"

class NLX_Camera;

// The transcoders (25, 30, 33), which change sources and show displays in
// any resolution.
bool NLX_IsTranscoderModel(int32_t model);
// The encoder's codec and profile choices: codec in the low 16 bits, the
// signed profile in the high 16 bits.
std::span<const NLX_ValueText> NLX_EncoderCodecChoices(int32_t model);
std::span<const NLX_ValueText> NLX_EncoderResolutionChoices(int32_t model);
// Empty for the models that cannot set a display's resolution.
std::span<const NLX_ValueText> NLX_DisplayResolutionChoices(int32_t model);
std::span<const NLX_ValueText> NLX_SourceResolutionChoices();

int32_t NLX_PackCodec(int32_t codec, int32_t profile);
void NLX_UnpackCodec(int32_t value, int32_t& codec, int32_t& profile);

// The camera's video configuration, or null.
NLX_DevicePropertiesVideo* NLX_CameraVideo(NLX_Camera* camera);

// An editable combo box of ids shown by name: the entry whose id is chosen
// is selected, an id not in the list stands in the edit field.
class NLX_IdChoiceList {
  public:
    // "None" (the empty id) first when asked.
    void Fill(NLX_ComboBoxEnum* list, const NLX_DevicePropertiesVideo::IdNameList& entries,
              bool withNone);
    void Select(const std::wstring& id);
    // The chosen entry's id, else the typed text.
    std::wstring Read() const;
    // The entry's name, empty when the id is not listed.
    std::wstring NameOf(const std::wstring& id) const;
    const NLX_DevicePropertiesVideo::IdNameList& Entries() const { return m_entries; }

  private:
    NLX_ComboBoxEnum* m_list = nullptr;
    NLX_DevicePropertiesVideo::IdNameList m_entries;
};

// An editable frame-rate list: "1/1", then 1 to 30 of 30.
class NLX_FrameRateList {
  public:
    void Fill(NLX_ComboBoxEnum* list);
    // Selects the item that begins with the rate's text, else types it.
    void Show(const NLX_FrameRate& rate);
    // The text parsed into the rate; text that is no rate keeps it.
    void Read(NLX_FrameRate& rate) const;

  private:
    NLX_ComboBoxEnum* m_list = nullptr;
};
