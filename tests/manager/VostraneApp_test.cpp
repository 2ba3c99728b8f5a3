// The manager's application object: its id, and the multi-device model with
// its controller from the first steps of start-up to the last of shut-down.

#include "manager/VostraneApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/UIThread.h"
#include "core/Version.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

TEST(VostraneApp, OwnsTheMultiDeviceModelAndItsControllerForTheRun) {
    nlx_test::TempFolder data;
    nlx_test::ScopedEnv home("XDG_DATA_HOME", data.Path());
    ASSERT_EQ(NLX_UIThread::Instance().Initialize(), NLX_STATUS_OK);
    {
        CVostraneApp app;
        wchar_t version[32] = {};
        NLX_Version().Format(version, std::size(version), NLX_FORMAT_VERSION_SHORT, false);
        EXPECT_EQ(app.GetApplicationId(), std::wstring(L"KVX.Quillarbor.Vostrane.") + version);
        EXPECT_EQ(CVostraneApp::Instance(), &app);
        EXPECT_EQ(app.GetModel(), nullptr);

        ASSERT_EQ(app.CreateModel(), NLX_STATUS_OK);
        ASSERT_NE(app.GetModel(), nullptr);
        EXPECT_EQ(app.GetModel()->GetMultiDevice(), 1);
        ASSERT_NE(app.GetModelController(), nullptr);
        EXPECT_EQ(app.GetModelController()->GetModel(), app.GetModel());
        EXPECT_EQ(app.CreateModel(), NLX_STATUS_INVALID_CALL);

        app.ReleaseModel();
        EXPECT_EQ(app.GetModel(), nullptr);
        EXPECT_EQ(app.GetModelController(), nullptr);
        app.ExitInstance();
    }
    EXPECT_EQ(CVostraneApp::Instance(), nullptr);
    NLX_UIThread::Instance().Shutdown();
}

}  // namespace
