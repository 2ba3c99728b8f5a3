/*
 * Builds the pipeline and the scene's cells from a grid configuration. ApplyDisplayConfiguration
 * empties the pipeline, adds the shared output and walks the elements, calling CreateCellSource
 * the first time a URL turns up. That function chooses by scheme between a network source with
 * decoder and a file source, and each helper connects its chain to the output. The pipeline takes
 * ownership of the components, while the map and the scene work with plain pointers to them, so a
 * pipeline shutdown must be followed by a new build.
 */
#include "display/config/CellSources.h"

#include <cwctype>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "comms/Url.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "display/config/ConfigDisplay.h"
#include "display/config/SettingsMorikel.h"
#include "display/video/VideoOutputMultiChannel.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSourceFile.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

bool IsRtspScheme(const std::wstring& scheme) {
    // The case of the letters does not matter: "RTSP" matches, while "rtsps" already fails on its
    // length of 5 against 4.
    static constexpr std::wstring_view kRtsp = L"rtsp";
    if (scheme.size() != kRtsp.size())
        return false;
    for (size_t i = 0; i < kRtsp.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(scheme[i])) != kRtsp[i])
            return false;
    return true;
}

// A 7-bit credential; empty (with the error entry) when it has other
// characters.
std::wstring AsciiCredential(const std::wstring& text, const wchar_t* message) {
    std::string ascii;
    // The conversion serves only as a test; its result is dropped and the wide text is returned as
    // it came.
    if (NLX_WideToAscii(text, ascii, NLX_CONVERT_FAIL) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"%s", message);
        return {};
    }
    return text;
}

NLX_Status CreateRtspSource(const NLX_Url& url, const std::wstring& user,
                            const std::wstring& password, bool streamTcp,
                            NLX_VideoPipeline& pipeline, NLX_VideoComponent& output,
                            NLX_VideoComponent*& source) {
    std::unique_ptr<NLX_VideoSourceRTSP> rtsp(new (std::nothrow) NLX_VideoSourceRTSP(nullptr));
    std::unique_ptr<NLX_VideoDecoder> decoder(new (std::nothrow) NLX_VideoDecoder(nullptr));
    if (!rtsp || !decoder)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The credentials go apart; left in the text, a character replaced by
    // "?" in the user name would start a query and take the host with it.
    NLX_Url bare(url);
    bare.StripUserInfo();
    std::string ascii;
    // Other characters are replaced here rather than refused, and the text is widened again
    // because Open takes a wide string.
    NLX_WideToAscii(bare.GetText(), ascii, NLX_CONVERT_REPLACE);
    std::wstring seven;
    NLX_AsciiToWide(ascii, seven, NLX_CONVERT_REPLACE);
    const uint32_t timeout =
        static_cast<uint32_t>(NLX_SettingsMorikel::Instance().rtspConnectTimeout.value);
    NLX_Status status = rtsp->Open(seven, user.c_str(), password.c_str(),
                                   NLX_CELL_RECEIVE_BUFFER_BYTES, timeout, streamTcp, false);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The moves below leave both unique_ptrs empty, so the plain pointers for Connect are taken
    // first.
    NLX_VideoSourceRTSP* first = rtsp.get();
    NLX_VideoDecoder* second = decoder.get();
    pipeline.AddComponent(std::move(rtsp));
    pipeline.AddComponent(std::move(decoder));
    // From here the pipeline owns both components. A failed connection leaves them in it, and
    // ApplyDisplayConfiguration removes them with its shutdown.
    status = pipeline.Connect(first, second);
    if (status == NLX_STATUS_OK)
        status = pipeline.Connect(second, &output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source = second;
    return NLX_STATUS_OK;
}

NLX_Status CreateFileSource(const std::wstring& path, NLX_VideoPipeline& pipeline,
                            NLX_VideoComponent& output, NLX_VideoComponent*& source) {
    std::unique_ptr<NLX_VideoSourceFile> file(new (std::nothrow) NLX_VideoSourceFile(nullptr));
    if (!file)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_VideoSourceFile* added = file.get();
    file->SetStatusScene(pipeline.GetStatusScene());
    pipeline.AddComponent(std::move(file));
    // a file that does not open still gives a cell, without a picture
    added->SetFilePath(path);
    const NLX_Status status = pipeline.Connect(added, &output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source = added;
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status CreateCellSource(const NLX_ConfigDisplayElement& element, NLX_VideoPipeline& pipeline,
                            NLX_VideoComponent& output, NLX_VideoComponent*& source) {
    source = nullptr;
    NLX_SettingsMorikel::Instance();
    const NLX_Url url(element.url);
    const std::wstring& scheme = url.GetComponent(NLX_URL_SCHEME);
    // Whatever is not RTSP counts as a file path, and the element's text is passed on unparsed.
    if (!IsRtspScheme(scheme))
        return CreateFileSource(element.url, pipeline, output, source);

    std::wstring user, password;
    bool hasPassword = false;
    const std::wstring& authority = url.GetComponent(NLX_URL_AUTHORITY);
    if (!authority.empty() && NLX_SplitUrlCredentials(authority, user, password, hasPassword)) {
        // A user name or password that fails the test becomes empty, and the source is still
        // created without it.
        user = AsciiCredential(user, L"Invalid user name; only ASCII characters are supported");
        password =
            AsciiCredential(password, L"Invalid password; only ASCII characters are supported");
    }
    const NLX_Status status =
        CreateRtspSource(url, user, password, element.streamTcp, pipeline, output, source);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status ApplyDisplayConfiguration(const NLX_ConfigDisplay& configuration,
                                     NLX_VideoPipeline& pipeline,
                                     NLX_VideoSceneMultiChannel& scene) {
    // Keyed by the exact URL text. Two cells with the same URL share one source, and the streamTcp
    // of the first one decides the transport for both.
    std::map<std::wstring, NLX_VideoComponent*> sources;
    pipeline.Shutdown();
    scene.SetGrid(configuration.columns, configuration.rows);
    // Without elements no output is made, but the grid size and the decoding choice still apply.
    if (!configuration.elements.empty()) {
        std::unique_ptr<NLX_VideoOutputMultiChannel> made(new (std::nothrow)
                                                              NLX_VideoOutputMultiChannel(nullptr));
        if (!made) {
            pipeline.Shutdown();
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
        // The reference is taken before the move and stays valid after it, since the object itself
        // does not move; only its owner changes.
        NLX_VideoOutputMultiChannel& output = *made;
        output.SetStatusScene(pipeline.GetStatusScene());
        pipeline.AddComponent(std::move(made));
        for (const NLX_ConfigDisplayElement& element : configuration.elements) {
            // An element with an empty URL keeps this null, so its cell is still registered,
            // without a source.
            NLX_VideoComponent* source = nullptr;
            if (!element.url.empty()) {
                auto found = sources.find(element.url);
                if (found == sources.end()) {
                    const NLX_Status status = CreateCellSource(element, pipeline, output, source);
                    if (status != NLX_STATUS_OK) {
                        // One failing source ends the whole build, and this also removes the
                        // sources made for earlier elements.
                        pipeline.Shutdown();
                        return NLX_FAIL(status);
                    }
                    found = sources.emplace(element.url, source).first;
                }
                source = found->second;
            }
            scene.AddCell(source, element.location.x, element.location.y, element.size.x,
                          element.size.y);
        }
    }
    // Reached only when the build succeeds; the failure paths return before it.
    pipeline.SetHardwareDecode(configuration.hwaccel);
    return NLX_STATUS_OK;
}
