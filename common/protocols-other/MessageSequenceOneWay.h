#pragma once
// What the sequences of the one-way serial protocols (Bosch, Diamond) share:
// starting a raw command as the next child, ending, checking the child, and
// the generic model answer, for a device that cannot report its model.

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>

#include "comms/MessageSequence.h"
#include "core/SourceFile.h"

class NLX_Camera;

class NLX_MessageSequenceOneWay : public NLX_MessageSequence {
  protected:
    NLX_Camera* Camera() const;
    // Starts a message of the device's protocol with the arguments as the
    // next child, with the trace text; the sequence's own trace is cleared.
    // With 'answered' false the child expects no response.
    NLX_Status Send(int32_t id, std::initializer_list<uint32_t> args, const std::wstring& trace,
                    bool answered = true);
    NLX_Status Fail(NLX_Status status);
    NLX_Status Finish(NLX_Status status = NLX_STATUS_OK);
    // The last child's status, traced when it failed.
    NLX_Status Checked();
    // The model get's answer: model 8 under the name, a zero version, the
    // first child's address.
    NLX_Status AnswerGenericModel(const wchar_t* name);
    // The whole model get of a device that cannot report its model: one
    // harmless command that must be accepted, then the generic answer.
    NLX_Status RunGenericModelGet(int32_t harmlessId, std::initializer_list<uint32_t> args,
                                  const wchar_t* name);
    // The defaults get of a protocol that reports no settings: the camera's
    // defaults routine, no frame.
    NLX_Status RunDefaults(NLX_Status (NLX_Camera::*apply)());
};

// A protocol sequence factory's new object for the identifier; 101 when it
// cannot be allocated.
template <class T>
NLX_Status NLX_MakeSequence(int32_t messageId, NLX_Message*& out) {
    out = new (std::nothrow) T;
    if (!out)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    out->SetMessageId(messageId);
    return NLX_STATUS_OK;
}
