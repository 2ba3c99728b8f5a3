#include "quendrel/shell/DeviceScriptContextQuendrelScript.h"

#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "camera/Camera.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UIThread.h"
#include "core/UserTexts.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/shell/EnterSerialNumberDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "script/DeviceScriptExpression.h"

namespace {

using Value = NLX_DeviceScriptPrimaryExpression;
using Arguments = std::vector<Value>;

// The application title's string id: the message boxes' caption.
constexpr int32_t kAppTitleId = 57344;

// Posts the task and waits until it has run or gone. The caller's answer is
// written before the condition is set, and read only after the wait.
NLX_Status PostAndWait(NLX_Task* task, NLX_Condition& done) {
    NLX_Status status = NLX_UIThread::Instance().PostTask(task);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = done.Wait(NLX_INFINITE);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The condition, or null when it cannot be made: then nothing is posted.
std::unique_ptr<NLX_Condition> MakeCondition() {
    return std::unique_ptr<NLX_Condition>(new (std::nothrow) NLX_Condition);
}

NLX_Status ToggleMotorPower(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                            Value&) {
    return NLX_TRACED(camera.ToggleMotorPower());
}

NLX_Status RunDeveloperTest(NLX_Camera& camera, NLX_DeviceScriptContext&,
                            const Arguments& arguments, Value&) {
    return NLX_TRACED(NLX_RunScriptDeveloperTest(&camera, arguments[0].integer));
}

NLX_Status MessageBox(NLX_Camera&, NLX_DeviceScriptContext&, const Arguments& arguments,
                      Value& result) {
    int32_t answer = NLX_IDCANCEL;
    const std::unique_ptr<NLX_Condition> done = MakeCondition();
    if (!done)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    auto* task = new (std::nothrow) NLX_TaskMessageBox(
        arguments[0].text, static_cast<uint32_t>(arguments[1].integer), &answer, done.get());
    if (task == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const NLX_Status status = PostAndWait(task, *done);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    result.integer = answer;
    return NLX_STATUS_OK;
}

// The two input boxes: the task of the kind fills the text.
template <class Task>
NLX_Status InputBox(NLX_Camera&, NLX_DeviceScriptContext&, const Arguments& arguments,
                    Value& result) {
    std::wstring text;
    const std::unique_ptr<NLX_Condition> done = MakeCondition();
    if (!done)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    auto* task = new (std::nothrow) Task(arguments[0].text, arguments[1].text, &text, done.get());
    if (task == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const NLX_Status status = PostAndWait(task, *done);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    result.text = text;
    return NLX_STATUS_OK;
}

constexpr NLX_DeviceScriptCameraFunction kFunctions[] = {
    {L"togglemotorpower", {}, NLX_SCRIPT_TYPE_NONE, &ToggleMotorPower},
    {L"rundevelopertest",
     {{L"testnumber", NLX_SCRIPT_TYPE_INTEGER}},
     NLX_SCRIPT_TYPE_NONE,
     &RunDeveloperTest},
    {L"messagebox",
     {{L"message", NLX_SCRIPT_TYPE_STRING}, {L"type", NLX_SCRIPT_TYPE_INTEGER}},
     NLX_SCRIPT_TYPE_INTEGER,
     &MessageBox},
    {L"inputbox",
     {{L"title", NLX_SCRIPT_TYPE_STRING}, {L"message", NLX_SCRIPT_TYPE_STRING}},
     NLX_SCRIPT_TYPE_STRING,
     &InputBox<NLX_TaskInputBox>},
    {L"serialnumberinputbox",
     {{L"title", NLX_SCRIPT_TYPE_STRING}, {L"message", NLX_SCRIPT_TYPE_STRING}},
     NLX_SCRIPT_TYPE_STRING,
     &InputBox<NLX_TaskSerialNumberInputBox>},
};

}  // namespace

NLX_Status NLX_DeviceScriptContextQuendrelScript::Initialize(NLX_Camera& camera) {
    const NLX_Status status = NLX_DeviceScriptContextCameraScript::Initialize(camera);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A function that cannot be added is traced and left out.
    for (const NLX_DeviceScriptCameraFunction& row : kFunctions)
        AddFunction(std::unique_ptr<NLX_DeviceScriptFunction>(
            new (std::nothrow) NLX_DeviceScriptFunctionCamera(camera, row)));
    return NLX_STATUS_OK;
}

// ---- the prompt tasks: each sets the caller's condition when it goes,
// run or purged, and only then. Set after Run, it would wake a caller that
// frees the condition before the task is done with it.

NLX_TaskMessageBox::NLX_TaskMessageBox(std::wstring message, uint32_t style, int32_t* result,
                                       NLX_Condition* done)
    : m_message(std::move(message)), m_style(style), m_result(result), m_done(done) {}

NLX_TaskMessageBox::~NLX_TaskMessageBox() {
    m_done->Set();
}

NLX_Status NLX_TaskMessageBox::Run() {
    std::wstring caption;
    NLX_LoadStringResource(kAppTitleId, caption);
    if (NLX_UIServices* services = NLX_GetUIServices())
        *m_result =
            services->MessageBox(m_message, caption, m_style & NLX_SCRIPT_MESSAGE_BOX_STYLE_MASK);
    return NLX_STATUS_OK;
}

NLX_TaskInputBox::NLX_TaskInputBox(std::wstring title, std::wstring prompt, std::wstring* text,
                                   NLX_Condition* done)
    : m_title(std::move(title)), m_prompt(std::move(prompt)), m_text(text), m_done(done) {}

NLX_TaskInputBox::~NLX_TaskInputBox() {
    m_done->Set();
}

NLX_Status NLX_TaskInputBox::Run() {
    if (!NLX_AskTextWithPrompt(m_title, m_prompt, *m_text))
        m_text->clear();
    return NLX_STATUS_OK;
}

NLX_TaskSerialNumberInputBox::NLX_TaskSerialNumberInputBox(std::wstring title, std::wstring message,
                                                           std::wstring* text, NLX_Condition* done)
    : m_title(std::move(title)), m_message(std::move(message)), m_text(text), m_done(done) {}

NLX_TaskSerialNumberInputBox::~NLX_TaskSerialNumberInputBox() {
    m_done->Set();
}

NLX_Status NLX_TaskSerialNumberInputBox::Run() {
    // The dialog has its own caption and texts.
    if (!NLX_AskSerialNumber(*m_text))
        m_text->clear();
    return NLX_STATUS_OK;
}
