#include "protocols-other/MessageSequencePassThrough.h"

#include <new>

#include "camera/Camera.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"

NLX_Status NLX_CreateMessageSequencePassThrough(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    if (messageId == NLX_MESSID_MODEL_GET)
        out = new (std::nothrow) NLX_MessageSequencePassThroughModelGet;
    else if (messageId == NLX_MESSID_DEFAULTS_GET)
        out = new (std::nothrow) NLX_MessageSequencePassThroughDefaultsGet;
    else
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!out)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    out->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePassThroughModelGet::RunStep() {
    for (int32_t step = 1; step <= 3; ++step)
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    return AnswerGenericModel(L"Generic Camera");
}

NLX_Status NLX_MessageSequencePassThroughDefaultsGet::RunStep() {
    return RunDefaults(&NLX_Camera::ApplyPassThroughDefaults);
}
