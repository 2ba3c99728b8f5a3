#pragma once
// The Cohu device side's handlers share one request being answered: its
// request and reply messages, the camera, the reply text and the outcome.
// Each command family keeps its handlers in its own file and gives them to
// the dispatcher as rows keyed by case number.

#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

enum class NLX_CohuOutcome { kAck, kNak, kData, kAppended };

// Axis commands and axes of the camera's axis command records.
inline constexpr int32_t NLX_COHU_FULL_SPEED = 65535;
inline constexpr int32_t NLX_COHU_GO_TO = 3;

struct NLX_CohuAnswer {
    NLX_CohuAnswer(NLX_MessageCohu& request, NLX_MessageCohu& reply, NLX_Camera& camera,
                   uint32_t own)
        : request(request), reply(reply), camera(camera), own(own) {}

    NLX_MessageCohu& request;
    NLX_MessageCohu& reply;
    NLX_Camera& camera;
    uint32_t own;
    int32_t caseNumber = -1;
    std::string text;  // the reply text, starting with the row's echo
    NLX_CohuOutcome outcome = NLX_CohuOutcome::kAck;
    NLX_Status result = NLX_STATUS_OK;  // a setter's status after its answer

    std::wostringstream& Trace() { return request.TraceText(); }
    std::wostringstream& ReplyTrace() { return reply.TraceText(); }
    const uint8_t* At() const { return request.GetRawBuffer() + request.GetReadPosition(); }
    // The unread bytes before the checksum.
    uint32_t Unread() const {
        const uint32_t end = request.GetRawLength() > 0 ? request.GetRawLength() - 1 : 0;
        return end > request.GetReadPosition() ? end - request.GetReadPosition() : 0;
    }
    NLX_Status Ack(NLX_Status setter = NLX_STATUS_OK) {
        outcome = NLX_CohuOutcome::kAck;
        result = setter;
        return NLX_STATUS_OK;
    }
    NLX_Status Nak() {
        outcome = NLX_CohuOutcome::kNak;
        return NLX_STATUS_OK;
    }
    NLX_Status Reply(const std::string& data) {
        text = data;
        outcome = NLX_CohuOutcome::kData;
        return NLX_STATUS_OK;
    }
    // A state-changing request, logged with its sender.
    void LogChange(const wchar_t* what) const;
};

using NLX_CohuHandler = NLX_Status (*)(NLX_CohuAnswer&);

struct NLX_CohuHandlerRow {
    int32_t caseNumber;
    NLX_CohuHandler handler;
};

// The handlers of the camera settings and unit information.
std::span<const NLX_CohuHandlerRow> NLX_CohuSettingsHandlers();
// The handlers of the on-screen texts, displays and menus.
std::span<const NLX_CohuHandlerRow> NLX_CohuDisplayHandlers();

// A value outside the command's accepted set: 301, no reply.
NLX_Status NLX_CohuRefused();
// The data reads stop before the checksum: a frame short of its data is
// refused as a read past its end.
NLX_Status NLX_CohuReadBytes(NLX_CohuAnswer& a, char* out, uint32_t n);
NLX_Status NLX_CohuReadByte(NLX_CohuAnswer& a, uint8_t& out);
// n data characters as hexadecimal; false when they are not.
bool NLX_CohuHexData(const char* characters, uint32_t n, uint32_t& value);
// A decimal field of 'width' characters that never outgrows it: a value
// that does not fit is clamped, a negative one is '-' and zero-filled digits.
std::string NLX_CohuDecimalField(int32_t value, uint32_t width);
std::string NLX_CohuHexField(uint32_t value, uint32_t width);
std::wstring NLX_CohuWide(const std::string& text);
// A camera getter's value.
int32_t NLX_CohuValue(int32_t (NLX_Camera::*get)(int32_t&) const, const NLX_Camera& camera);
