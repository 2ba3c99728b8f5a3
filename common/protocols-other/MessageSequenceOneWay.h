#pragma once
// What the sequences of the one-way serial protocols (Bosch, Diamond, FAST,
// Javelin, pass-through) share beyond the camera protocols' steps: the
// generic model answer, for a device that cannot report its model.

#include <cstdint>
#include <initializer_list>

#include "camera/MessageSequenceSteps.h"

class NLX_Camera;

class NLX_MessageSequenceOneWay : public NLX_MessageSequenceSteps {
  protected:
    // The model get's answer: model 8 under the name, a zero version, the
    // first child's address.
    NLX_Status AnswerGenericModel(const wchar_t* name);
    // The whole model get of a device that cannot report its model: one
    // harmless command (with its trace) that must be accepted, then the
    // generic answer.
    NLX_Status RunGenericModelGet(int32_t harmlessId, std::initializer_list<uint32_t> args,
                                  const wchar_t* name, const wchar_t* trace = L"<DummyPtz>");
};
