#include "quendrel/shell/DeviceRecord.h"

#include <algorithm>
#include <new>

#include "camera/Camera.h"
#include "core/SourceFile.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// The index of a kept file type, -1 for another.
int32_t InstallPathIndex(int32_t fileType) {
    const auto& types = NLX_INSTALL_PATH_FILE_TYPES;
    auto it = std::find(types.begin(), types.end(), fileType);
    return it == types.end() ? -1 : static_cast<int32_t>(it - types.begin());
}

}  // namespace

NLX_DeviceRecord::NLX_DeviceRecord() : configurationFileName(L"DeviceConfiguration.kvxcfg") {}

NLX_DeviceRecord::~NLX_DeviceRecord() = default;

NLX_Status NLX_DeviceRecord::InitializeFromDevice(NLX_Camera& device) {
    tours.clear();
    selectedTour = -1;
    selectedPreset = -1;
    pointsPerTour =
        std::clamp(device.GetTours().maximumEntries.load(), 0, NLX_CAMERA_TOUR_ENTRY_COUNT);
    const int32_t tourCount = std::clamp(device.GetTours().count.load(), 0, NLX_CAMERA_TOUR_COUNT);
    if (tourCount > 0 && pointsPerTour != 0) {
        selectedTour = 0;
        try {
            tours.assign(tourCount, NLX_DeviceTourRow(pointsPerTour));
        } catch (const std::bad_alloc&) {
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
        std::vector<NLX_CameraTourEntry> entries(pointsPerTour);
        for (int32_t tour = 0; tour < tourCount; ++tour) {
            int32_t count = pointsPerTour;
            if (device.GetTour(tour, count, entries.data()) != NLX_STATUS_OK)
                continue;
            for (int32_t i = 0; i < count; ++i)
                tours[tour][i] = {entries[i].preset, entries[i].dwell};
        }
    }
    if (device.GetPresetCount() != 0)
        selectedPreset = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::Reserve(int32_t kind, int32_t direction, uint32_t ticks,
                                     NLX_DeviceReservation& handle) {
    handle = 0;
    if (IsReserved())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    transfer.kind = kind;
    transfer.direction = direction;
    const uint32_t number = std::max(ticks % 32768u, NLX_RESERVATION_NUMBER_MIN);
    reservation = ((static_cast<uint32_t>(kind) << 16) | number) & ~NLX_RESERVATION_SUSPENDED;
    handle = reservation;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::Release(NLX_DeviceReservation& handle) {
    if (handle != reservation)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    transfer = NLX_FileTransferRecord();
    reservation = 0;
    handle = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::Suspend(NLX_DeviceReservation& handle) {
    if (!IsReserved() || IsSuspended())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    reservation |= NLX_RESERVATION_SUSPENDED;
    handle = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::Resume(NLX_DeviceReservation& handle) {
    if (!IsSuspended())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    reservation &= ~NLX_RESERVATION_SUSPENDED;
    handle = reservation;
    return NLX_STATUS_OK;
}

void NLX_DeviceRecord::SetTransfer(int32_t status, int32_t state, int32_t progress1,
                                   int32_t progress2) {
    transfer.status = status;
    transfer.state = state;
    transfer.progress1 = progress1;
    transfer.progress2 = progress2;
}

NLX_Status NLX_DeviceRecord::GetTourRow(int32_t row, NLX_DeviceTourRow& out) const {
    if (!IsRow(row))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    out = tours[row];
    return NLX_STATUS_OK;
}

int32_t NLX_DeviceRecord::GetUsedPoints(int32_t row) const {
    if (!IsRow(row))
        return 0;
    const NLX_DeviceTourRow& points = tours[row];
    for (int32_t i = static_cast<int32_t>(points.size()); i > 0; --i) {
        if (points[i - 1].IsUsed())
            return i;
    }
    return 0;
}

NLX_Status NLX_DeviceRecord::ClearTourRow(int32_t row) {
    if (!IsRow(row))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::fill(tours[row].begin(), tours[row].end(), NLX_DeviceTourPoint());
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::SetInstallFilePath(int32_t fileType, const std::wstring& path) {
    const int32_t index = InstallPathIndex(fileType);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    installPaths[index] = path;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceRecord::GetInstallFilePath(int32_t fileType, std::wstring& path) const {
    const int32_t index = InstallPathIndex(fileType);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    path = installPaths[index];
    return NLX_STATUS_OK;
}
