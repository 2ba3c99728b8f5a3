#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "support/LogCapture.h"

namespace {

using StateList = std::vector<std::unique_ptr<NLX_DiagnosticState>>;

class CameraDiagnosticsTest : public nlx_test::LogTest {
  protected:
    CameraDiagnosticsTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {}
    NLX_CameraQuillarbor camera;
};

TEST_F(CameraDiagnosticsTest, CopiesAreWholeAndIndependentAndUnreportedIndexesStayNull) {
    NLX_DiagnosticState* state = nullptr;
    ASSERT_EQ(camera.GetDiagnosticState(state, 2), 0);
    ASSERT_NE(state, nullptr);
    state->name = L"Tilt motor";
    state->number = 7;
    state->value = 3;
    state->enabled = false;
    state->logType = NLX_LOG_ERROR;
    state->result = NLX_STATUS_TIME_OUT;
    state->text = L"stalled";
    state->subNumber = 4;
    NLX_DiagnosticState* again = nullptr;
    ASSERT_EQ(camera.GetDiagnosticState(again, 2), 0);
    EXPECT_EQ(again, state) << "an index keeps its entry";

    StateList list;
    list.push_back(nullptr);  // what the caller held stays ahead of the copies
    ASSERT_EQ(camera.CopyDiagnosticsList(list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[2], nullptr);
    ASSERT_NE(list[3], nullptr);
    const NLX_DiagnosticState& copy = *list[3];
    EXPECT_NE(&copy, state);
    EXPECT_EQ(copy.name, L"Tilt motor");
    EXPECT_EQ(copy.number, 7);
    EXPECT_EQ(copy.value, 3);
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.logType, NLX_LOG_ERROR);
    EXPECT_EQ(copy.result, NLX_STATUS_TIME_OUT);
    EXPECT_EQ(copy.text, L"stalled");
    EXPECT_EQ(copy.subNumber, 4);

    ASSERT_EQ(camera.ClearDiagnosticsList(), 0);
    StateList none;
    ASSERT_EQ(camera.CopyDiagnosticsList(none), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(list[3]->text, L"stalled") << "copies outlive the camera's entries";
}

TEST_F(CameraDiagnosticsTest, IndexesOutside0To100AreRefused) {
    log.ExpectErrors();
    NLX_DiagnosticState* state = nullptr;
    ASSERT_EQ(camera.GetDiagnosticState(state, 100), 0);
    EXPECT_NE(state, nullptr);
    for (int32_t index : {101, -1}) {
        EXPECT_EQ(camera.GetDiagnosticState(state, index), NLX_STATUS_INVALID_PARAMETER) << index;
        EXPECT_EQ(state, nullptr);
    }
    StateList list;
    ASSERT_EQ(camera.CopyDiagnosticsList(list), 0);
    EXPECT_EQ(list.size(), 101u);
}

}  // namespace
