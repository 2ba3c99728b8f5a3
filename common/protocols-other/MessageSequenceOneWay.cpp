#include "protocols-other/MessageSequenceOneWay.h"

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"

namespace {

constexpr uint32_t kGenericModel = 8;
constexpr int32_t kVersionsChanged = 60;

}  // namespace

NLX_Status NLX_MessageSequenceOneWay::AnswerGenericModel(const wchar_t* name) {
    NLX_Version version;  // all zero: the protocol reports none
    version.major = version.minor = version.build = version.suffix = 0;
    version.date = NLX_Timestamp();
    ClearResponseValues();
    const NLX_Status status = AppendResponseUInt(kGenericModel);
    if (const NLX_Message* first = GetFirstChild())
        SetAddress(first->GetEffectiveAddress());
    NLX_Camera* camera = Camera();
    if (camera) {
        camera->SetModelDescription(name);
        if (camera->GetVersion(NLX_MessageDevice::kApplication) != version) {
            camera->SetApplicationVersion(version, false);
            camera->UpdateFeatures(true);
            camera->NotifySettingChanged(kVersionsChanged);
        }
    }
    return Finish(status);
}

NLX_Status NLX_MessageSequenceOneWay::RunGenericModelGet(int32_t harmlessId,
                                                         std::initializer_list<uint32_t> args,
                                                         const wchar_t* name,
                                                         const wchar_t* trace) {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    if (step == 1)
        return Send(harmlessId, args, trace);
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d. --- Success", step);
    return AnswerGenericModel(name);
}
