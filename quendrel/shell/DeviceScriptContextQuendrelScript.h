#pragma once
// The camera's script context with the controller's own functions: the
// motor-power toggle, the start of a developer test, and a message box and
// two input boxes shown on the user-interface thread while the script's
// thread waits for the answer.

#include <cstdint>
#include <string>

#include "core/Lock.h"
#include "core/Task.h"
#include "script/DeviceScriptContextCameraScript.h"

class NLX_DeviceScriptContextQuendrelScript : public NLX_DeviceScriptContextCameraScript {
  public:
    // The camera context's registrations, then togglemotorpower,
    // rundevelopertest, messagebox, inputbox and serialnumberinputbox. A
    // failure of the camera context's is returned and adds none of them.
    NLX_Status Initialize(NLX_Camera& camera) override;
};

// The button, icon and default-button bits of a script's box style; the
// rest (system-modal, service flags) is dropped.
inline constexpr uint32_t NLX_SCRIPT_MESSAGE_BOX_STYLE_MASK = 0x7 | 0xF0 | 0xF00;

// The prompts carried to the user-interface thread. The answer and the
// condition belong to the waiting caller; a task sets the condition when it
// goes, after it has run or unrun.
class NLX_TaskMessageBox : public NLX_Task {
  public:
    NLX_TaskMessageBox(std::wstring message, uint32_t style, int32_t* result, NLX_Condition* done);
    ~NLX_TaskMessageBox() override;
    NLX_Status Run() override;

  private:
    std::wstring m_message;
    uint32_t m_style;
    int32_t* m_result;
    NLX_Condition* m_done;
};

class NLX_TaskInputBox : public NLX_Task {
  public:
    NLX_TaskInputBox(std::wstring title, std::wstring prompt, std::wstring* text,
                     NLX_Condition* done);
    ~NLX_TaskInputBox() override;
    NLX_Status Run() override;

  private:
    std::wstring m_title;
    std::wstring m_prompt;
    std::wstring* m_text;
    NLX_Condition* m_done;
};

class NLX_TaskSerialNumberInputBox : public NLX_Task {
  public:
    NLX_TaskSerialNumberInputBox(std::wstring title, std::wstring message, std::wstring* text,
                                 NLX_Condition* done);
    ~NLX_TaskSerialNumberInputBox() override;
    NLX_Status Run() override;

  private:
    std::wstring m_title;
    std::wstring m_message;
    std::wstring* m_text;
    NLX_Condition* m_done;
};
