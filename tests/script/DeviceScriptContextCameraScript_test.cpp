/*
 * Tests of the script interface to a camera: the variables and functions that a device script
 * context registers, and what they do to the camera behind it. Most tests compile, check and run a
 * short script text against one context, then compare script variables with the camera's own
 * records. Where a script carries on after a refused call and hides its status, the test executes
 * the function object directly to see it. The video tests share a fixture that first puts outputs
 * or sources into the configuration and then names them by id. The last test runs functions while
 * another thread rebuilds the outputs.
 */
#include "script/DeviceScriptContextCameraScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "script/DeviceScript.h"
#include "script/DeviceScriptCameraVideoFunctions.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Can lose its configuration, as a camera whose allocation of it failed.
class ScriptCamera : public NLX_CameraQuillarbor {
  public:
    using NLX_Camera::DropDeviceProperties;
    using NLX_CameraQuillarbor::NLX_CameraQuillarbor;
};

// A camera whose pending-settings walk is kept busy: what a script writes
// stays in the camera's records for the test to see.
class CameraScriptTest : public nlx_test::LogTest {
  protected:
    // Taking the setting semaphore without waiting must succeed, so the count has to be free at
    // this point; the fixture then holds it for the whole test. Initialize comes before any script
    // is compiled, since it fills the context with the camera's variables and functions. The error
    // handler is attached to the script so that a test can look at the kind of a build error.
    CameraScriptTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.ClearFeatures();
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        EXPECT_EQ(context.Initialize(camera), NLX_STATUS_OK);
        script.SetErrorHandler(&handler);
    }
    ~CameraScriptTest() override {
        // Gives back what the constructor took, and only while the count is still zero, so that a
        // semaphore already released is not raised a second time.
        if (camera.GetSettingSemaphore().GetCount() == 0)
            camera.GetSettingSemaphore().Release(1);
    }
    // Takes a script through its three stages and returns the first status that is not OK, so a
    // build error and a failure while executing both arrive here. Repeated calls in one test use
    // the same script and context objects.
    NLX_Status Run(const char* text) {
        NLX_Status status = nlx_test::CompileText(script, text);
        if (status == NLX_STATUS_OK)
            status = script.Check(context);
        // Reached only when the check passed: a script that fails to build has no effect on the
        // camera's axes or settings through this call.
        if (status == NLX_STATUS_OK)
            status = script.Execute(context);
        return status;
    }
    // The result of FindVariable is used without a null check, so the name has to be one the
    // context already knows, such as a variable set by a script that has run successfully.
    const NLX_DeviceScriptPrimaryExpression& Value(const wchar_t* name) {
        return context.FindVariable(name)->GetValue();
    }
    // Gives access to the live axis record, so a test can plant what the device would have
    // reported and afterwards read the command that a script left there.
    NLX_CameraAxis& Axis(int32_t axis) { return camera.GetCameraParameters()->GetAxis(axis); }

    // The order of these members matters, because they are destroyed from last to first: the
    // script goes before the handler it points to, and the context goes before the camera it
    // refers to.
    ScriptCamera camera;
    NLX_DeviceScriptContextCameraScript context;
    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScript script;
};

// Pins the names, their order and their types. A variable added in the middle of the table shifts
// the positions below it, and both the name list and the text positions in the loop have to
// follow.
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
    // Has to stop the test on a mismatch, because the loop runs over the context's variables and
    // uses the same index into the names.
    ASSERT_EQ(variables.size(), std::size(names));
    for (size_t i = 0; i < variables.size(); ++i) {
        EXPECT_EQ(variables[i]->GetName(), names[i]);
        // Position 25 is serialnumber, and 31 to 33 are ipaddress, ipnetmask and ipgateway. Their
        // neighbours ipconfigmode at 30 and ipmtu at 34 are integers, so the range must not be
        // widened.
        const bool text = i == 25 || (i >= 31 && i <= 33);
        EXPECT_EQ(variables[i]->GetType(), text ? NLX_SCRIPT_TYPE_STRING : NLX_SCRIPT_TYPE_INTEGER)
            << nlx_test::Narrow(names[i]);
        EXPECT_NE(variables[i]->GetCallback(), nullptr);
    }
    // A general function must be there beside the camera variables, which shows that Initialize
    // also registers the functions that do not depend on a camera.
    EXPECT_NE(context.FindFunction(L"padleft"), nullptr);
    EXPECT_EQ(context.GetCamera(), &camera);
}

TEST_F(CameraScriptTest, PositionsAndSpeedsBecomeAxisCommands) {
    // Gives the two axes different starting points: axis 0 has a reported position but no default
    // speed, and axis 1 has a default of 4000, so both ways of choosing the speed of a position
    // move are covered.
    Axis(0).position = 1500;
    Axis(0).defaultSpeed = 0;
    Axis(1).defaultSpeed = 4000;
    ASSERT_EQ(Run("pan = 9000 set p = pan tilt = -500 zoomspeed = -300 set s = zoomspeed"),
              NLX_STATUS_OK);
    // A read gives the last position the device reported, not the target.
    EXPECT_EQ(Value(L"p").integer, 1500);
    // Command 3 is a move to a position, with the target in commandValue and the speed in
    // commandSpeed. Command 4, seen below on axis 2, is a move at a speed.
    EXPECT_EQ(Axis(0).command.load(), 3);
    EXPECT_EQ(Axis(0).commandValue.load(), 9000);
    EXPECT_EQ(Axis(0).commandSpeed.load(), 65535);  // no default speed: full speed
    EXPECT_EQ(Axis(1).commandValue.load(), -500);
    EXPECT_EQ(Axis(1).commandSpeed.load(), 4000);
    EXPECT_EQ(Axis(2).command.load(), 4);
    // Reading a speed variable gives the commanded speed from the axis record. The comparison is
    // with that record and not with -300, so it does not depend on how a negative speed is stored.
    EXPECT_EQ(Value(L"s").integer, Axis(2).commandSpeed.load());
}

// Each axis row reads its own axis's field and writes its own command: a
// row copied from its neighbour and not changed shows here.
TEST_F(CameraScriptTest, EveryAxisRowReadsAndCommandsItsOwnAxis) {
    enum Field { kPosition, kSpeed };
    struct Row {
        const wchar_t* name;
        int32_t axis;
        Field field;
    };
    // The rows stand in the order of the first sixteen table entries, since each is matched by
    // index. Axis numbers are not consecutive: gain is 6, expcomp is 7 and contrast is 9, while 5
    // and 8 have no variable here.
    const Row rows[] = {
        {L"pan", 0, kPosition},        {L"tilt", 1, kPosition},     {L"zoom", 2, kPosition},
        {L"focus", 3, kPosition},      {L"iris", 4, kPosition},     {L"gain", 6, kPosition},
        {L"expcomp", 7, kPosition},    {L"contrast", 9, kPosition}, {L"panspeed", 0, kSpeed},
        {L"tiltspeed", 1, kSpeed},     {L"zoomspeed", 2, kSpeed},   {L"focusspeed", 3, kSpeed},
        {L"irisspeed", 4, kSpeed},     {L"gainspeed", 6, kSpeed},   {L"expcompspeed", 7, kSpeed},
        {L"contrastspeed", 9, kSpeed},
    };
    size_t count = 0;
    const NLX_DeviceScriptCameraVariable* table = NLX_DeviceScriptCameraVariables(count);
    ASSERT_EQ(count, 36u);
    for (size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        const std::string name = nlx_test::Narrow(row.name);
        EXPECT_STREQ(table[n].name, row.name);
        // Every field of every axis gets its own number, so a read from the wrong place cannot
        // pass by chance: tilt must give 1001 and gainspeed 2006. The values are planted again for
        // each row because the write of the row before has changed one axis.
        for (int32_t axis = 0; axis < 10; ++axis) {
            Axis(axis).position = 1000 + axis;
            Axis(axis).commandSpeed = 2000 + axis;
            Axis(axis).defaultSpeed = 3000 + axis;
            Axis(axis).command = 0;
        }
        NLX_DeviceScriptPrimaryExpression value;
        ASSERT_EQ(table[n].read(camera, value), NLX_STATUS_OK) << name;
        EXPECT_EQ(value.integer, (row.field == kPosition ? 1000 : 2000) + row.axis) << name;
        // The number 555 lies outside all the planted ranges, so finding it in a record proves
        // that it came from this write.
        value.integer = 555;
        table[n].write(camera, value);
        for (int32_t axis = 0; axis < 10; ++axis) {
            // The other nine axes must still have the command 0 planted above; any other number
            // means that the row reached a neighbour.
            if (axis != row.axis) {
                EXPECT_EQ(Axis(axis).command.load(), 0) << name << " moved axis " << axis;
                continue;
            }
            EXPECT_EQ(Axis(axis).command.load(), row.field == kPosition ? 3 : 4) << name;
            // The planting loop does not reset commandValue, so after the pan row axis 0 still
            // holds 555. The 0 expected for panspeed therefore shows that a speed write clears the
            // old target itself.
            EXPECT_EQ(Axis(axis).commandValue.load(), row.field == kPosition ? 555 : 0) << name;
            // A position move takes the axis's default speed, for example 3006 for gain, while a
            // speed move takes the written 555.
            EXPECT_EQ(Axis(axis).commandSpeed.load(), row.field == kPosition ? 3000 + axis : 555)
                << name;
        }
    }
}

TEST_F(CameraScriptTest, ZoomSpeedDefaultIsLimited) {
    // The limits are 1 and 65535. A written 0 becomes 1, which the script itself reads back, and
    // 70000 becomes 65535, read here from the camera. Neither write counts as a failure of the
    // script.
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
    // The read state stored with a setting comes back unchanged as the status of the whole run. A
    // failed read thus ends the script, unlike the refused write further down.
    camera.GetSetting(NLX_CS_BootMode).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    EXPECT_EQ(Run("set c = bootmode"), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(Run("set d = displayout"), NLX_STATUS_OPERATION_FAILED);
    // A refused write leaves the variable and the script goes on.
    EXPECT_EQ(Run("displayout = 1 set e = 5"), NLX_STATUS_OK);
    // The value 5 can be there only if the statement after the refused write was executed.
    EXPECT_EQ(Value(L"e").integer, 5);
}

TEST_F(CameraScriptTest, ConfigurationVariablesChangeTheHeldConfiguration) {
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    // Clears the mark first, so that the modified state checked after the run can come only from
    // the script's writes.
    properties.SetModified(false);
    ASSERT_EQ(Run("ipaddress = '10.1.2.3' ipmtu = 1400 configsetupstate = 2 serialbaud = 9600\n"
                  "set a = ipaddress set m = ipmtu set c = configsetupstate set b = serialbaud"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"a").text, L"10.1.2.3");
    EXPECT_EQ(Value(L"m").integer, 1400);
    EXPECT_EQ(Value(L"c").integer, 2);
    EXPECT_EQ(Value(L"b").integer, 9600);
    // Looks at the configuration object itself, because reading back through the script alone
    // would also pass if the value were kept somewhere else.
    EXPECT_EQ(properties.GetConfigSetup(), 2);
    EXPECT_TRUE(properties.IsModified(false));
    // A text that is no address changes nothing, and the script is told success.
    log.ExpectErrors();
    EXPECT_EQ(Run("ipaddress = 'not an address' set z = ipaddress"), NLX_STATUS_OK);
    // The address from the first run is still there, so a refused text neither clears nor partly
    // changes the held one. The OK status alone does not tell a script that its write was taken.
    EXPECT_EQ(Value(L"z").text, L"10.1.2.3");
}

TEST_F(CameraScriptTest, CameraVariablesCannotBeDeclaredAgain) {
    log.ExpectErrors();
    // The word set declares a name, and pan was declared when the context was initialized, so this
    // fails while building and nothing is executed. A plain assignment to pan, without set, is the
    // accepted form.
    EXPECT_EQ(Run("set pan = 1"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.GetErrors().back().GetKind(), NLX_SCRIPT_ERROR_VARIABLE_DECLARED);
}

TEST_F(CameraScriptTest, RegistersTheDeviceOperationsAsDeclared) {
    struct Row {
        const wchar_t* name;
        std::vector<std::pair<std::wstring, int32_t>> arguments;
    };
    // A short name for the integer type, to keep the argument lists below on one line each.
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
    ASSERT_EQ(count, std::size(rows));
    size_t videoCount = 0;
    NLX_DeviceScriptCameraVideoFunctions(videoCount);
    // The twelve functions listed here and the 46 video functions make 58. A new function in
    // either table changes this sum as well as the list of its own test.
    EXPECT_EQ(count + videoCount, 58u);
    for (size_t n = 0; n < std::size(rows); ++n) {
        EXPECT_STREQ(table[n].name, rows[n].name);
        // The table gives the order and the name, but the arguments are checked on the function
        // found in the context. A row that is in the table but was not registered correctly is
        // caught as well.
        const NLX_DeviceScriptFunction* function = context.FindFunction(rows[n].name);
        ASSERT_NE(function, nullptr) << rows[n].name;
        EXPECT_EQ(function->GetResultType(), NLX_SCRIPT_TYPE_NONE) << rows[n].name;
        // Stops the test on a wrong count, since the loop below asks the function for each
        // argument in the expected list.
        ASSERT_EQ(function->GetArgumentCount(), rows[n].arguments.size()) << rows[n].name;
        for (size_t a = 0; a < rows[n].arguments.size(); ++a) {
            EXPECT_EQ(function->GetArgument(a).GetName(), rows[n].arguments[a].first);
            EXPECT_EQ(function->GetArgument(a).GetType(), rows[n].arguments[a].second);
        }
    }
}

TEST_F(CameraScriptTest, WaitYieldsAndLogWritesItsTextUnchanged) {
    // The percent signs show that the text is not used as a format string: 5%d must reach the log
    // as it stands. A run that stops at a wait still returns OK, so the test has to ask the
    // context whether a wait was requested.
    ASSERT_EQ(Run("log('100% at 5%d') wait(1000) log('after')"), NLX_STATUS_OK);
    EXPECT_TRUE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 1000u);
    EXPECT_TRUE(log.Contains(L"100% at 5%d"));
    EXPECT_FALSE(log.Contains(L"after"));  // the slice ended at the wait
    // A negative time only yields.
    context.ClearWait();
    // The request of the first run has been cleared before this, otherwise the check that a wait
    // is requested would pass without the new call doing anything.
    ASSERT_EQ(Run("wait(-5)"), NLX_STATUS_OK);
    EXPECT_TRUE(context.IsWaitRequested());
    // The time is unsigned, so -5 has to be turned into 0; a plain conversion would give a wait of
    // more than four billion milliseconds.
    EXPECT_EQ(context.GetWaitMilliseconds(), 0u);
}

TEST_F(CameraScriptTest, PresetNamesAreMarkedForWritingWithinTheDevicesPresets) {
    log.ExpectErrors();
    // Index 2 is accepted and 64 is already too large. The last statement is there to show that
    // the script continues after the refusal.
    ASSERT_EQ(Run("setpresetname(2, 'gate') setpresetname(64, 'nowhere') set x = 1"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"x").integer, 1);  // a refused call does not stop the script
    EXPECT_EQ(camera.GetPresetName(2u), L"gate");
    // Run gives OK even when a call is refused, so the function is executed directly to see the
    // status that the script swallowed.
    NLX_DeviceScriptFunction* function = context.FindFunction(L"setpresetname");
    std::vector<NLX_DeviceScriptPrimaryExpression> arguments(2);
    arguments[0].type = NLX_SCRIPT_TYPE_INTEGER;
    arguments[0].integer = 64;
    arguments[1].type = NLX_SCRIPT_TYPE_STRING;
    NLX_DeviceScriptPrimaryExpression result;
    EXPECT_EQ(function->Execute(context, arguments, result), NLX_STATUS_INVALID_PARAMETER);
    // A negative index is refused just like one that is too large; it is neither limited to 0 nor
    // used as an offset.
    arguments[0].integer = -1;
    EXPECT_EQ(function->Execute(context, arguments, result), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraScriptTest, ConfigurationCallsFailWithoutAConfigurationAndTheScriptGoesOn) {
    log.ExpectErrors();
    NLX_DeviceScriptFunction* function = context.FindFunction(L"testapplyipsettings");
    ASSERT_NE(function, nullptr);
    NLX_DeviceScriptPrimaryExpression result;
    // With its configuration the settings go to the camera, which has no link here.
    EXPECT_EQ(function->Execute(context, {}, result), NLX_STATUS_NOT_IMPLEMENTED);
    // The call with a configuration has to come before this, because the test does not put the
    // configuration back. The same function now fails earlier and with a different status.
    camera.DropDeviceProperties();
    EXPECT_EQ(function->Execute(context, {}, result), NLX_STATUS_OPERATION_FAILED);
    // The same loss has two effects: reading a configuration variable ends the script with the
    // failure, whereas the two function calls in the next script are passed over and x is still
    // set.
    EXPECT_EQ(Run("set a = ipaddress"), NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(Run("testapplyipsettings() testapplyconfigsetupstate(1) set x = 1"), NLX_STATUS_OK);
    EXPECT_EQ(Value(L"x").integer, 1);
}

// ---- the video-configuration functions

TEST_F(CameraScriptTest, RegistersTheVideoFunctionsAfterTheDeviceOperations) {
    // name(arguments) result, with i for integer, s for string, - for none
    const char* const rows[] = {
        "getvideoprofilecount() i",
        "getvideosourcecount() i",
        "getvideoencodercount() i",
        "getvideodisplaycount() i",
        "getvideoprofileid(profileindex i) s",
        "getvideosourceid(sourceindex i) s",
        "getvideoencoderid(encoderindex i) s",
        "getvideodisplayid(displayindex i) s",
        "getptzid(ptzindex i) s",
        "deleteallvideoprofiles() -",
        "deleteallvideosources() -",
        "deleteallvideoencoders() -",
        "deleteallvideodisplays() -",
        "deleteallvideooutputs() -",
        "createvideoprofile(profileindex i, profilename s) s",
        "createvideosource(sourcetype i, sourceindex i, sourcename s) s",
        "createvideooutput(outputtype i, outputindex i, outputname s) s",
        "setvideoprofilesourceid(profileid s, sourceid s) -",
        "setvideoprofileencoderid(profileid s, encoderid s) -",
        "setvideoprofileptzid(profileid s, ptzid s) -",
        "setvideosourcenetworktype(netsourceid s, netsourcetype i) -",
        "setvideosourcenetworkcodec(netsourceid s, codec i) -",
        "setvideosourcenetworkcodecautodetect(netsourceid s, autodetectcodec i) -",
        "setvideosourcenetworkrtpaddress(netsourceid s, rtpaddress s) -",
        "setvideosourcenetworkrtpclockrate(netsourceid s, rtpclockrate i) -",
        "setvideosourcenetworkrtppayloadtype(netsourceid s, rtppayloadtype i) -",
        "setvideosourcenetworkrtspurl(netsourceid s, rtspurl s) -",
        "setvideosourcenetworkusername(netsourceid s, username s) -",
        "setvideosourcenetworkpassword(netsourceid s, password s) -",
        "setvideosourcenetworkstreamovertcp(netsourceid s, streamovertcp i) -",
        "setvideosourcequadgridsize(quadsourceid s, columns i, rows i) -",
        "setvideosourcequadsourceid(quadsourceid s, column i, row i, sourceid s) -",
        "setvideosourcequadresolution(quadsourceid s, resolution i) -",
        "setvideosourcequadaspectratio(quadsourceid s, aspectratio i) -",
        "setvideosourcequadsourceaspectratiomode(quadsourceid s, sourceaspectratiomode i) -",
        "setvideodisplaysourceid(outputid s, sourceid s) -",
        "setvideooutputresolution(outputid s, resolution i) -",
        "setvideooutputframerate(outputid s, framerate s) -",
        "setvideooutputcodec(outputid s, codec i) -",
        "setvideooutputbitrate(outputid s, bitrate i) -",
        "setvideooutputbitratemode(outputid s, bitratemode i) -",
        "setvideooutputidrrate(outputid s, idrrate i) -",
        "setvideooutputquality(outputid s, quality i) -",
        "setvideooutputslicemode(outputid s, slicemode i) -",
        "setvideooutputtransmitmode(outputid s, transmitmode i) -",
        "setvideooutputdestination(outputid s, destination s) -",
    };
    // Any type other than integer and string is shown as a dash, so a result of a further type
    // would look the same as none.
    auto code = [](int32_t type) {
        return type == NLX_SCRIPT_TYPE_INTEGER ? "i" : type == NLX_SCRIPT_TYPE_STRING ? "s" : "-";
    };
    size_t count = 0;
    const NLX_DeviceScriptCameraFunction* table = NLX_DeviceScriptCameraVideoFunctions(count);
    ASSERT_EQ(count, std::size(rows));
    for (size_t n = 0; n < count; ++n) {
        // Looks the function up by the name in the table, so the text compared below describes
        // what was registered in the context, in the order of the table.
        const NLX_DeviceScriptFunction* registered = context.FindFunction(table[n].name);
        ASSERT_NE(registered, nullptr) << rows[n];
        const NLX_DeviceScriptFunction& function = *registered;
        // Rebuilds the signature in the notation of the rows. A function with three arguments
        // gives createvideosource(sourcetype i, sourceindex i, sourcename s) s, and one without
        // arguments gives deleteallvideosources() followed by a dash.
        std::string text = nlx_test::Narrow(function.GetName()) + "(";
        for (size_t a = 0; a < function.GetArgumentCount(); ++a)
            text += (a ? ", " : "") + nlx_test::Narrow(function.GetArgument(a).GetName()) + " " +
                    code(function.GetArgument(a).GetType());
        text += std::string(") ") + code(function.GetResultType());
        EXPECT_EQ(text, rows[n]);
    }
}

// A video configuration built by the test; calls name its objects by id.
class CameraScriptVideoTest : public CameraScriptTest {
  protected:
    // Asks the camera each time and keeps no reference between calls. It needs the configuration
    // to be present, as the pointer is not checked.
    NLX_DevicePropertiesVideo& Video() { return *camera.GetVideoProperties(); }
    // Appends an output by using the present count as its index. Type 0 makes a stream, which the
    // scripts call an encoder, and type 1 makes a display. A failed creation is recorded but does
    // not stop the test, so callers that use the pointer check it for null. The pointer must not
    // be used after the outputs have been deleted.
    NLX_DevicePropertiesVideoOutput* AddOutput(int32_t type) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        const uint32_t index = static_cast<uint32_t>(Video().GetOutputCount());
        EXPECT_EQ(camera.GetPropertySetters().CreateVideoOutput(type, index, output),
                  NLX_STATUS_OK);
        return output;
    }
    // Appends a source in the same way and casts it without a check, so T has to be the class that
    // belongs to the given type, or a base of it.
    template <class T>
    T* AddSource(int32_t type) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        const uint32_t index = static_cast<uint32_t>(Video().GetSourceCount());
        EXPECT_EQ(camera.GetPropertySetters().SetVideoSource(type, index, source), NLX_STATUS_OK);
        return static_cast<T*>(source);
    }
    // name('id', arguments)
    NLX_Status Call(const char* name, const std::wstring& id, const std::string& arguments) {
        // The id is put in quotes here, but the arguments are inserted as script source, so a text
        // argument must bring its own quotes. With the argument 50 the script ends in a quoted id,
        // a comma and the number 50.
        const std::string text =
            std::string(name) + "('" + nlx_test::Narrow(id) + "', " + arguments + ")";
        return Run(text.c_str());
    }
};

TEST_F(CameraScriptVideoTest, CountsAndIdsFollowTheListsByKind) {
    log.ExpectErrors();  // the refused creations
    // Streams and displays share one list, but the script counts and indexes them by kind. The
    // list becomes main stream, d1, d2, so display 0 is list entry 1, and display 2 does not exist
    // although list entry 2 does.
    ASSERT_EQ(Run("deleteallvideooutputs()\n"
                  "set s = createvideooutput(0, 0, 'main stream')\n"
                  "set d1 = createvideooutput(1, 1, '')\n"
                  "set d2 = createvideooutput(1, 2, '')\n"
                  "set e = getvideoencodercount() set n = getvideodisplaycount()\n"
                  "set first = getvideodisplayid(0) set past = getvideodisplayid(2)\n"
                  "set neg = getvideoencoderid(-1) set enc = getvideoencoderid(0)\n"
                  "set above = createvideooutput(0, 9, 'x') set bad = createvideooutput(7, 0, '')\n"
                  "set noptz = getptzid(0)"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"e").integer, 1);
    EXPECT_EQ(Value(L"n").integer, 2);
    // The two refused creations, one with an index beyond the end and one with an unknown type,
    // have added nothing.
    EXPECT_EQ(Video().GetOutputCount(), 3u);
    EXPECT_FALSE(Value(L"d1").text.empty());
    EXPECT_NE(Value(L"d1").text, Value(L"d2").text);
    EXPECT_EQ(Value(L"first").text, Value(L"d1").text);  // the second output
    EXPECT_EQ(Value(L"enc").text, Value(L"s").text);
    // An index past the end, a negative index, a refused creation and a missing PTZ configuration
    // all give an empty text, and the script runs on. Testing for an empty id is how a script can
    // notice the failure.
    EXPECT_EQ(Value(L"past").text, L"");
    EXPECT_EQ(Value(L"neg").text, L"");
    EXPECT_EQ(Value(L"above").text, L"");
    EXPECT_EQ(Value(L"bad").text, L"");
    EXPECT_EQ(Value(L"noptz").text, L"");
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    ASSERT_EQ(Video().GetOutput(0, output), NLX_STATUS_OK);
    EXPECT_EQ(output->GetName(), L"main stream");
    // Now that a configuration exists, the call that gave an empty text above must return its id.
    NLX_DevicePropertiesPtzConfig* ptz = nullptr;
    ASSERT_EQ(camera.CreatePtzConfiguration(ptz, 0), NLX_STATUS_OK);
    ASSERT_EQ(Run("set ptz = getptzid(0)"), NLX_STATUS_OK);
    EXPECT_EQ(Value(L"ptz").text, ptz->GetId());
}

TEST_F(CameraScriptVideoTest, ProfilesAreCreatedUpToTheCountAndLinkedByText) {
    log.ExpectErrors();
    // A new profile may go at most directly behind the last one. With one profile present, index 2
    // is refused and index 1 is accepted, which leaves a count of 2.
    ASSERT_EQ(Run("deleteallvideoprofiles()\n"
                  "set a = createvideoprofile(0, 'main')\n"
                  "set above = createvideoprofile(2, 'never')\n"
                  "set b = createvideoprofile(1, '')\n"
                  "set count = getvideoprofilecount() set second = getvideoprofileid(1)\n"
                  "setvideoprofilesourceid(a, 'no such source')\n"
                  "setvideoprofileencoderid(a, 'enc') setvideoprofileptzid(a, 'ptz')\n"
                  "setvideoprofilesourceid('no such profile', 'x')"),
              NLX_STATUS_OK);
    EXPECT_FALSE(Value(L"a").text.empty());
    EXPECT_EQ(Value(L"above").text, L"");
    EXPECT_EQ(Value(L"count").integer, 2);
    EXPECT_EQ(Value(L"second").text, Value(L"b").text);
    NLX_DevicePropertiesVideoProfile* profile = Video().GetProfile(0);
    EXPECT_EQ(profile->GetName(), L"main");
    // Links are stored as plain text without looking for the object they name, so a script may
    // link a source before creating it. Only the profile id has to match, and an unknown one does
    // not stop the script.
    EXPECT_EQ(profile->GetSourceId(), L"no such source");
    EXPECT_EQ(profile->GetEncoderId(), L"enc");
    EXPECT_EQ(profile->GetPtzId(), L"ptz");
    EXPECT_NE(Video().GetProfile(1)->GetName(), L"main");  // an empty name keeps the default
}

TEST_F(CameraScriptVideoTest, QuadCellsAndGridFollowTheGridRules) {
    auto* quad = AddSource<NLX_DevicePropertiesVideoSourceQuad>(NLX_VIDEO_SOURCE_QUAD);
    ASSERT_NE(quad, nullptr);
    // In a grid of two columns the cell number is row times 2 plus column. Column 5 is limited to
    // 1, so row 1 gives cell 3. Column -1 also ends at the last column, not the first, so row 0
    // gives cell 1.
    ASSERT_EQ(Call("setvideosourcequadgridsize", quad->GetId(), "2, 2"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideosourcequadsourceid", quad->GetId(), "5, 1, 'a'"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideosourcequadsourceid", quad->GetId(), "-1, 0, 'b'"), NLX_STATUS_OK);
    std::wstring cell;
    quad->GetCellSourceId(cell, 3);
    EXPECT_EQ(cell, L"a");
    quad->GetCellSourceId(cell, 1);
    EXPECT_EQ(cell, L"b");
    // Columns first: 8 columns leave 2 rows, then 4 rows leave 4 columns.
    ASSERT_EQ(Call("setvideosourcequadgridsize", quad->GetId(), "8, 4"), NLX_STATUS_OK);
    // The script asked for 8 columns but ends with 4, because the rows are applied last and take
    // precedence. Swapping the two steps would give a different grid for the same call.
    EXPECT_EQ(quad->GetGrid().columns, 4u);
    EXPECT_EQ(quad->GetGrid().rows, 4u);
}

TEST_F(CameraScriptVideoTest, SourceSettersLeaveSourcesOfAnotherKindAlone) {
    auto* quad = AddSource<NLX_DevicePropertiesVideoSourceQuad>(NLX_VIDEO_SOURCE_QUAD);
    auto* network = AddSource<NLX_DevicePropertiesVideoSourceNetwork>(NLX_VIDEO_SOURCE_NETWORK);
    ASSERT_TRUE(quad && network);
    // Creating the source may have marked it as modified, so the mark is cleared to make it show
    // the effect of the next two calls alone.
    quad->SetModified(false);
    ASSERT_EQ(Call("setvideosourcenetworkcodec", quad->GetId(), "5"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideosourcenetworkrtspurl", quad->GetId(), "'rtsp://x'"), NLX_STATUS_OK);
    EXPECT_FALSE(quad->IsModified(false));
    ASSERT_EQ(Call("setvideosourcenetworkcodec", network->GetId(), "5"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideosourcenetworkrtpclockrate", network->GetId(), "8000"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideosourcenetworkstreamovertcp", network->GetId(), "7"), NLX_STATUS_OK);
    EXPECT_EQ(network->GetCodec(), 5);
    EXPECT_EQ(network->GetRtpClockRate(), 8000u);
    // The script passed 7, so the flag is not limited to the number 1.
    EXPECT_TRUE(network->IsStreamOverTcp());
    // The network setters above have just changed this source, so the mark must be cleared again
    // before trying a quad setter on it.
    network->SetModified(false);
    ASSERT_EQ(Call("setvideosourcequadaspectratio", network->GetId(), "1"), NLX_STATUS_OK);
    EXPECT_FALSE(network->IsModified(false));
}

TEST_F(CameraScriptVideoTest, StreamValuesAreLimitedBeforeTheyAreSet) {
    // The cast relies on type 0 creating a streaming output.
    auto* stream = static_cast<NLX_DevicePropertiesVideoStreaming*>(AddOutput(0));
    ASSERT_NE(stream, nullptr);
    struct Case {
        const char* name;
        const char* argument;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        int32_t (*read)(const NLX_DevicePropertiesVideoStreaming&);
        int32_t expected;  // INT32_MIN: the minimum bit rate, INT32_MAX: the maximum
    };
    using S = const NLX_DevicePropertiesVideoStreaming&;
    const Case cases[] = {
        {"setvideooutputidrrate", "0", [](S s) { return s.GetIdrInterval(); }, 1},
        {"setvideooutputidrrate", "1000", [](S s) { return s.GetIdrInterval(); }, 450},
        {"setvideooutputquality", "-5", [](S s) { return s.GetQuality(); }, 0},
        {"setvideooutputquality", "101", [](S s) { return s.GetQuality(); }, 100},
        {"setvideooutputbitrate", "-5", [](S s) { return s.GetBitRate(); }, INT32_MIN},
        {"setvideooutputbitrate", "2147483647", [](S s) { return s.GetBitRate(); }, INT32_MAX},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Call(c.name, stream->GetId(), c.argument), NLX_STATUS_OK);
        // The two marker values are replaced only here, after the call, because the bit rate
        // limits are asked from the stream itself. The other rows carry their limits directly: 1
        // to 450 for the IDR rate and 0 to 100 for the quality.
        const int32_t expected = c.expected == INT32_MIN   ? stream->GetBitRateMinimum()
                                 : c.expected == INT32_MAX ? stream->GetBitRateMaximum()
                                                           : c.expected;
        EXPECT_EQ(c.read(*stream), expected) << c.name << " " << c.argument;
    }
}

TEST_F(CameraScriptVideoTest, FrameRateTextsAndDestinations) {
    auto* stream = static_cast<NLX_DevicePropertiesVideoStreaming*>(AddOutput(0));
    ASSERT_NE(stream, nullptr);
    log.ExpectErrors();
    // In order: a rate of no frames changes nothing, a bad text gives 1/1.
    const std::pair<const char*, const char*> rates[] = {
        {"'1/2'", "1/2"}, {"'0/5'", "1/2"}, {"'abc'", "1/1"}, {"'1/2'", "1/2"}, {"'3/2'", "1/1"}};
    // Each case starts from the rate left by the one before, so the order counts. The refused 0/5
    // shows the kept 1/2, and the second 1/2 is there so that the 1/1 after 3/2 is a visible
    // change and not a leftover from abc.
    for (const auto& [argument, expected] : rates) {
        ASSERT_EQ(Call("setvideooutputframerate", stream->GetId(), argument), NLX_STATUS_OK);
        std::wstring text;
        stream->GetFrameRate().ToString(text);
        EXPECT_EQ(nlx_test::Narrow(text), expected) << argument;
    }
    ASSERT_EQ(Call("setvideooutputdestination", stream->GetId(), "'239.1.2.3'"), NLX_STATUS_OK);
    EXPECT_EQ(stream->GetDestination().GetText(), L"239.1.2.3");
    // Unlike a bad frame rate text, which sets 1/1, a bad destination leaves the old value in
    // place.
    ASSERT_EQ(Call("setvideooutputdestination", stream->GetId(), "'not an address'"),
              NLX_STATUS_OK);
    EXPECT_EQ(stream->GetDestination().GetText(), L"239.1.2.3");
}

TEST_F(CameraScriptVideoTest, DisplaysTakeAResolutionOnlyOnTheirModels) {
    NLX_DevicePropertiesVideoOutput* stream = AddOutput(0);
    NLX_DevicePropertiesVideoOutput* display = AddOutput(1);
    ASSERT_TRUE(stream && display);
    const int32_t before = display->GetResolution();
    // Both outputs get the same number. The display ignores it on the present model while the
    // stream takes it, and the call reports OK in both cases. This has to come before the model is
    // changed.
    ASSERT_EQ(Call("setvideooutputresolution", display->GetId(), "7"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideooutputresolution", stream->GetId(), "7"), NLX_STATUS_OK);
    EXPECT_EQ(display->GetResolution(), before);
    EXPECT_EQ(stream->GetResolution(), 7);
    // Only the model changes between the two attempts, so it alone decides whether the display
    // accepts the resolution 7.
    camera.SetCameraModel(30, false);
    ASSERT_EQ(Call("setvideooutputresolution", display->GetId(), "7"), NLX_STATUS_OK);
    EXPECT_EQ(display->GetResolution(), 7);
    // Display-only and stream-only setters ignore the other kind.
    ASSERT_EQ(Call("setvideodisplaysourceid", stream->GetId(), "'cam'"), NLX_STATUS_OK);
    ASSERT_EQ(Call("setvideodisplaysourceid", display->GetId(), "'cam'"), NLX_STATUS_OK);
    EXPECT_EQ(static_cast<NLX_DevicePropertiesVideoDisplay*>(display)->GetSourceId(), L"cam");
    display->SetModified(false);
    ASSERT_EQ(Call("setvideooutputquality", display->GetId(), "50"), NLX_STATUS_OK);
    EXPECT_FALSE(display->IsModified(false));
}

TEST_F(CameraScriptVideoTest, DeletingEmptiesTheListsOfTheirKind) {
    AddOutput(0);
    AddOutput(1);
    AddOutput(0);
    // The streams stand at both ends of the shared list with the display between them, so the
    // deletion has to pick out entries by kind and leave the middle one.
    ASSERT_EQ(Run("deleteallvideoencoders() set n = getvideodisplaycount()\n"
                  "set e = getvideoencodercount()"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"n").integer, 1);
    EXPECT_EQ(Value(L"e").integer, 0);
    AddSource<NLX_DevicePropertiesVideoSource>(NLX_VIDEO_SOURCE_CAMERA);
    // Removes the remaining kinds, so that each delete function used here is checked against the
    // count of its own kind.
    ASSERT_EQ(Run("deleteallvideosources() deleteallvideodisplays()\n"
                  "set sources = getvideosourcecount() set outputs = getvideodisplaycount()"),
              NLX_STATUS_OK);
    EXPECT_EQ(Value(L"sources").integer, 0);
    EXPECT_EQ(Value(L"outputs").integer, 0);
}

// A list read rebuilds the outputs on a link thread, under the camera's lock
// and the configuration, while a script finds them and sets them: what a
// function found stays valid until it is done with it.
TEST_F(CameraScriptVideoTest, OutputsRebuiltMeanwhileAreNeverUsedAfterTheyGo) {
    NLX_DevicePropertiesVideoOutput* first = AddOutput(0);
    AddOutput(1);
    ASSERT_NE(first, nullptr);
    // The id is copied because the output behind the pointer disappears with the first rebuild;
    // from then on the outputs are reached only by this text.
    const std::wstring id = first->GetId();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            NLX_LockObject hold(camera.GetLock());
            // Held in an optional so that it can be released by hand before the end of the block.
            // The camera's lock is taken first and the configuration second, and they are given up
            // in the reverse order.
            std::optional<NLX_ConfigurationHold> configuration(std::in_place,
                                                               camera.GetDeviceProperties());
            camera.GetPropertySetters().DeleteAllVideoOutputs();
            for (int32_t type : {0, 1}) {
                NLX_DevicePropertiesVideoOutput* output = nullptr;
                camera.GetPropertySetters().CreateVideoOutput(
                    type, static_cast<uint32_t>(Video().GetOutputCount()), output);
                // Without the old id on the new stream, the calls in the main loop would find
                // nothing after the first rebuild and would no longer test the use of an output
                // that is being replaced.
                if (output != nullptr && type == 0)
                    output->SetId(id);  // the device names it again
            }
            configuration.reset();
            hold.Leave();
            std::this_thread::yield();
        }
    });
    // Looked up once, since the functions belong to the context and are not touched by the
    // rebuilding; only the outputs they search for change.
    NLX_DeviceScriptFunction* resolution = context.FindFunction(L"setvideooutputresolution");
    NLX_DeviceScriptFunction* quality = context.FindFunction(L"setvideooutputquality");
    ASSERT_TRUE(resolution && quality);
    std::vector<NLX_DeviceScriptPrimaryExpression> arguments(2);
    arguments[0].text = id;
    // The same 7 serves both functions, as a resolution and as a quality.
    arguments[1].integer = 7;
    NLX_DeviceScriptPrimaryExpression result;
    NLX_DeviceScriptVariable* display = context.FindVariable(L"displayout");
    ASSERT_NE(display, nullptr);
    // Many rounds make it likely that a rebuild falls between finding an output and setting it.
    // The setters must give OK every time, whereas the status of the displayout read is not
    // checked: the point there is that the read runs while displays come and go.
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(resolution->Execute(context, arguments, result), NLX_STATUS_OK);
        EXPECT_EQ(quality->Execute(context, arguments, result), NLX_STATUS_OK);
        NLX_DeviceScriptPrimaryExpression shown;
        display->GetCallback()->OnGet(*display, shown);
    }
    // Has to be set before the join, because the reader leaves its loop only when it sees this
    // flag.
    done.store(true);
    reader.join();
}

}  // namespace
