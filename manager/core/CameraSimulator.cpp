#include "manager/core/CameraSimulator.h"

#include <new>

#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "core/FilePath.h"
#include "core/SourceFile.h"
#include "video-pipeline/VideoSourceFile.h"
#include "xml/TokenTables.h"

namespace {

// The readable features of the simulator's answers.
constexpr int32_t kReadableFeatures[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};

}  // namespace

NLX_CameraSimulator::NLX_CameraSimulator() : NLX_Camera(0, NLX_PROTOCOL_SIMULATION) {
    SetCameraParameters(std::make_unique<NLX_CameraParametersHitachi454R>());
    if (NLX_CameraParameters* parameters = GetCameraParameters())
        parameters->model = 0;
    UpdateFeatures(false);
    if (NLX_CameraLinkParams* params = GetLinkParams())
        params->SetResponseTimeouts(kResponseTimeoutMs, params->GetResponseTimeout2());
}

NLX_Status NLX_CameraSimulator::UpdateFeatures(bool) {
    ClearFeatures();
    for (int32_t feature : kReadableFeatures) SetFeature(feature, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraSimulator::ReadConfiguration(NLX_XmlReader& reader, NLX_Token& start) {
    if (start.IsEmptyElement())
        return NLX_STATUS_OK;
    NLX_TokenSimulator token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const int32_t kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenSimulatorId::simulator)
            return NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END || token.Id() != NLX_TokenSimulatorId::camera)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = NLX_Camera::ReadConfiguration(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_CameraSimulator::WriteConfiguration(NLX_XmlWriter& writer) {
    NLX_TokenSimulator token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenSimulatorId::simulator).WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = NLX_Camera::WriteConfiguration(writer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraSimulator::CreateFileVideoSource(
    std::unique_ptr<NLX_VideoSourceFile>& source) {
    std::unique_ptr<NLX_VideoSourceFile> made(new (std::nothrow) NLX_VideoSourceFile(this));
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_FilePath path;
    NLX_Status status = path.SetToFile(NLX_FOLDER_PROGRAM, NLX_SIMULATOR_VIDEO_FILE);
    if (status == NLX_STATUS_OK)
        status = made->SetFilePath(path);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source = std::move(made);
    return NLX_STATUS_OK;
}
