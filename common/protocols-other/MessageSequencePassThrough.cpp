#include "protocols-other/MessageSequencePassThrough.h"

#include "camera/Camera.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequencePassThroughModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequencePassThroughDefaultsGet>},
};

}  // namespace

NLX_Status NLX_CreateMessageSequencePassThrough(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

NLX_Status NLX_MessageSequencePassThroughModelGet::RunStep() {
    for (int32_t step = 1; step <= 3; ++step)
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    return AnswerGenericModel(L"Generic Camera");
}

NLX_Status NLX_MessageSequencePassThroughDefaultsGet::RunStep() {
    return RunDefaults(&NLX_Camera::ApplyPassThroughDefaults, false);
}
