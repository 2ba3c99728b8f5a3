#include "quendrel/dialogs/tasks/VideoProcessorChoices.h"

#include "camera/Camera.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/QtString.h"

namespace {

constexpr int32_t Pack(int32_t codec, int32_t profile) {
    return static_cast<int32_t>((static_cast<uint32_t>(codec) & 0xFFFFu) |
                                (static_cast<uint32_t>(profile) << 16));
}

constexpr NLX_ValueText kCodecsFull[] = {
    {Pack(2, 2), L"H.264 (High Profile, Default)"},
    {Pack(2, 1), L"H.264 (Main Profile)"},
    {Pack(2, 0), L"H.264 (Baseline Profile)"},
    {Pack(3, -1), L"MJPEG"},
    {Pack(1, 3), L"MPEG-4"},
    {Pack(4, 4), L"H.265 (Main Profile)"},
    {Pack(4, 5), L"H.265 (Main 10 Profile)"},
};
constexpr NLX_ValueText kCodecsBasic[] = {
    {Pack(2, 2), L"H.264 (High Profile, Default)"}, {Pack(2, 1), L"H.264 (Main Profile)"},
    {Pack(2, 0), L"H.264 (Baseline Profile)"},      {Pack(3, -1), L"MJPEG"},
    {Pack(1, 3), L"MPEG-4 (Simple Profile)"},
};

// The encoders of other models take the last rows only.
constexpr NLX_ValueText kResolutions[] = {
    {9, L"3840 x 2160 (4K UHD)"},  {4, L"1920 x 1080 (1080P HD)"}, {5, L"1280 x 720 (720P HD)"},
    {0, L"720 x 480 (NTSC D1)"},   {8, L"704 x 480 (4CIF)"},       {6, L"704 x 240 (2CIF)"},
    {1, L"640 x 480 (NTSC SDTV)"}, {2, L"640 x 240 (HVGA)"},       {7, L"352 x 240 (CIF)"},
    {3, L"320 x 240 (QVGA)"},
};
constexpr NLX_ValueText kDisplayResolutions[] = {
    {9, L"3840 x 2160 (4K UHD)"}, {4, L"1920 x 1080 (1080P HD)"}, {5, L"1280 x 720 (720P HD)"},
    {0, L"720 x 480 (NTSC D1)"},  {3, L"320 x 240 (QVGA)"},
};

constexpr const wchar_t* kFrameRates[] = {L"1/1",  L"1/30",  L"2/30", L"4/30",
                                          L"8/30", L"15/30", L"30/30"};

bool IsHdEncoderModel(int32_t model) {
    return model == 28 || model == 31;
}

}  // namespace

bool NLX_IsTranscoderModel(int32_t model) {
    return model == 25 || model == 30 || model == 33;
}

std::span<const NLX_ValueText> NLX_EncoderCodecChoices(int32_t model) {
    if (NLX_IsTranscoderModel(model) || IsHdEncoderModel(model))
        return kCodecsFull;
    return kCodecsBasic;
}

std::span<const NLX_ValueText> NLX_EncoderResolutionChoices(int32_t model) {
    const std::span<const NLX_ValueText> all = kResolutions;
    if (NLX_IsTranscoderModel(model))
        return all;
    if (IsHdEncoderModel(model) || model == 9)
        return all.subspan(1);
    return all.subspan(3);
}

std::span<const NLX_ValueText> NLX_DisplayResolutionChoices(int32_t model) {
    if (NLX_IsTranscoderModel(model))
        return kDisplayResolutions;
    return {};
}

std::span<const NLX_ValueText> NLX_SourceResolutionChoices() {
    return kResolutions;
}

int32_t NLX_PackCodec(int32_t codec, int32_t profile) {
    return Pack(codec, profile);
}

void NLX_UnpackCodec(int32_t value, int32_t& codec, int32_t& profile) {
    codec = static_cast<int16_t>(value & 0xFFFF);
    profile = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

NLX_DevicePropertiesVideo* NLX_CameraVideo(NLX_Camera* camera) {
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    return properties ? properties->GetVideo() : nullptr;
}

void NLX_IdChoiceList::Fill(NLX_ComboBoxEnum* list,
                            const NLX_DevicePropertiesVideo::IdNameList& entries, bool withNone) {
    m_list = list;
    m_entries.clear();
    if (withNone)
        m_entries.emplace_back(std::wstring(), L"None");
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    if (m_list == nullptr)
        return;
    m_list->ResetContent();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_list->AddItem(m_entries[i].second, static_cast<int32_t>(i));
    m_list->SetCurSel(ui::kNoItem);
}

void NLX_IdChoiceList::Select(const std::wstring& id) {
    if (m_list == nullptr)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == id) {
            m_list->SetCurSel(static_cast<int>(i));
            return;
        }
    }
    m_list->SetCurSel(ui::kNoItem);
    m_list->setEditText(ui::ToQString(id));
}

std::wstring NLX_IdChoiceList::Read() const {
    if (m_list == nullptr)
        return std::wstring();
    const int selected = m_list->GetCurSel();
    const std::wstring typed = ui::FromQString(m_list->currentText());
    if (selected >= 0 && static_cast<size_t>(selected) < m_entries.size() &&
        typed == m_list->GetItemText(selected))
        return m_entries[static_cast<size_t>(selected)].first;
    return typed;
}

std::wstring NLX_IdChoiceList::NameOf(const std::wstring& id) const {
    for (const auto& entry : m_entries)
        if (entry.first == id)
            return entry.second;
    return std::wstring();
}

void NLX_FrameRateList::Fill(NLX_ComboBoxEnum* list) {
    m_list = list;
    if (m_list == nullptr)
        return;
    m_list->ResetContent();
    for (const wchar_t* rate : kFrameRates) m_list->AddString(rate);
    m_list->SetCurSel(ui::kNoItem);
}

void NLX_FrameRateList::Show(const NLX_FrameRate& rate) {
    if (m_list == nullptr)
        return;
    std::wstring text;
    rate.ToString(text);
    if (m_list->SelectString(text) < 0) {
        m_list->SetCurSel(ui::kNoItem);
        m_list->setEditText(ui::ToQString(text));
    }
}

void NLX_FrameRateList::Read(NLX_FrameRate& rate) const {
    if (m_list == nullptr)
        return;
    NLX_FrameRate typed = rate;
    if (typed.Parse(ui::FromQString(m_list->currentText())) == NLX_STATUS_OK)
        rate = typed;
}
