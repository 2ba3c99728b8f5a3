#pragma once
// What the Cohu and Pelco D sequences share beyond the camera protocols'
// steps: the model get's end, the look for the unit after a change, and the
// protocol a unit speaks after a settings reset.

#include <cstdint>
#include <string>

#include "camera/MessageSequenceSteps.h"
#include "core/Version.h"

class NLX_Camera;
struct NLX_PelcoVideoFormat;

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

// How long a unit may take to answer again after a reset or a protocol change.
inline constexpr uint32_t NLX_FIND_AGAIN_LIMIT_MS = 90000;

// An address change under way: the addresses, how long the unit may take to
// answer at the new one, and what was found.
struct NLX_AddressChange {
    const wchar_t* protocol;  // in the log texts
    uint32_t limitMs;
    int pauseMs;
    int32_t newAddress = 1;
    int32_t oldAddress = 0;
    NLX_Status newAddressStatus = NLX_STATUS_OK;
    bool fellBack = false;
};

class NLX_MessageSequenceCohuPelco : public NLX_MessageSequenceSteps {
  protected:
    // The steps after the unit took an address change, from 'first' on:
    // the model get at the new address until it answers or the window on
    // the timer 'tag' closes, then at the old address, where the change has
    // failed all the same. Every end names the address the unit has.
    NLX_Status FollowAddressChange(int32_t step, int32_t first, int32_t tag,
                                   NLX_AddressChange& change);
    // The video format of request argument 0 and its row; 301 with an Error
    // line under the protocol's name for a format without one.
    NLX_Status ReadVideoFormat(const wchar_t* protocol, int32_t& format,
                               const NLX_PelcoVideoFormat*& row) const;
    // The white-balance command of request argument 0: 0 to 10 but 7 and 8,
    // else 200 with an Error line under the protocol's name.
    NLX_Status ReadWhiteBalanceCommand(const wchar_t* protocol, int32_t& command) const;
    // The model get as the next child, as a look for the unit.
    NLX_Status SendModelGet();
    // A unit that passes its camera through answers no query: the switch
    // that turns it off, as the next child of a model get.
    NLX_Status SendPassThroughOff();
    // The model get that looks for the unit after a change (within
    // NLX_FIND_AGAIN_LIMIT_MS of the first miss), by its status: a time-out
    // while the window is open pauses and goes back to 'retryStep' ('again',
    // 0); one after it returns the link to 'protocol' (-1: leaves it) and
    // gives 203; any other status is itself, and a cancel in the pause 107.
    NLX_Status LookAgain(int pauseMs, int32_t retryStep, int32_t protocol, bool& again);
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
    NLX_Status SendAddressProbe(const NLX_AddressChange& change);
    NLX_Status SucceedModelGet(const NLX_ModelGetRules& rules, const NLX_ModelIdentity& identity);
};
