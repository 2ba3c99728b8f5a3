#pragma once
// The user-interface state of one open device that outlives any window: the
// selected tour and preset with the tour table, the reservation and the
// file-transfer record of the device operations, the install paths, the
// video choices and the communication statistics.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"

class NLX_Camera;
class NLX_VideoSceneEdit;

// Bit 31 suspended, bits 16 to 30 the kind it was taken for, bits 0 to 15 a
// number of at least 5 (a handle is never 0); 0 is no reservation.
using NLX_DeviceReservation = uint32_t;
inline constexpr NLX_DeviceReservation NLX_RESERVATION_SUSPENDED = 0x80000000u;
inline constexpr uint32_t NLX_RESERVATION_NUMBER_MIN = 5;

// Transfer states of a device's file reports.
inline constexpr int32_t NLX_TRANSFER_STATE_STARTED = 2;
inline constexpr int32_t NLX_TRANSFER_STATE_REBOOTING = 8;
inline constexpr int32_t NLX_TRANSFER_STATE_FINISHED = 10;

struct NLX_FileTransferRecord {
    int32_t status = 0;
    int32_t kind = 0;
    int32_t direction = -1;
    int32_t state = 0;
    int32_t progress1 = 0;
    int32_t progress2 = 0;
};

// An empty point is (-1, -1).
struct NLX_DeviceTourPoint {
    int32_t preset = -1;
    int32_t dwell = -1;
    bool IsUsed() const { return preset != -1 || dwell != -1; }
};
using NLX_DeviceTourRow = std::vector<NLX_DeviceTourPoint>;

struct NLX_CommStatistics {
    uint32_t bytesSent = 0;
    uint32_t bytesReceived = 0;
    uint32_t messagesSent = 0;
    uint32_t messagesReceived = 0;
    uint64_t decodedVideoBytes = 0;
};

// The flash-image file types whose last install file a record keeps, in
// the order of its paths.
inline constexpr std::array<int32_t, 6> NLX_INSTALL_PATH_FILE_TYPES = {3, 1, 2, 7, 9, 10};

class NLX_DeviceRecord {
  public:
    NLX_DeviceRecord();
    ~NLX_DeviceRecord();
    NLX_DeviceRecord(const NLX_DeviceRecord&) = delete;
    NLX_DeviceRecord& operator=(const NLX_DeviceRecord&) = delete;

    // The tour table from the device's tours (a tour that cannot be read
    // stays empty) and the first tour and preset selected when it has any;
    // 101 when the table cannot be made.
    NLX_Status InitializeFromDevice(NLX_Camera& device);

    // Only without a reservation: the transfer's kind and direction are set
    // and the handle is (kind << 16) | max(ticks % 32768, 5). Else 201, and
    // the handle is 0.
    NLX_Status Reserve(int32_t kind, int32_t direction, uint32_t ticks,
                       NLX_DeviceReservation& handle);
    // Only with the reservation's own handle: clears the transfer record, the
    // reservation and the handle. Else 201 and nothing changes.
    NLX_Status Release(NLX_DeviceReservation& handle);
    bool IsReserved() const { return reservation != 0; }
    bool IsSuspended() const { return (reservation & NLX_RESERVATION_SUSPENDED) != 0; }
    // Reserved, and the transfer has not reported its end.
    bool IsTransferRunning() const {
        return IsReserved() && transfer.state != NLX_TRANSFER_STATE_FINISHED;
    }
    // A held reservation that is not suspended: the handle becomes 0. Else 201.
    NLX_Status Suspend(NLX_DeviceReservation& handle);
    // A suspended reservation: the handle is the reservation again. Else 201.
    NLX_Status Resume(NLX_DeviceReservation& handle);
    // Kind and direction stay.
    void SetTransfer(int32_t status, int32_t state, int32_t progress1, int32_t progress2);

    // 200 outside the table.
    NLX_Status GetTourRow(int32_t row, NLX_DeviceTourRow& out) const;
    // The index of the row's last used point plus one; 0 outside the table.
    int32_t GetUsedPoints(int32_t row) const;
    // Every point of the row becomes empty; 200 outside the table.
    NLX_Status ClearTourRow(int32_t row);

    // The path of one of NLX_INSTALL_PATH_FILE_TYPES; 200 for another type.
    NLX_Status SetInstallFilePath(int32_t fileType, const std::wstring& path);
    NLX_Status GetInstallFilePath(int32_t fileType, std::wstring& path) const;

    std::wstring configurationFileName;
    std::unique_ptr<NLX_VideoSceneEdit> sceneEditor;
    bool sceneEditMode = true;
    int32_t selectedTour = -1;
    int32_t selectedPreset = -1;
    int32_t pointsPerTour = 0;
    std::vector<NLX_DeviceTourRow> tours;
    NLX_DeviceReservation reservation = 0;
    NLX_FileTransferRecord transfer;
    std::array<std::wstring, NLX_INSTALL_PATH_FILE_TYPES.size()> installPaths;
    bool videoStoppedForReboot = false;
    int32_t videoStream = 0;
    bool videoStreamFlag = false;
    std::wstring videoUrl;
    int32_t labelDisplaySecond = 1;
    int32_t labelDisplayFirst = 0;
    NLX_CommStatistics statistics;
    // The manager's status of the device: a text and a code, 0 normal.
    std::wstring statusText;
    int32_t statusCode = 0;

  private:
    bool IsRow(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(tours.size()); }
};
