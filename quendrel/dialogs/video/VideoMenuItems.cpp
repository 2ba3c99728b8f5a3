#include "quendrel/dialogs/video/VideoMenuItems.h"

#include <QMenu>
#include <set>
#include <string>

#include "camera/Camera.h"
#include "core/Format.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/ui/Menus.h"

namespace {

constexpr int32_t kRowColumnText = 35;

NLX_DevicePropertiesVideo* VideoOf(NLX_Camera* device) {
    return device != nullptr ? device->GetVideoProperties() : nullptr;
}

std::wstring CellText(const std::wstring& name, uint32_t row, uint32_t column) {
    std::wstring format;
    NLX_LoadStringResource(kRowColumnText, format);
    const NLX_FormatArg args[] = {row, column};
    std::wstring text = name + L" ( ";
    NLX_FormatArgsAppend(text, format, args);
    return text + L" )";
}

}  // namespace

int NLX_BuildStreamMenuItems(QMenu& menu, int position, NLX_Camera* device) {
    NLX_DevicePropertiesVideo* video = VideoOf(device);
    if (video == nullptr)
        return 0;
    std::set<std::wstring> listed;
    int number = 0;
    int inserted = 0;
    for (const auto& profile : video->GetProfiles()) {
        if (profile == nullptr || profile->GetSourceId().empty() || profile->GetEncoderId().empty())
            continue;
        NLX_DevicePropertiesVideoStreaming* stream = video->FindStream(profile->GetEncoderId());
        if (stream == nullptr || !listed.insert(profile->GetEncoderId()).second)
            continue;
        const std::wstring& name = stream->GetName();
        switch (stream->GetTransmitMode()) {
            case 0:
                ui::InsertMenuItem(menu, position + inserted++, NLX_ID_STREAM_FIRST + number, name);
                break;
            case 1:
                ui::InsertMenuItem(menu, position + inserted++, NLX_ID_STREAM_FIRST + number,
                                   name + L" (Multicast)");
                ui::InsertMenuItem(menu, position + inserted++,
                                   NLX_ID_STREAM_UNICAST_FIRST + number, name + L" (Unicast)");
                break;
            default:
                break;
        }
        ++number;
    }
    return inserted;
}

int NLX_BuildLabelTargetMenuItems(QMenu& menu, int position, NLX_Camera* device) {
    ui::RemoveMenuItem(menu, NLX_ID_LABEL_TARGET_FIRST);
    NLX_DevicePropertiesVideo* video = VideoOf(device);
    if (video == nullptr)
        return 0;
    int inserted = 0;
    const auto add = [&](const std::wstring& text) {
        ui::InsertMenuItem(menu, position + inserted, NLX_ID_LABEL_TARGET_FIRST + inserted, text);
        ++inserted;
    };
    for (uint32_t i = 0; i < video->GetOutputCount(); ++i) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        if (video->GetOutput(i, output) == NLX_STATUS_OK && output != nullptr)
            add(output->GetName());
    }
    for (uint32_t i = 0; i < video->GetSourceCount(); ++i) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        if (video->GetSource(i, source) != NLX_STATUS_OK || source == nullptr ||
            source->GetSourceType() != NLX_VIDEO_SOURCE_QUAD)
            continue;
        const auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
        const NLX_QuadGridSize& grid = quad->GetGrid();
        for (uint32_t row = 0; row < grid.rows; ++row)
            for (uint32_t column = 0; column < grid.columns; ++column)
                add(CellText(quad->GetName(), row + 1, column + 1));
    }
    return inserted;
}
