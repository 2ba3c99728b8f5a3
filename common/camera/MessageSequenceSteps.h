#pragma once
// What the camera protocols' sequences share: their factory tables, the
// camera and its parameters, a child of the device's protocol as the next
// step, the ends of a step, waits on the root's cancel event and a retry
// window on the sequence's timer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>

#include "comms/MessageFactory.h"
#include "comms/MessageSequence.h"
#include "core/SourceFile.h"

class NLX_Camera;
class NLX_CameraParameters;

struct NLX_SequenceRow {
    int32_t id;
    NLX_MessageCreator create;
};

// A sequence factory's new object for the identifier; 101 when it cannot be
// allocated.
template <class T>
NLX_Status NLX_MakeSequence(int32_t messageId, NLX_Message*& out) {
    out = new (std::nothrow) T;
    if (!out)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    out->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

// The sequence of 'messageId' made by its row; 200 when no row has it.
NLX_Status NLX_CreateSequenceFromRows(const NLX_SequenceRow* rows, size_t count, int32_t messageId,
                                      NLX_Message*& out);
template <size_t N>
NLX_Status NLX_CreateSequenceFromRows(const NLX_SequenceRow (&rows)[N], int32_t messageId,
                                      NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(rows, N, messageId, out);
}

// One axis of a position list request.
struct NLX_AxisRequest {
    int32_t command = 0;
    int32_t speed = 0;
    int32_t value = 0;
};

inline constexpr int32_t NLX_POSITION_LIST_AXES = 10;

// The block camera's own command that ends its pass-through, sent raw.
inline constexpr uint8_t NLX_END_PASS_THROUGH[] = {0x81, 0x00, 0xFF};

class NLX_MessageSequenceSteps : public NLX_MessageSequence {
  protected:
    // Send's reply count that keeps the message's own.
    static constexpr int32_t kOwnReplies = -1;

    NLX_Camera* Camera() const;
    NLX_CameraParameters* Parameters() const;
    NLX_Status MakeChild(int32_t id, NLX_Message*& out);
    // Starts a message of the device's protocol with the arguments as the
    // next child, with the trace text and, unless kOwnReplies, that many
    // replies expected; the sequence's own trace is cleared.
    NLX_Status Send(int32_t id, std::initializer_list<uint32_t> args, const std::wstring& trace,
                    int32_t replies = kOwnReplies);
    NLX_Status Next(NLX_Message* child);
    // Ends the sequence with a traced failure.
    NLX_Status Fail(NLX_Status status);
    NLX_Status Finish(NLX_Status status = NLX_STATUS_OK);
    // The last child's status, traced when it failed.
    NLX_Status Checked() const;
    // 0 after the time, 107 when the root was cancelled.
    NLX_Status Pause(int milliseconds) const;
    // After a failed attempt of the wait 'tag': the first failure starts the
    // window; 'again' tells whether the window of 'limitMs' is still open
    // after the pause. 107 when the root was cancelled during the pause.
    NLX_Status RetryWindow(int32_t tag, uint32_t limitMs, int pauseMs, bool& again);
    // The unit's address on the link (0 without parameters), and a new one.
    int32_t DeviceAddress() const;
    void UseDeviceAddress(int32_t address);
    // The request's axis commands, every axis (those it leaves out empty).
    NLX_Status ReadAxisRequests(NLX_AxisRequest (&axes)[NLX_POSITION_LIST_AXES]) const;
    // The defaults get of a protocol that reports no settings: 'apply' sets
    // them on the camera and no frame goes out; 102 without a camera, or
    // without its parameters where the defaults need them.
    NLX_Status RunDefaults(const std::function<NLX_Status(NLX_Camera&)>& apply,
                           bool needsParameters);
    // Whether the device's block camera takes NLX_END_PASS_THROUGH; when not,
    // the Info line under the protocol's name that asks for a reboot.
    bool EndsPassThroughWithCommand(const wchar_t* protocol) const;
};
