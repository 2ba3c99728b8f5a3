#include "script/DeviceScriptContextCameraScript.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "deviceprops/DeviceProperties.h"
#include "script/DeviceScript.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

// A camera whose pending-settings walk is kept busy: what a script writes
// stays in the camera's records for the test to see.
class CameraScriptTest : public nlx_test::LogTest {
  protected:
    CameraScriptTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.ClearFeatures();
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        EXPECT_EQ(context.Initialize(camera), NLX_STATUS_OK);
        script.SetErrorHandler(&handler);
    }
    ~CameraScriptTest() override {
        if (camera.GetSettingSemaphore().GetCount() == 0)
            camera.GetSettingSemaphore().Release(1);
    }
    NLX_Status Run(const char* text) {
        NLX_Status status = nlx_test::CompileText(script, text);
        if (status == NLX_STATUS_OK)
            status = script.Check(context);
        if (status == NLX_STATUS_OK)
            status = script.Execute(context);
        return status;
    }
    const NLX_DeviceScriptPrimaryExpression& Value(const wchar_t* name) {
        return context.FindVariable(name)->GetValue();
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera.GetCameraParameters()->GetAxis(axis); }

    NLX_CameraQuillarbor camera;
    NLX_DeviceScriptContextCameraScript context;
    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScript script;
};

TEST_F(CameraScriptTest, RegistersTheBuiltInsAndTheCameraVariables) {
    const wchar_t* const names[] = {L"pan",
                                    L"tilt",
                                    L"zoom",
                                    L"focus",
                                    L"iris",
                                    L"gain",
                                    L"expcomp",
                                    L"contrast",
                                    L"panspeed",
                                    L"tiltspeed",
                                    L"zoomspeed",
                                    L"focusspeed",
                                    L"irisspeed",
                                    L"gainspeed",
                                    L"expcompspeed",
                                    L"contrastspeed",
                                    L"zoomspeeddefault",
                                    L"idline0disp",
                                    L"idline1disp",
                                    L"positiondisp",
                                    L"compassdisp",
                                    L"presetdisp",
                                    L"zonesectordisp",
                                    L"bootmode",
                                    L"tiltlimitmode",
                                    L"serialnumber",
                                    L"configsetupstate",
                                    L"videooutputformat",
                                    L"serialprotocol",
                                    L"serialbaud",
                                    L"ipconfigmode",
                                    L"ipaddress",
                                    L"ipnetmask",
                                    L"ipgateway",
                                    L"ipmtu",
                                    L"displayout"};
    const auto& variables = context.GetVariables();
    ASSERT_EQ(variables.size(), std::size(names));
    for (size_t i = 0; i < variables.size(); ++i) {
        EXPECT_EQ(variables[i]->GetName(), names[i]);
        const bool text = i == 25 || (i >= 31 && i <= 33);
        EXPECT_EQ(variables[i]->GetType(), text ? NLX_SCRIPT_TYPE_STRING : NLX_SCRIPT_TYPE_INTEGER)
            << nlx_test::Narrow(names[i]);
        EXPECT_NE(variables[i]->GetCallback(), nullptr);
    }
    EXPECT_NE(context.FindFunction(L"padleft"), nullptr);
    EXPECT_EQ(context.GetCamera(), &camera);
}

TEST_F(CameraScriptTest, PositionsAndSpeedsBecomeAxisCommands) {
    Axis(0).position = 1500;
    Axis(0).defaultSpeed = 0;
    Axis(1).defaultSpeed = 4000;
    ASSERT_EQ(Run("pan = 9000 set p = pan tilt = -500 zoomspeed = -300 set s = zoomspeed"),
              NLX_STATUS_OK);
    // A read gives the last position the device reported, not the target.
    EXPECT_EQ(Value(L"p").integer, 1500);
    EXPECT_EQ(Axis(0).command.load(), 3);
    EXPECT_EQ(Axis(0).commandValue.load(), 9000);
    EXPECT_EQ(Axis(0).commandSpeed.load(), 65535);  // no default speed: full speed
    EXPECT_EQ(Axis(1).commandValue.load(), -500);
    EXPECT_EQ(Axis(1).commandSpeed.load(), 4000);
    EXPECT_EQ(Axis(2).command.load(), 4);
    EXPECT_EQ(Value(L"s").integer, Axis(2).commandSpeed.load());
}

TEST_F(CameraScriptTest, ZoomSpeedDefaultIsLimited) {
    ASSERT_EQ(Run("zoomspeeddefault = 0 set low = zoomspeeddefault"), NLX_STATUS_OK);
    EXPECT_EQ(Value(L"low").integer, 1);
    EXPECT_EQ(Run("zoomspeeddefault = 70000"), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetZoomSpeedDefault(), 65535);
}

TEST_F(CameraScriptTest, ReadsFailWithTheCameraState) {
    log.ExpectErrors();
    camera.GetIdLines().count.value = 1;
    camera.GetIdLines().entries[0].enabledReadState = 0;
    EXPECT_EQ(Run("set a = idline0disp"), NLX_STATUS_OK);
    EXPECT_EQ(Run("set b = idline1disp"), NLX_STATUS_INVALID_PARAMETER);
    camera.GetSetting(NLX_CS_BootMode).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    EXPECT_EQ(Run("set c = bootmode"), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(Run("set d = displayout"), NLX_STATUS_OPERATION_FAILED);
    // A refused write leaves the variable and the script goes on.
    EXPECT_EQ(Run("displayout = 1 set e = 5"), NLX_STATUS_OK);
    EXPECT_EQ(Value(L"e").integer, 5);
}

TEST_F(CameraScriptTest, ConfigurationVariablesChangeTheHeldConfiguration) {
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    properties.SetModified(false);
    ASSERT_EQ(Run("ipaddress = '10.1.2.3' ipmtu = 1400 configsetupstate = 2 serialbaud = 9600\n"
                  "set a = ipaddress set m = ipmtu set c = configsetupstate set b = serialbaud"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"a").text, L"10.1.2.3");
    EXPECT_EQ(Value(L"m").integer, 1400);
    EXPECT_EQ(Value(L"c").integer, 2);
    EXPECT_EQ(Value(L"b").integer, 9600);
    EXPECT_EQ(properties.GetConfigSetup(), 2);
    EXPECT_TRUE(properties.IsModified(false));
    // A text that is no address changes nothing, and the script is told success.
    log.ExpectErrors();
    EXPECT_EQ(Run("ipaddress = 'not an address' set z = ipaddress"), NLX_STATUS_OK);
    EXPECT_EQ(Value(L"z").text, L"10.1.2.3");
}

TEST_F(CameraScriptTest, CameraVariablesCannotBeDeclaredAgain) {
    log.ExpectErrors();
    EXPECT_EQ(Run("set pan = 1"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.GetErrors().back().GetKind(), NLX_SCRIPT_ERROR_VARIABLE_DECLARED);
}

TEST_F(CameraScriptTest, RegistersTheDeviceOperationsAsDeclared) {
    struct Row {
        const wchar_t* name;
        std::vector<std::pair<std::wstring, int32_t>> arguments;
    };
    const int32_t i = NLX_SCRIPT_TYPE_INTEGER;
    const Row rows[] = {
        {L"wait", {{L"timems", i}}},
        {L"log", {{L"string", NLX_SCRIPT_TYPE_STRING}}},
        {L"startdiagnostics", {}},
        {L"testapplyserial", {}},
        {L"testapplyvideooutputs", {}},
        {L"testapplyvideosources", {}},
        {L"testapplyipsettings", {}},
        {L"testapplyconfigsetupstate", {{L"applyimmediately", i}}},
        {L"savesettingstoflash", {{L"saveoption", i}}},
        {L"setpresetname", {{L"presetindex", i}, {L"presetname", NLX_SCRIPT_TYPE_STRING}}},
        {L"refresh", {{L"refreshoption", i}}},
        {L"resetsettings", {{L"resettype", i}}},
    };
    size_t count = 0;
    const NLX_DeviceScriptCameraFunction* table = NLX_DeviceScriptCameraFunctions(count);
    ASSERT_GE(count, std::size(rows));
    for (size_t n = 0; n < std::size(rows); ++n) {
        EXPECT_STREQ(table[n].name, rows[n].name);
        const NLX_DeviceScriptFunction* function = context.FindFunction(rows[n].name);
        ASSERT_NE(function, nullptr) << rows[n].name;
        EXPECT_EQ(function->GetResultType(), NLX_SCRIPT_TYPE_NONE) << rows[n].name;
        ASSERT_EQ(function->GetArgumentCount(), rows[n].arguments.size()) << rows[n].name;
        for (size_t a = 0; a < rows[n].arguments.size(); ++a) {
            EXPECT_EQ(function->GetArgument(a).GetName(), rows[n].arguments[a].first);
            EXPECT_EQ(function->GetArgument(a).GetType(), rows[n].arguments[a].second);
        }
    }
}

TEST_F(CameraScriptTest, WaitYieldsAndLogWritesItsTextUnchanged) {
    ASSERT_EQ(Run("log('100% at 5%d') wait(1000) log('after')"), NLX_STATUS_OK);
    EXPECT_TRUE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 1000u);
    EXPECT_TRUE(log.Contains(L"100% at 5%d"));
    EXPECT_FALSE(log.Contains(L"after"));  // the slice ended at the wait
    // A negative time only yields.
    context.ClearWait();
    ASSERT_EQ(Run("wait(-5)"), NLX_STATUS_OK);
    EXPECT_TRUE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 0u);
}

TEST_F(CameraScriptTest, PresetNamesAreMarkedForWritingWithinTheDevicesPresets) {
    log.ExpectErrors();
    ASSERT_EQ(Run("setpresetname(2, 'gate') setpresetname(64, 'nowhere') set x = 1"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"x").integer, 1);  // a refused call does not stop the script
    EXPECT_EQ(camera.GetPresetName(2u), L"gate");
    NLX_DeviceScriptFunction* function = context.FindFunction(L"setpresetname");
    std::vector<NLX_DeviceScriptPrimaryExpression> arguments(2);
    arguments[0].type = NLX_SCRIPT_TYPE_INTEGER;
    arguments[0].integer = 64;
    arguments[1].type = NLX_SCRIPT_TYPE_STRING;
    NLX_DeviceScriptPrimaryExpression result;
    EXPECT_EQ(function->Execute(context, arguments, result), NLX_STATUS_INVALID_PARAMETER);
    arguments[0].integer = -1;
    EXPECT_EQ(function->Execute(context, arguments, result), NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
