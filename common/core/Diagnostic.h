#pragma once
// The diagnostic records that a device reports: a name, a number and
// sub-number, a result status and a text, shown by the diagnostics panel.

#include <cstdint>
#include <string>

#include "core/Log.h"
#include "core/Status.h"

class NLX_Diagnostic {
  public:
    explicit NLX_Diagnostic(std::wstring name = std::wstring()) : name(std::move(name)) {}
    virtual ~NLX_Diagnostic() = default;

    // Left to the kinds of diagnostic.
    virtual NLX_Status Run() = 0;

    // "%d) " and the name.
    std::wstring GetTitleText() const;
    // "Success", or "Failure (%d) (%s)" with the status name, then the number
    // and sub-number when both are set, then the text.
    std::wstring GetResultText() const;

    std::wstring name;
    int32_t number = 0;
    int32_t value = 0;
    bool enabled = true;
    int32_t logType = NLX_LOG_DEV;
    NLX_Status result = NLX_STATUS_OK;
    std::wstring text;
    int32_t subNumber = 0;
};

// One diagnostic result as a device reported it.
class NLX_DiagnosticState : public NLX_Diagnostic {
  public:
    NLX_DiagnosticState() = default;
    NLX_Status Run() override { return NLX_STATUS_OK; }
    void Assign(const NLX_DiagnosticState& other);
};
