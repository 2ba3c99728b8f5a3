// The pending-settings walk: one scan of a fixed order that sends the
// message of the first setting marked for a read (310) or a write (315).
// The response handler runs it again after every completion, so the camera
// works through its marks one exchange at a time. The orders are data: the
// identification reads, the write order and the read order below.

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
// A step that has nothing to send; the walk goes on.
constexpr NLX_Status kNothing = NLX_STATUS_NO_MORE_ITEMS;

struct OrderRow {
    int32_t messageId;
    bool testAndSend;
};

// Read after the model, defaults and properties, before the announcements.
constexpr int32_t kIdentificationReads[] = {230, 39, 42, 64, 247, 248, 253};

// Steps that serve a table, a pair or a group rather than one setting;
// they stand in the orders below under these negative ids.
enum ListStep : int32_t {
    kPositionList = -1,
    kPresetWrites = -2,
    kCameraPresets = -3,
    kGainWrite = -4,
    kIdLineWrites = -5,
    kPanRead = -6,
    kTiltRead = -7,
    kZoomRead = -8,
    kGainRead = -9,
    kPresetNames = -10,
    kIdLineReads = -11,
    kZoneReads = -12,
    kAnalyticsReads = -13,
    kTours = -14,
    kZoneOperations = -15,
};

// Step 5.
constexpr OrderRow kWriteOrder[] = {
    {99, false},
    {83, false},
    {kPositionList, false},
    {274, false},
    {167, false},
    {kPresetWrites, false},
    {kCameraPresets, false},
    {173, true},
    {175, true},
    {234, true},
    {177, true},
    {334, true},
    {242, true},
    {299, true},
    {179, false},
    {kGainWrite, false},
    {252, true},
    {290, true},
    {292, true},
    {297, true},
    {181, true},
    {183, false},
    {185, false},
    {187, false},
    {189, false},
    {210, true},
    {212, true},
    {294, false},
    {202, false},
    {204, true},
    {272, true},
    {206, true},
    {208, true},
    {200, true},
    {261, false},
    {244, true},
    {245, true},
    {281, true},
    {285, true},
    {246, false},
    {257, true},
    {264, true},
    {266, true},
    {268, true},
    {270, true},
    {276, false},
    {232, false},
    {72, false},
    {215, false},
    {kIdLineWrites, false},
    {315, true},
    {317, true},
    {327, true},
    {329, true},
    {319, true},
    {321, false},
    {323, false},
    {349, false},
    {351, false},
    {354, false},
    {359, false},
    {361, false},
    {356, false},
};

// Step 6. One read of 249 fills the red and the blue gain.
constexpr OrderRow kReadOrder[] = {
    {262, false},
    {339, false},
    {340, false},
    {341, false},
    {100, false},
    {84, false},
    {kPanRead, false},
    {kTiltRead, false},
    {kZoomRead, false},
    {254, false},
    {255, false},
    {172, false},
    {288, false},
    {296, false},
    {168, false},
    {174, false},
    {176, false},
    {178, false},
    {333, false},
    {241, false},
    {298, false},
    {180, false},
    {kGainRead, false},
    {251, false},
    {263, false},
    {265, false},
    {267, false},
    {269, false},
    {289, false},
    {291, false},
    {203, false},
    {73, false},
    {201, false},
    {260, false},
    {205, true},
    {271, true},
    {207, true},
    {209, true},
    {211, false},
    {213, false},
    {293, false},
    {216, false},
    {214, false},
    {219, false},
    {217, false},
    {220, false},
    {221, false},
    {300, true},
    {301, true},
    {302, true},
    {303, true},
    {304, true},
    {305, true},
    {306, false},
    {307, false},
    {308, false},
    {309, false},
    {310, false},
    {311, false},
    {222, true},
    {223, true},
    {312, true},
    {313, true},
    {224, false},
    {314, false},
    {316, false},
    {326, false},
    {328, false},
    {318, false},
    {320, false},
    {322, false},
    {235, false},
    {243, false},
    {282, false},
    {283, false},
    {284, false},
    {256, false},
    {275, false},
    {231, false},
    {kPresetNames, false},
    {132, false},
    {277, false},
    {182, false},
    {184, false},
    {186, false},
    {188, false},
    {kIdLineReads, false},
    {kZoneReads, false},
    {226, false},
    {228, false},
    {348, false},
    {350, false},
    {353, false},
    {358, false},
    {360, false},
    {355, false},
    {kAnalyticsReads, false},
    {kTours, false},
    {kZoneOperations, false},
    {324, false},
    {325, false},
    {332, false},
};

// Axes whose pending command the position list sends (not the focus).
bool HasPendingAxisCommand(NLX_CameraParameters& parameters) {
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        const NLX_CameraAxis& axis = parameters.GetAxis(index);
        if (index != 5 && axis.writeState.load() == NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN &&
            axis.command.load() != 0)
            return true;
    }
    return false;
}

// Writes whose argument is a byte (0 or 1, or the byte itself).
bool IsByteWrite(int32_t id) {
    return id == 99 || id == 83 || id == 261 || id == 276;
}

}  // namespace

NLX_Status NLX_Camera::StartMessage(int32_t messageId, const std::vector<uint32_t>& args,
                                    const std::wstring* text) {
    return StartProtocolMessage(-1, messageId, args, text);
}

NLX_Status NLX_Camera::ReadStep(int32_t readId, StepForm form) {
    WalkTarget target;
    if (!FindReadTarget(readId, target) || target.state->load() != kNotRead)
        return kNothing;
    *target.state = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
    std::vector<uint32_t> args;
    if (readId == 332)
        args.push_back(
            static_cast<uint32_t>(m_settings[NLX_CS_TrackingInformation].pending.load()));
    const NLX_Status status = StartMessage(readId, args, nullptr);
    if (status == NLX_STATUS_OK)
        return status;
    // The reading is not left in progress for ever.
    *target.state = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
    NotifySettingChanged(target.code);
    return form == StepForm::kTest ? kNothing : status;
}

NLX_Status NLX_Camera::WriteStep(int32_t writeId, StepForm form) {
    WalkTarget target;
    if (!FindWriteTarget(writeId, target) || target.state->load() != kNotWritten)
        return kNothing;
    *target.state = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    std::vector<uint32_t> args;
    std::wstring text;
    const std::wstring* textArg = nullptr;
    if (target.kind == WalkTarget::kText) {
        NLX_LockObject hold(m_lock);
        text = m_serialNumber.pending;
        textArg = &text;
    } else {
        int32_t value = target.value->load();
        if (IsByteWrite(writeId))
            value &= 0xFF;
        args.push_back(static_cast<uint32_t>(value));
        if (target.kind == WalkTarget::kPair)
            args.push_back(static_cast<uint32_t>(target.value2->load()));
    }
    const NLX_Status status = StartMessage(writeId, args, textArg);
    if (status == NLX_STATUS_OK)
        return status;
    // The change is not lost silently: the write error is reported.
    *target.state = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
    NotifySettingChanged(target.code);
    return form == StepForm::kTest ? kNothing : status;
}

NLX_Status NLX_Camera::EndWalkWithFailure(NLX_Status status) {
    m_settingSemaphore.Release(1);
    {
        NLX_LockObject hold(m_lock);
        m_refreshPending = false;
    }
    NotifyOpenState(5, status);
    return status;
}

// Step 3: model, defaults, properties, then the ranges. kNothing when all
// of it is known.
NLX_Status NLX_Camera::WalkIdentification() {
    NLX_CameraParameters* parameters = m_parameters.get();
    if (parameters != nullptr && parameters->modelMustBeRead.load()) {
        const int32_t menu = m_settings[NLX_CS_OsdMenuState].pending.load();
        if ((menu == 0 || menu == 1) && WriteStep(244, StepForm::kTest) == NLX_STATUS_OK)
            return NLX_STATUS_OK;
        return StartMessage(16, {}, nullptr);
    }
    if (parameters != nullptr && parameters->defaultsMustBeRead.load())
        return StartMessage(17, {}, nullptr);
    if (PropertiesNeedReading())
        return ReadProperties();
    for (int32_t id : kIdentificationReads) {
        if (ReadStep(id, StepForm::kTest) == NLX_STATUS_OK)
            return NLX_STATUS_OK;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkWrites() {
    for (const OrderRow& row : kWriteOrder) {
        const NLX_Status status =
            row.messageId < 0
                ? WalkListStep(row.messageId)
                : WriteStep(row.messageId, row.testAndSend ? StepForm::kTest : StepForm::kSelected);
        if (status != kNothing)
            return status;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkReads() {
    for (const OrderRow& row : kReadOrder) {
        const NLX_Status status =
            row.messageId < 0
                ? WalkListStep(row.messageId)
                : ReadStep(row.messageId, row.testAndSend ? StepForm::kTest : StepForm::kSelected);
        if (status != kNothing)
            return status;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkListStep(int32_t step) {
    NLX_CameraParameters* p = m_parameters.get();
    switch (step) {
        case kPositionList:
            return p != nullptr && HasPendingAxisCommand(*p) ? SendPositionList() : kNothing;
        case kPresetWrites:
            return WalkPresetWrites();
        case kCameraPresets:
            return WalkCameraPresets();
        case kGainWrite:
            return WalkWhiteBalanceGains();
        case kIdLineWrites:
            return WalkIdLineWrites();
        case kPanRead:
            return WalkPositionRead(37, NLX_CameraParameters::kPan);
        case kTiltRead:
            return WalkPositionRead(49, NLX_CameraParameters::kTilt);
        case kZoomRead:
            return WalkPositionRead(71, NLX_CameraParameters::kZoom);
        case kGainRead: {
            // Both gains come in one reply; either one asks for it.
            WhiteBalanceGainPair* pair = m_redGain.readState.load() == kNotRead    ? &m_redGain
                                         : m_blueGain.readState.load() == kNotRead ? &m_blueGain
                                                                                   : nullptr;
            if (pair == nullptr)
                return kNothing;
            pair->readState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
            const NLX_Status status = StartMessage(249, {}, nullptr);
            if (status != NLX_STATUS_OK)
                pair->readState = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
            return status;
        }
        case kPresetNames:
            return WalkPresetNames();
        case kIdLineReads:
            return WalkIdLineReads();
        case kZoneReads:
            return WalkZoneReads();
        case kAnalyticsReads:
            return WalkAnalyticsReads();
        case kTours:
            return WalkTours();
        case kZoneOperations:
            return WalkZoneOperations();
        default:
            return kNothing;
    }
}

// A position that waits for its axis to arrive asks for the position wait
// first; the ordinary read follows it.
NLX_Status NLX_Camera::WalkPositionRead(int32_t readId, int32_t axis) {
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return kNothing;
    const NLX_CameraAxis& record = p->GetAxis(axis);
    if (record.readState.load() == kNotRead && record.waitForPosition.load() != 0)
        return WalkPositionWait();
    return ReadStep(readId, StepForm::kSelected);
}

NLX_Status NLX_Camera::ServicePendingSettings() {
    NLX_Status status = WalkQueuedMessage();
    if (status == kNothing)
        status = WalkDiagnostics();
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);
    status = WalkIdentification();
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);

    if (!m_readingAnnounced.exchange(true)) {
        NLX_LOG(NLX_LOG_EVENT, L"Open camera succeeded.  Reading camera state.");
        NotifyOpenState(2, NLX_STATUS_OK);
        return ServicePendingSettings();
    }
    if (!m_openStep3Announced.exchange(true)) {
        NotifyOpenState(3, NLX_STATUS_OK);
        return ServicePendingSettings();
    }

    status = WalkWrites();
    if (status == kNothing)
        status = WalkReads();
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);

    if (!m_readingFinished.exchange(true)) {
        NLX_LOG(NLX_LOG_EVENT, L"Open camera succeeded.  Finished reading camera state.");
        NotifyOpenState(6, NLX_STATUS_OK);
    }
    {
        NLX_LockObject hold(m_lock);
        if (m_delayedReads.load() == 0)
            m_refreshPending = false;
    }
    m_settingSemaphore.Release(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::TryServicePendingSettings() {
    const NLX_Status status = m_settingSemaphore.Wait(0);
    if (status == NLX_STATUS_TIME_OUT)
        return NLX_STATUS_OK;  // the busy walk sees the new mark
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return ServicePendingSettings();
}

NLX_Status NLX_Camera::CompleteDelayedRead(NLX_AtomicI32* readState, bool counted) {
    if (counted && m_delayedReads.fetch_sub(1) <= 0) {
        const int32_t value = m_delayedReads.fetch_add(1) + 1;
        std::wstring address;
        if (m_commParams) {
            NLX_LockObject hold(m_lock);
            address = m_commParams->GetAddress().GetText();
        }
        NLX_LOG(NLX_LOG_ERROR,
                L"%S - Delayed read decrement invalid delayed read counter set to %u", address,
                static_cast<uint32_t>(value));
    }
    int32_t delayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
    if (readState == nullptr || !readState->compare_exchange_strong(delayed, kNotRead))
        return NLX_STATUS_OK;
    const NLX_Status status = TryServicePendingSettings();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return NLX_STATUS_OK;
}

// ---- what each message reads or writes

bool NLX_Camera::FindReadTarget(int32_t readId, WalkTarget& target) {
    target = WalkTarget();
    NLX_CameraParameters* p = m_parameters.get();
    auto record = [&](NLX_CameraSettingRecord& r, int32_t code, WalkTarget::Kind kind) {
        target.kind = kind;
        target.state = &r.readState;
        target.value = &r.value;
        target.value2 = &r.value2;
        target.code = code;
        return true;
    };
    auto range = [&](NLX_CameraRange& r, int32_t code) {
        target.kind = WalkTarget::kRange;
        target.state = &r.readState;
        target.value = &r.minimum;
        target.value2 = &r.maximum;
        target.code = code;
        return true;
    };
    auto axis = [&](int32_t index, int32_t code) {
        NLX_CameraAxis& a = p->GetAxis(index);
        target.state = &a.readState;
        target.value = &a.position;
        target.code = code;
        return true;
    };
    if (p != nullptr) {
        switch (readId) {
            case 100:
                return record(p->autoFocus, 5, WalkTarget::kInt);
            case 84:
                return record(p->autoIris, 7, WalkTarget::kInt);
            case 168:
                return record(p->irCorrectionType, 8, WalkTarget::kInt);
            case 73:
                return record(p->digitalZoomMaximum, 3, WalkTarget::kInt);
            case 37:
                return axis(NLX_CameraParameters::kPan, 9);
            case 49:
                return axis(NLX_CameraParameters::kTilt, 10);
            case 71:
                return axis(NLX_CameraParameters::kZoom, 1);
            case 254:
                return axis(NLX_CameraParameters::kIris, 44);
            case 255:
                return axis(NLX_CameraParameters::kGain, 45);
            case 172:
                return axis(NLX_CameraParameters::kBrightness, 6);
            case 288:
                return axis(NLX_CameraParameters::kExposureCompensation, 55);
            case 296:
                return axis(NLX_CameraParameters::kContrast, 91);
            case 39:
                return range(p->panRange, 9);
            case 42:
                return range(p->tiltRange, 10);
            case 247:
                return range(p->redGainRange, 16);
            case 248:
                return range(p->blueGainRange, 16);
            case 253:
                return range(p->brightnessRange, 6);
            case 64:
                target.kind = WalkTarget::kRange;
                target.state = &p->zoomRangeReadState;
                target.value = &p->zoomWideMagnification;
                target.value2 = &p->zoomTeleMagnification;
                target.code = 1;
                return true;
            default:
                break;
        }
    }
    if (readId == 231) {
        target.kind = WalkTarget::kText;
        target.state = &m_serialNumber.readState;
        target.code = 28;
        return true;
    }
    if (readId == 277) {
        target.state = &m_settingsPresets.countReadState;
        target.value = &m_settingsPresets.count;
        target.code = 51;
        return true;
    }
    const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(readId);
    if (info == nullptr || info->readId != readId)
        return false;
    const bool pair = readId == 216 || readId == 219 || readId == 249;
    return record(m_settings[info->setting], info->code,
                  pair ? WalkTarget::kPair : WalkTarget::kInt);
}

bool NLX_Camera::FindWriteTarget(int32_t writeId, WalkTarget& target) {
    target = WalkTarget();
    NLX_CameraParameters* p = m_parameters.get();
    auto record = [&](NLX_CameraSettingRecord& r, int32_t code, bool readable,
                      WalkTarget::Kind kind) {
        target.kind = kind;
        target.state = &r.writeState;
        target.value = &r.pending;
        target.value2 = &r.pending2;
        target.readState = readable ? &r.readState : nullptr;
        target.code = code;
        return true;
    };
    if (p != nullptr) {
        switch (writeId) {
            case 99:
                return record(p->autoFocus, 5, true, WalkTarget::kInt);
            case 83:
                return record(p->autoIris, 7, true, WalkTarget::kInt);
            case 167:
                return record(p->irCorrectionType, 8, true, WalkTarget::kInt);
            case 72:
                return record(p->digitalZoomMaximum, 3, true, WalkTarget::kInt);
            case 274:
                // The zoom axis's default speed; its last word is the write state.
                target.state = &p->GetAxis(NLX_CameraParameters::kZoom).extra;
                target.value = &p->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed;
                target.code = 4;
                return true;
            default:
                break;
        }
    }
    if (writeId == 232) {
        target.kind = WalkTarget::kText;
        target.state = &m_serialNumber.writeState;
        target.readState = &m_serialNumber.readState;
        target.code = 28;
        return true;
    }
    const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(writeId);
    if (info == nullptr || info->writeId != writeId)
        return false;
    const bool pair =
        writeId == 215 || writeId == 218 || writeId == 250 || writeId == 349 || writeId == 351;
    return record(m_settings[info->setting], info->code, info->IsReadable(),
                  pair ? WalkTarget::kPair : WalkTarget::kInt);
}
