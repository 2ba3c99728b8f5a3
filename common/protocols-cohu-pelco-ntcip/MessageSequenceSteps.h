#pragma once
// What the Cohu and Pelco D sequences share: their factory lookup, the
// children of the device's protocol, the ends of a step, waits on the root's
// cancel event and a retry window on the sequence's timer.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "comms/MessageFactory.h"
#include "comms/MessageSequence.h"
#include "core/Version.h"

class NLX_Camera;

// The block camera's own command that ends its pass-through, sent raw, and
// whether a block camera type takes it.
inline constexpr uint8_t NLX_END_PASS_THROUGH[] = {0x81, 0x00, 0xFF};
bool NLX_EndsPassThroughWithCommand(int32_t cameraType);

struct NLX_SequenceRow {
    int32_t id;
    NLX_MessageCreator create;
};

template <class T>
NLX_Status NLX_MakeSequence(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

// The sequence of 'messageId' made by its row; 200 when no row has it.
NLX_Status NLX_CreateSequenceFromRows(const NLX_SequenceRow* rows, size_t count, int32_t messageId,
                                      NLX_Message*& out);

// What a model get found: the model number, its text and firmware version.
struct NLX_ModelIdentity {
    int32_t model = -1;
    std::wstring text;
    NLX_Version version;
};

// Where the protocols' model gets end differently.
struct NLX_ModelGetRules {
    const wchar_t* protocol;  // in the log texts
    // An answer to the query any unit takes, from the unit's own address,
    // is a flaky link rather than another unit.
    bool ownAddressIsFlaky;
    // No answer, or a port that would not open, ends with a traced failure.
    bool traceSilence;
    // A new firmware version updates the camera's features.
    bool updateFeatures;
};

// One axis of a position list request.
struct NLX_AxisRequest {
    int32_t command = 0;
    int32_t speed = 0;
    int32_t value = 0;
};

inline constexpr int32_t NLX_POSITION_LIST_AXES = 10;

// How long a unit may take to answer again after a reset or a protocol change.
inline constexpr uint32_t NLX_FIND_AGAIN_LIMIT_MS = 90000;

class NLX_MessageSequenceSteps : public NLX_MessageSequence {
  protected:
    NLX_Camera* Camera() const;
    NLX_Status MakeChild(int32_t id, NLX_Message*& out);
    // 0 after the time, 107 when the root was cancelled.
    NLX_Status Pause(int milliseconds) const;
    // Ends the sequence with a traced failure.
    NLX_Status Fail(NLX_Status status);
    NLX_Status Next(NLX_Message* child);
    NLX_Status Finish(NLX_Status status = NLX_STATUS_OK);
    // After a failed attempt of the wait 'tag': the first failure starts the
    // window; 'again' tells whether the window of 'limitMs' is still open
    // after the pause. 107 when the root was cancelled during the pause.
    NLX_Status RetryWindow(int32_t tag, uint32_t limitMs, int pauseMs, bool& again);
    // The model get that looks for the unit after a change (within
    // NLX_FIND_AGAIN_LIMIT_MS of the first miss), by its status: a time-out
    // while the window is open pauses and goes back to 'retryStep' ('again',
    // 0); one after it returns the link to 'protocol' (-1: leaves it) and
    // gives 203; any other status is itself, and a cancel in the pause 107.
    NLX_Status LookAgain(int pauseMs, int32_t retryStep, int32_t protocol, bool& again);
    // The unit's address on the link (0 without parameters), and a new one.
    int32_t DeviceAddress() const;
    void UseDeviceAddress(int32_t address);
    // The request's axis commands, every axis (those it leaves out empty).
    NLX_Status ReadAxisRequests(NLX_AxisRequest (&axes)[NLX_POSITION_LIST_AXES]) const;
    // A network model on a link other than serial keeps its protocol on the
    // network side.
    bool KeepsProtocolOnNetwork() const;
    // After a settings reset the unit may speak either protocol: the one to
    // ask in next ('trial' -1 at first: Cohu, as the link already is), set
    // on the camera.
    static void NextTrialProtocol(NLX_Camera& camera, int32_t& trial);
    // The end of a model get from the status of the query any unit answers
    // ('any', answered from 'responder') and of those only the unit at its
    // own address answers ('own').
    NLX_Status EndModelGet(const NLX_ModelGetRules& rules, NLX_Status any, NLX_Status own,
                           int32_t step, const NLX_ModelIdentity& identity, int32_t responder);

  private:
    NLX_Status SucceedModelGet(const NLX_ModelGetRules& rules, const NLX_ModelIdentity& identity);
};
