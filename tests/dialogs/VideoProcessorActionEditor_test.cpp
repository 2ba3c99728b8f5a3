#include <QHelpEvent>
#include <QToolTip>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorDisplayDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorEncoderDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "support/gui/RunModal.h"
#include "xml/XmlWriter.h"

namespace {

using Action = NLX_EditVideoProcessorParamsDialog;

class ActionEditorTest : public nlx_test::EditorTest {
  protected:
    void OpenAction(int32_t model) {
        camera = Camera(model);
        editor.SetParams(camera.get(), params);
        Open(editor);
    }
    NLX_VideoProcessorChangeSetParams Accept() {
        EXPECT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        NLX_VideoProcessorChangeSetParams out;
        editor.GetParams(out);
        return out;
    }
    std::string VideoConfiguration() {
        NLX_XmlWriter writer;
        std::string out;
        writer.Open(&out, NLX_XML_FORM_BARE, L"");
        EXPECT_EQ(camera->GetDeviceProperties()->GetVideo()->Write(writer), 0);
        writer.Close();
        return out;
    }

    std::unique_ptr<NLX_Camera> camera;
    NLX_VideoProcessorChangeSetParams params;
    Action editor;
};

TEST_F(ActionEditorTest, PartBoxesFollowTheMaskAndTheModel) {
    const struct {
        int32_t model;
        uint32_t parts;
        bool sourceBox, encoderBox, displayBox;  // ticked
        bool sourceAllowed, displayAllowed;
        uint32_t stored;
    } cases[] = {
        {25, 0x10, false, true, false, true, true, 0x15},
        {25, 0x14, false, true, false, true, true, 0x15},
        {25, 0x0A, true, false, true, true, true, 0x0A},
        {31, 0x08, false, false, false, false, false, 0x00},
        {28, 0x0D, false, true, false, false, false, 0x15},
        {9, 0x0A, false, false, true, false, true, 0x08},
        {33, 0x02, true, false, false, true, true, 0x02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " 0x" << std::hex << c.parts);
        params.partFlags = c.parts;
        Action action;
        auto device = Camera(c.model);
        action.SetParams(device.get(), params);
        Open(action);
        EXPECT_EQ(Ticked(action, Action::kSetSource), c.sourceBox);
        EXPECT_EQ(Ticked(action, Action::kSetEncoder), c.encoderBox);
        EXPECT_EQ(Ticked(action, Action::kSetDisplay), c.displayBox);
        EXPECT_EQ(action.IsControlEnabled(Action::kSetSource), c.sourceAllowed);
        EXPECT_TRUE(action.IsControlEnabled(Action::kSetEncoder));
        EXPECT_EQ(action.IsControlEnabled(Action::kSetDisplay), c.displayAllowed);
        for (int id :
             {Action::kSourceLabel, Action::kSource, Action::kEditSource, Action::kSourceSummary})
            EXPECT_EQ(action.IsControlEnabled(id), c.sourceBox) << id;
        for (int id : {Action::kEncoderLabel, Action::kEncoder, Action::kEditEncoder,
                       Action::kEncoderSummary})
            EXPECT_EQ(action.IsControlEnabled(id), c.encoderBox) << id;
        for (int id : {Action::kDisplayLabel, Action::kDisplay, Action::kEditDisplay,
                       Action::kDisplaySummary})
            EXPECT_EQ(action.IsControlEnabled(id), c.displayBox) << id;
        ASSERT_TRUE(nlx_test::ClickControl(action, NLX_IDOK));
        NLX_VideoProcessorChangeSetParams out;
        action.GetParams(out);
        EXPECT_EQ(out.partFlags, c.stored);
    }
}

TEST_F(ActionEditorTest, ABoxClickSetsItsPartsAndItsGroup) {
    params.partFlags = NLX_VPP_PART_DISPLAY;
    OpenAction(25);
    ASSERT_TRUE(nlx_test::ClickControl(editor, Action::kSetEncoder));
    EXPECT_TRUE(editor.IsControlEnabled(Action::kEditEncoder));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Action::kSetDisplay));
    EXPECT_FALSE(editor.IsControlEnabled(Action::kDisplay));
    EXPECT_EQ(Accept().partFlags, 0x15u);
}

TEST_F(ActionEditorTest, TheStreamFollowsItsEncoderUnlessAimedElsewhere) {
    for (const wchar_t* stream : {L"S1", L"S9"}) {
        SCOPED_TRACE(QString::fromWCharArray(stream).toStdString());
        params.partFlags = NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM;
        params.encoderTargetId = L"S1";
        params.streamTargetId = stream;
        Action action;
        auto device = Camera(28);
        action.SetParams(device.get(), params);
        Open(action);
        EXPECT_EQ(Selected(action, Action::kEncoder), L"Stream One");
        Choose(action, Action::kEncoder, L"Stream Two");
        NLX_VideoProcessorChangeSetParams out;
        action.GetParams(out);
        EXPECT_EQ(out.encoderTargetId, L"S2");
        EXPECT_EQ(out.streamTargetId, std::wstring(stream) == L"S1" ? L"S2" : L"S9");
    }
}

TEST_F(ActionEditorTest, TypedTargetsTheDeviceLacksStayAsTyped) {
    params.partFlags = NLX_VPP_PART_SOURCE | NLX_VPP_PART_DISPLAY;
    params.sourceTargetId = L"Old";
    params.displayTargetId = L"D1";
    OpenAction(25);
    EXPECT_EQ(nlx_test::ReadText(editor, Action::kSource), L"Old");
    EXPECT_EQ(List(editor, Action::kSource)->GetCount(), 3);
    EXPECT_EQ(List(editor, Action::kDisplay)->GetCount(), 1);
    EXPECT_EQ(List(editor, Action::kEncoder)->GetCount(), 2);
    EXPECT_EQ(Selected(editor, Action::kDisplay), L"Monitor");
    List(editor, Action::kDisplay)->clearEditText();
    ASSERT_TRUE(nlx_test::TypeInto(editor, Action::kDisplay, QStringLiteral("D7")));
    const NLX_VideoProcessorChangeSetParams out = Accept();
    EXPECT_EQ(out.sourceTargetId, L"Old");
    EXPECT_EQ(out.displayTargetId, L"D7");
}

TEST_F(ActionEditorTest, TypingADisplayUpdatesItsSummaryAtEachKey) {
    params.partFlags = NLX_VPP_PART_DISPLAY;
    params.display.fieldFlags = NLX_VPP_DISPLAY_FRAME_RATE;
    params.displayTargetId = L"D1";
    OpenAction(25);
    const std::wstring first = nlx_test::ReadText(editor, Action::kDisplaySummary);
    EXPECT_NE(first.find(L"Monitor"), std::wstring::npos)
        << QString::fromStdWString(first).toStdString();
    List(editor, Action::kDisplay)->clearEditText();
    std::vector<std::wstring> seen;
    for (QChar key : QStringLiteral("Dx")) {
        ASSERT_TRUE(nlx_test::TypeInto(editor, Action::kDisplay, QString(key)));
        seen.push_back(nlx_test::ReadText(editor, Action::kDisplaySummary));
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], first);
    EXPECT_NE(seen[1], seen[0]);
    EXPECT_NE(seen[1].find(L"Dx"), std::wstring::npos)
        << QString::fromStdWString(seen[1]).toStdString();
}

TEST_F(ActionEditorTest, ASummaryTipShowsItsWholeText) {
    params.partFlags = NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM | NLX_VPP_PART_PROFILE;
    params.encoderTargetId = params.streamTargetId = L"S1";
    params.profileTargetId = L"P1";
    params.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID;
    params.profile.videoSourceId = L"N1";
    params.encoder.fieldFlags = NLX_VPP_ENCODER_BIT_RATE | NLX_VPP_ENCODER_QUALITY;
    params.encoder.bitRate = 1234;
    params.stream.fieldFlags = NLX_VPP_STREAM_DESTINATION;
    params.stream.destination = L"239.1.2.3:5000";
    OpenAction(25);
    const std::wstring summary = nlx_test::ReadText(editor, Action::kEncoderSummary);
    // The profile, then the encoder, then the stream.
    const size_t profile = summary.find(L"[profile");
    const size_t encoder = summary.find(L"[encoder");
    const size_t stream = summary.find(L"[stream");
    ASSERT_NE(profile, std::wstring::npos) << QString::fromStdWString(summary).toStdString();
    EXPECT_LT(profile, encoder);
    EXPECT_LT(encoder, stream);
    EXPECT_NE(summary.find(L"Network Feed"), std::wstring::npos);

    QWidget* label = editor.GetControl(Action::kEncoderSummary);
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &ask);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("239.1.2.3:5000")));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("[profile")));
    editor.HideToolTip();
}

TEST_F(ActionEditorTest, TheEditorLeavesTheDeviceProfilesAsTheyWere) {
    params.partFlags = NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM | NLX_VPP_PART_PROFILE;
    params.encoderTargetId = params.streamTargetId = L"S1";
    params.profileTargetId = L"P1";
    params.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID;
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        Action action;
        auto device = Camera(28);
        camera = std::move(device);
        const std::string before = VideoConfiguration();
        action.SetParams(camera.get(), params);
        Open(action);
        // S2 has no profile yet; looking for one adds none.
        Choose(action, Action::kEncoder, L"Stream Two");
        Choose(action, Action::kEncoder, L"Stream One");
        Choose(action, Action::kEncoder, L"Stream Two");
        if (accept) {
            ASSERT_TRUE(nlx_test::ClickControl(action, NLX_IDOK));
            NLX_VideoProcessorChangeSetParams out;
            action.GetParams(out);
            EXPECT_EQ(out.encoderTargetId, L"S2");
        } else {
            ASSERT_TRUE(nlx_test::ClickControl(action, NLX_IDCANCEL));
        }
        EXPECT_EQ(VideoConfiguration(), before);
        EXPECT_EQ(camera->GetDeviceProperties()->GetVideo()->GetProfileCount(), 1u);
        EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true));
    }
}

TEST_F(ActionEditorTest, TheProfileOfAChosenStreamIsTaken) {
    params.partFlags = NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM | NLX_VPP_PART_PROFILE;
    params.encoderTargetId = params.streamTargetId = L"S2";
    params.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID;
    OpenAction(28);
    Choose(editor, Action::kEncoder, L"Stream One");
    EXPECT_EQ(Accept().profileTargetId, L"P1");
}

ui::Window& AsWindow(QWidget& dialog) {
    return static_cast<ui::Window&>(dialog);
}

// The part editors run on top of the action editor; what they accept comes
// back into its parts and summaries, what they cancel does not.
TEST_F(ActionEditorTest, TheSourceEncoderAndDisplayEditorsEditInTurn) {
    using Encoder = NLX_EditVideoProcessorEncoderDialog;
    using Display = NLX_EditVideoProcessorDisplayDialog;
    using Source = NLX_EditVideoProcessorSourceDialog;
    camera = Camera(25);
    params.partFlags = NLX_VPP_PART_ENCODER | NLX_VPP_PART_SOURCE | NLX_VPP_PART_DISPLAY;
    params.encoderTargetId = params.streamTargetId = L"S1";
    params.displayTargetId = L"D1";
    params.sourceTargetId = L"N1";
    Action modal;
    modal.SetParams(camera.get(), params);
    std::wstring summaryBefore;
    std::wstring summaryAfter;
    auto outer = [&](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        summaryBefore = nlx_test::ReadText(window, Action::kEncoderSummary);
        nlx_test::ClickControl(window, Action::kEditEncoder);
        summaryAfter = nlx_test::ReadText(window, Action::kEncoderSummary);
        nlx_test::ClickControl(window, Action::kEditDisplay);
        nlx_test::ClickControl(window, Action::kEditSource);
        nlx_test::ClickControl(window, NLX_IDOK);
    };
    auto encoder = [](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        nlx_test::ClickControl(window, Encoder::kSetSource);
        Choose(window, Encoder::kSource, L"Network Feed");
        nlx_test::ClickControl(window, Encoder::kSetQuality);
        window.SetControlText(Encoder::kQuality, L"42");
        nlx_test::ClickControl(window, NLX_IDOK);
    };
    auto display = [](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        nlx_test::ClickControl(window, Display::kSetSource);
        nlx_test::ClickControl(window, NLX_IDCANCEL);
    };
    auto source = [](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        nlx_test::ClickControl(window, Source::kSetRtspUrl);
        window.SetControlText(Source::kRtspUrl, L"rtsp://127.0.0.1/in");
        nlx_test::ClickControl(window, NLX_IDOK);
    };
    EXPECT_EQ(nlx_test::RunModal(modal, {outer, encoder, display, source}), NLX_IDOK);
    NLX_VideoProcessorChangeSetParams out;
    modal.GetParams(out);
    EXPECT_EQ(out.encoder.fieldFlags, NLX_VPP_ENCODER_QUALITY);
    EXPECT_EQ(out.encoder.quality, 42u);
    EXPECT_TRUE(out.profile.Has(NLX_VPP_PROFILE_SOURCE_ID));
    EXPECT_EQ(out.profile.videoSourceId, L"N1");
    // With the profile's source set, the encoder's profile is looked up.
    EXPECT_EQ(out.profileTargetId, L"P1");
    EXPECT_EQ(out.display.fieldFlags, 0u) << "the display editor was cancelled";
    EXPECT_EQ(out.source.fieldFlags, NLX_VPP_SOURCE_RTSP_URL);
    EXPECT_EQ(out.source.rtspUrl, L"rtsp://127.0.0.1/in");
    EXPECT_NE(summaryAfter, summaryBefore);
    EXPECT_NE(summaryAfter.find(L"[profile"), std::wstring::npos);
    EXPECT_EQ(camera->GetDeviceProperties()->GetVideo()->GetProfileCount(), 1u);
}

}  // namespace
