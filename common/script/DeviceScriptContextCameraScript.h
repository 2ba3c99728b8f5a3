#pragma once
// The script context bound to one camera: the camera's 36 script variables
// and its functions on top of the built-ins. Reads fetch the camera's state
// afresh every time; writes go through the camera's pending-command
// machinery. Camera functions return the camera operation's status, which
// the call machinery ignores: a failing one does not stop the script.

#include <cstdint>
#include <vector>

#include "core/Lock.h"
#include "core/Status.h"
#include "deviceprops/DeviceProperties.h"
#include "script/DeviceScriptContext.h"
#include "script/DeviceScriptFunction.h"
#include "script/DeviceScriptVariable.h"

class NLX_Camera;

class NLX_DeviceScriptContextCameraScript : public NLX_DeviceScriptContext {
  public:
    // The built-ins, then the camera's variables and functions in table
    // order. Once, before
    // a script is compiled against the context; the camera outlives it.
    virtual NLX_Status Initialize(NLX_Camera& camera);

    NLX_Camera* GetCamera() const { return m_camera; }

  private:
    NLX_Camera* m_camera = nullptr;
};

// One row of the camera variables: its name, type and the two operations.
struct NLX_DeviceScriptCameraVariable {
    const wchar_t* name;
    int32_t type;
    NLX_Status (*read)(NLX_Camera& camera, NLX_DeviceScriptPrimaryExpression& value);
    NLX_Status (*write)(NLX_Camera& camera, const NLX_DeviceScriptPrimaryExpression& value);
};

// The 36 rows in registration order.
const NLX_DeviceScriptCameraVariable* NLX_DeviceScriptCameraVariables(size_t& count);

class NLX_DeviceScriptCameraVariableCallback : public NLX_DeviceScriptVariableCallback {
  public:
    NLX_DeviceScriptCameraVariableCallback(NLX_Camera& camera,
                                           const NLX_DeviceScriptCameraVariable& row)
        : m_camera(camera), m_row(row) {}

    NLX_Status OnSet(NLX_DeviceScriptVariable& variable,
                     const NLX_DeviceScriptPrimaryExpression& value) override;
    NLX_Status OnGet(NLX_DeviceScriptVariable& variable,
                     NLX_DeviceScriptPrimaryExpression& value) override;

  private:
    NLX_Camera& m_camera;
    const NLX_DeviceScriptCameraVariable& m_row;
};

// One row of the camera functions: the script name, up to four declared
// arguments, the result type and the operation.
struct NLX_DeviceScriptCameraFunction {
    struct Argument {
        const wchar_t* name;
        int32_t type;
    };
    const wchar_t* name;
    Argument arguments[4];  // unused slots have a null name
    int32_t resultType;     // NLX_SCRIPT_TYPE_NONE for none
    NLX_Status (*execute)(NLX_Camera& camera, NLX_DeviceScriptContext& context,
                          const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                          NLX_DeviceScriptPrimaryExpression& result);
};

// The device operations in registration order; the video functions follow
// (DeviceScriptCameraVideoFunctions.h).
const NLX_DeviceScriptCameraFunction* NLX_DeviceScriptCameraFunctions(size_t& count);

// The camera's lock, then its configuration, for a scope: objects of the
// tree found inside stay valid until it ends, since the camera's list reads
// rebuild them under both.
class NLX_CameraConfigurationScope {
  public:
    explicit NLX_CameraConfigurationScope(NLX_Camera& camera);

  private:
    NLX_LockObject m_camera;
    NLX_ConfigurationHold m_configuration;
};

// A camera function: declares the row's arguments and result and runs its
// operation on the camera, inside an NLX_CameraConfigurationScope when it
// holds the configuration (the video functions, which keep the objects they
// find).
class NLX_DeviceScriptFunctionCamera : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionCamera(NLX_Camera& camera, const NLX_DeviceScriptCameraFunction& row,
                                   bool holdConfiguration = false);

    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;

  private:
    NLX_Camera& m_camera;
    const NLX_DeviceScriptCameraFunction& m_row;
    bool m_holdConfiguration;
};
