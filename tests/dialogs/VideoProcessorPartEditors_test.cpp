/*
 * Drives the encoder, display and source editors of a video processor change set through their
 * controls and checks what they hand back. A test fills a parameter struct, gives it to SetParams
 * with a camera of some model, opens the editor, clicks or types, presses OK and reads the result
 * with GetParams. The same struct often serves as input and output, so a field the editor should
 * leave alone can be checked as well. PartEditorTest adds helpers to the shared editor fixture,
 * and GridEntriesTest builds on it with a source editor whose sixteen grid entries are clicked
 * cell by cell.
 */
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "EditorTest.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorDisplayDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorEncoderDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "quendrel/uiframework/ListCtrlEdit.h"

namespace {

using Encoder = NLX_EditVideoProcessorEncoderDialog;
using Display = NLX_EditVideoProcessorDisplayDialog;
using Source = NLX_EditVideoProcessorSourceDialog;

// Pairs the id of a "set this field" box with the ids of the value controls it governs. It holds
// plain control ids, so tables for all three editors have the same shape.
struct BoxAndValues {
    int box;
    std::vector<int> values;
};

// The helpers are static and keep no state, so GridEntriesTest and its tests can share them
// freely.
class PartEditorTest : public nlx_test::EditorTest {
  protected:
    // Each value control is enabled exactly when its box is ticked.
    static void ExpectEnabledByBoxes(ui::Window& editor, const std::vector<BoxAndValues>& rows) {
        // The box itself must be usable too. This suits model 25, but a row for the display
        // resolution box would fail on model 9, where that box is disabled.
        for (const BoxAndValues& row : rows) {
            EXPECT_TRUE(editor.IsControlEnabled(row.box)) << row.box;
            for (int value : row.values)
                EXPECT_EQ(editor.IsControlEnabled(value), Ticked(editor, row.box))
                    << "box " << row.box << " value " << value;
        }
    }
    // Replaces the text of an editable list as the user types it.
    static void TypeIntoList(ui::Window& editor, int id, const QString& text) {
        // Without the clear, the typed keys could join the text already shown instead of replacing
        // it.
        List(editor, id)->clearEditText();
        // A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
        ASSERT_TRUE(nlx_test::TypeInto(editor, id, text));
    }
};

TEST_F(PartEditorTest, EncoderChoicesFollowTheModel) {
    const struct {
        int32_t model;
        int codecs;
        int resolutions;
        // Text of item 0. The list is shorter where it starts at a smaller size: ten entries from
        // 4K, nine from 1080P, seven from NTSC D1.
        const wchar_t* firstResolution;
    } cases[] = {
        {25, 7, 10, L"3840 x 2160 (4K UHD)"},  {28, 7, 9, L"1920 x 1080 (1080P HD)"},
        {31, 7, 9, L"1920 x 1080 (1080P HD)"}, {9, 5, 9, L"1920 x 1080 (1080P HD)"},
        {12, 5, 7, L"720 x 480 (NTSC D1)"},    {2, 5, 7, L"720 x 480 (NTSC D1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto camera = Camera(c.model);
        NLX_VideoProcessorChangeSetParams params;
        params.encoder.codec = 2;
        params.encoder.codecProfile = 1;
        params.encoder.resolution = 0;
        Encoder editor;
        // Camera and params go in before the editor is opened; the lists read below depend on
        // both.
        editor.SetParams(camera.get(), params);
        Open(editor);
        EXPECT_EQ(List(editor, Encoder::kCodec)->GetCount(), c.codecs);
        EXPECT_EQ(Selected(editor, Encoder::kCodec), L"H.264 (Main Profile)");
        EXPECT_EQ(List(editor, Encoder::kResolution)->GetCount(), c.resolutions);
        EXPECT_EQ(List(editor, Encoder::kResolution)->GetItemText(0), c.firstResolution);
        // IndexOf gives -1 for a text that is not in the list, so >= 0 means "offered". That must
        // be true for the models with five codecs and false for those with seven.
        EXPECT_EQ(IndexOf(editor, Encoder::kCodec, L"MPEG-4 (Simple Profile)") >= 0, c.codecs == 5);
    }
}

// A stored pair outside the model's list gets a placeholder at index 0, so five codecs become six
// items. Choosing a real codec takes the placeholder out again, and OK then stores the pair that
// belongs to the choice.
TEST_F(PartEditorTest, AStoredCodecPairTheModelLacksShowsUnknownUntilAChoice) {
    auto camera = Camera(12);
    NLX_VideoProcessorChangeSetParams params;
    params.encoder.fieldFlags = NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE;
    params.encoder.codec = 4;  // H.265, which model 12 lacks
    params.encoder.codecProfile = 4;
    Encoder editor;
    editor.SetParams(camera.get(), params);
    Open(editor);
    NLX_ComboBoxEnum* codecs = List(editor, Encoder::kCodec);
    EXPECT_EQ(codecs->GetCount(), 6);
    EXPECT_EQ(codecs->GetItemText(0), L"Unknown");
    EXPECT_EQ(codecs->GetCurSel(), 0);

    Choose(editor, Encoder::kCodec, L"H.264 (Baseline Profile)");
    EXPECT_EQ(codecs->GetCount(), 5);
    EXPECT_EQ(IndexOf(editor, Encoder::kCodec, L"Unknown"), -1);
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(params);
    // One list item carries both numbers: the Baseline item gives codec 2 with profile 0, where
    // the Main item stands for codec 2 with profile 1.
    EXPECT_EQ(params.encoder.codec, 2);
    EXPECT_EQ(params.encoder.codecProfile, 0);
}

// A rate is stored as numerator and denominator but shown and typed as "n/d". Typed text replaces
// the old rate only when it is accepted: 12/30 is stored as 12 and 30, while "fast" and 40/30,
// whose numerator exceeds its denominator, leave 15/30 in place.
TEST_F(PartEditorTest, FrameRatesAreChosenOrTypedAndOnlyARateReplacesTheOldOne) {
    auto camera = Camera(28);
    const struct {
        int32_t numerator;
        int32_t denominator;
        const wchar_t* shown;  // selected item, or edit text when not listed
        // False means that nothing is selected and the rate stands in the edit field alone, as
        // with 7/30.
        bool listed;
        QString typed;  // empty: nothing typed
        int32_t storedNumerator;
        int32_t storedDenominator;
    } cases[] = {
        {15, 30, L"15/30", true, {}, 15, 30},
        {1, 1, L"1/1", true, {}, 1, 1},
        {15, 30, L"15/30", true, QStringLiteral("12/30"), 12, 30},
        {15, 30, L"15/30", true, QStringLiteral("fast"), 15, 30},
        {7, 30, L"7/30", false, {}, 7, 30},
        {15, 30, L"15/30", true, QStringLiteral("40/30"), 15, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numerator << "/" << c.denominator << " " << c.typed.toStdString());
        NLX_VideoProcessorChangeSetParams params;
        params.encoder.fieldFlags = NLX_VPP_ENCODER_FRAME_RATE;
        // Set has to return 0 here; if the case's own rate were refused, the checks that follow
        // would prove nothing.
        ASSERT_EQ(params.encoder.frameRate.Set(c.numerator, c.denominator), 0);
        Encoder editor;
        editor.SetParams(camera.get(), params);
        Open(editor);
        NLX_ComboBoxEnum* rates = List(editor, Encoder::kFrameRate);
        EXPECT_EQ(rates->GetCurSel() >= 0, c.listed);
        EXPECT_EQ(nlx_test::ReadText(editor, Encoder::kFrameRate), c.shown);
        // The cases without typed text check that opening and pressing OK do not alter a rate by
        // themselves: the unlisted 7/30 comes back as 7 and 30.
        if (!c.typed.isEmpty())
            TypeIntoList(editor, Encoder::kFrameRate, c.typed);
        ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        // params still holds the rate set above, so for refused text it makes no difference
        // whether the editor leaves the field alone or writes the old rate back.
        editor.GetParams(params);
        EXPECT_EQ(params.encoder.frameRate.GetNumerator(), c.storedNumerator);
        EXPECT_EQ(params.encoder.frameRate.GetDenominator(), c.storedDenominator);
    }
}

// The encoder editor's controls reach into three parts: the source list writes to profile,
// destination and container to stream, the rest used here to encoder. The test changes something
// in each and checks that neighbouring fields of the change set survive.
TEST_F(PartEditorTest, EncoderWritesBackOnlyItsOwnFields) {
    auto camera = Camera(25);
    NLX_VideoProcessorChangeSetParams params;
    params.partFlags = NLX_VPP_PART_ENCODER;
    // Only the codec bit goes in, without the profile bit; after OK both are expected.
    params.encoder.fieldFlags = NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_BIT_RATE;
    params.encoder.codec = 2;
    params.encoder.codecProfile = 2;
    params.encoder.bitRate = 1500;
    params.stream.fieldFlags = NLX_VPP_STREAM_DESTINATION;
    params.stream.destination = L"239.0.0.1:5000";
    params.profile.fieldFlags = NLX_VPP_PROFILE_ENCODER_ID;
    params.profile.videoEncoderId = L"S1";
    params.source.rtspUrl = L"rtsp://127.0.0.1/feed";
    params.encoderTargetId = L"S1";
    Encoder editor;
    editor.SetParams(camera.get(), params);
    Open(editor);
    // The codec box stands for both codec bits.
    EXPECT_TRUE(Ticked(editor, Encoder::kSetCodec));
    EXPECT_EQ(nlx_test::ReadText(editor, Encoder::kBitRate), L"1500");
    EXPECT_EQ(nlx_test::ReadText(editor, Encoder::kDestination), L"239.0.0.1:5000");
    // The profile part has neither a source bit nor a source id, and the list shows this as None.
    EXPECT_EQ(Selected(editor, Encoder::kSource), L"None");

    // Ticking comes first, because the value control is enabled only while its box is ticked.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Encoder::kSetSource));
    Choose(editor, Encoder::kSource, L"Network Feed");
    // This click unticks the box, which the bit-rate bit had ticked. The 2500 set further down
    // therefore goes into a disabled control, and it is still expected back although its bit is
    // gone.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Encoder::kSetBitRate));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Encoder::kSetContainer));
    Choose(editor, Encoder::kContainer, L"MPEG-2 TS (UDP)");
    editor.SetControlText(Encoder::kBitRate, L"2500");

    // The stream id is changed in a copy after the editor was loaded. If GetParams wrote back
    // whole parts as SetParams had received them, "kept" would be lost.
    NLX_VideoProcessorChangeSetParams out = params;
    out.stream.id = L"kept";
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(out);
    // The bit-rate bit went with its box, and the profile bit has joined the codec bit.
    EXPECT_EQ(out.encoder.fieldFlags, NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE);
    EXPECT_EQ(out.encoder.bitRate, 2500u) << "read while not ticked";
    EXPECT_EQ(out.stream.fieldFlags, NLX_VPP_STREAM_DESTINATION | NLX_VPP_STREAM_CONTAINER);
    EXPECT_EQ(out.stream.container, 3);
    EXPECT_EQ(out.profile.fieldFlags, NLX_VPP_PROFILE_ENCODER_ID | NLX_VPP_PROFILE_SOURCE_ID);
    // The list shows names while the part stores ids: Network Feed is stored as N1.
    EXPECT_EQ(out.profile.videoSourceId, L"N1");
    EXPECT_EQ(out.profile.videoEncoderId, L"S1");
    EXPECT_EQ(out.stream.id, L"kept");
    EXPECT_EQ(out.source.rtspUrl, L"rtsp://127.0.0.1/feed");
    EXPECT_EQ(out.partFlags, NLX_VPP_PART_ENCODER);
}

// One change set feeds all three editors. In each editor some fields have their bit and others do
// not, so the comparison meets enabled and disabled controls.
TEST_F(PartEditorTest, AtOpeningEachValueIsEnabledExactlyWhenItsBoxIsTicked) {
    auto camera = Camera(25);
    NLX_VideoProcessorChangeSetParams params;
    params.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID;
    // The profile bit is set without the codec bit and must tick the codec box all the same. The
    // write-back test covers the opposite case.
    params.encoder.fieldFlags = NLX_VPP_ENCODER_PROFILE | NLX_VPP_ENCODER_FRAME_RATE |
                                NLX_VPP_ENCODER_IDR_RATE | NLX_VPP_ENCODER_SLICE_MODE;
    params.stream.fieldFlags = NLX_VPP_STREAM_CONTAINER;
    params.source.fieldFlags = NLX_VPP_SOURCE_AUTO_DETECT_CODEC | NLX_VPP_SOURCE_RTSP_URL |
                               NLX_VPP_SOURCE_PASSWORD | NLX_VPP_SOURCE_QUAD_ROWS;
    params.display.fieldFlags = NLX_VPP_DISPLAY_FRAME_RATE;

    Encoder encoder;
    encoder.SetParams(camera.get(), params);
    Open(encoder);
    ExpectEnabledByBoxes(encoder, {{Encoder::kSetSource, {Encoder::kSource}},
                                   {Encoder::kSetCodec, {Encoder::kCodec}},
                                   {Encoder::kSetFrameRate, {Encoder::kFrameRate}},
                                   {Encoder::kSetResolution, {Encoder::kResolution}},
                                   {Encoder::kSetBitRate, {Encoder::kBitRate}},
                                   {Encoder::kSetBitRateMode, {Encoder::kBitRateMode}},
                                   {Encoder::kSetIdrRate, {Encoder::kIdrRate}},
                                   {Encoder::kSetQuality, {Encoder::kQuality}},
                                   {Encoder::kSetSliceMode, {Encoder::kSliceMode}},
                                   {Encoder::kSetTransmitMode, {Encoder::kTransmitMode}},
                                   {Encoder::kSetDestination, {Encoder::kDestination}},
                                   {Encoder::kSetContainer, {Encoder::kContainer}}});
    // ExpectEnabledByBoxes compares values with their boxes and would pass with nothing ticked.
    // This loop checks that the six bits set above really reached their boxes.
    for (int box : {Encoder::kSetSource, Encoder::kSetCodec, Encoder::kSetFrameRate,
                    Encoder::kSetIdrRate, Encoder::kSetSliceMode, Encoder::kSetContainer})
        EXPECT_TRUE(Ticked(encoder, box)) << box;

    Source source;
    // The source and display editors take just their own part, whereas the encoder editor takes
    // the whole change set, since its fields lie in several parts.
    source.SetParams(camera.get(), params.source);
    Open(source);
    ExpectEnabledByBoxes(source, {{Source::kSetNetworkType, {Source::kNetworkType}},
                                  {Source::kSetCodec, {Source::kCodec}},
                                  {Source::kSetAutoDetect, {Source::kAutoDetect}},
                                  {Source::kSetRtpAddress, {Source::kRtpAddress}},
                                  {Source::kSetPayloadType, {Source::kPayloadType}},
                                  {Source::kSetClockRate, {Source::kClockRate}},
                                  {Source::kSetRtspUrl, {Source::kRtspUrl}},
                                  {Source::kSetUserName, {Source::kUserName}},
                                  {Source::kSetPassword, {Source::kPassword}},
                                  {Source::kSetOverTcp, {Source::kOverTcp}},
                                  {Source::kSetResolution, {Source::kResolution}},
                                  {Source::kSetAspectRatio, {Source::kAspectRatio}},
                                  {Source::kSetAspectMode, {Source::kAspectMode}},
                                  {Source::kSetColumns, {Source::kColumns}},
                                  {Source::kSetRows, {Source::kRows}}});
    // Rows is ticked while columns has no bit: the two grid sizes are set independently of each
    // other.
    for (int box :
         {Source::kSetAutoDetect, Source::kSetRtspUrl, Source::kSetPassword, Source::kSetRows})
        EXPECT_TRUE(Ticked(source, box)) << box;

    Display display;
    display.SetParams(camera.get(), params.display);
    Open(display);
    ExpectEnabledByBoxes(display, {{Display::kSetSource, {Display::kSource}},
                                   {Display::kSetFrameRate, {Display::kFrameRate}},
                                   {Display::kSetResolution, {Display::kResolution}}});
    EXPECT_TRUE(Ticked(display, Display::kSetFrameRate));

    // A click moves bit and controls together.
    ASSERT_TRUE(nlx_test::ClickControl(encoder, Encoder::kSetCodec));
    EXPECT_FALSE(encoder.IsControlEnabled(Encoder::kCodec));
    ASSERT_TRUE(nlx_test::ClickControl(encoder, NLX_IDOK));
    encoder.GetParams(params);
    // Unticking the one box has to clear both codec bits, including the profile bit that ticked it
    // at opening.
    EXPECT_EQ(params.encoder.fieldFlags & (NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE), 0u);
}

// Both models get the same part with all three bits set. On model 9 the resolution box is unticked
// and disabled and its list empty, and OK drops the bit even though it was set on the way in.
TEST_F(PartEditorTest, DisplayResolutionOnlyOnTheTranscoders) {
    for (int32_t model : {9, 25}) {
        SCOPED_TRACE(model);
        auto camera = Camera(model);
        NLX_VideoProcessorDisplayPart part;
        part.fieldFlags =
            NLX_VPP_DISPLAY_SOURCE_ID | NLX_VPP_DISPLAY_RESOLUTION | NLX_VPP_DISPLAY_FRAME_RATE;
        part.sourceId = L"N1";
        part.resolution = 4;
        Display editor;
        editor.SetParams(camera.get(), part);
        Open(editor);
        const bool transcoder = model == 25;
        EXPECT_EQ(Ticked(editor, Display::kSetResolution), transcoder);
        EXPECT_EQ(editor.IsControlEnabled(Display::kSetResolution), transcoder);
        EXPECT_EQ(editor.IsControlEnabled(Display::kResolution), transcoder);
        EXPECT_EQ(List(editor, Display::kResolution)->GetCount(), transcoder ? 5 : 0);
        EXPECT_EQ(Selected(editor, Display::kSource), L"Network Feed");
        ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        editor.GetParams(part);
        // All three bits give 0x7. Without the resolution bit, 0x2, there remains 0x5, so source
        // id and frame rate keep their bits on model 9.
        EXPECT_EQ(part.fieldFlags, transcoder ? 0x7u : 0x5u);
        EXPECT_EQ(part.sourceId, L"N1");
    }
}

// The source list is editable, and an id that no source of the device has is kept as text instead
// of turning into None.
TEST_F(PartEditorTest, ATypedSourceIdTheDeviceLacksIsKept) {
    auto camera = Camera(25);
    NLX_VideoProcessorDisplayPart part;
    part.fieldFlags = NLX_VPP_DISPLAY_SOURCE_ID;
    part.sourceId = L"Gone";
    Display editor;
    editor.SetParams(camera.get(), part);
    Open(editor);
    NLX_ComboBoxEnum* sources = List(editor, Display::kSource);
    // Nothing selected plus the id as edit text is what tells an unlisted source from None, which
    // is a real item at index 0.
    EXPECT_EQ(sources->GetCurSel(), -1);
    EXPECT_EQ(nlx_test::ReadText(editor, Display::kSource), L"Gone");
    EXPECT_EQ(sources->GetItemText(0), L"None");
    EXPECT_EQ(sources->GetCount(), 4);  // None, C1, N1 and the grid Q1
    TypeIntoList(editor, Display::kSource, QStringLiteral("Elsewhere"));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(part);
    // Typed text that names no listed source is stored as the id itself.
    EXPECT_EQ(part.sourceId, L"Elsewhere");
}

// Keeps camera, part and editor together so that a test can click in the grid and read the result
// back into the same part. OpenGrid has to run first: ClickCell and the tests go through the grid
// pointer it sets.
class GridEntriesTest : public PartEditorTest {
  protected:
    // Bit n of the mask enables entry n: 0x12 is binary 10010, so entries 1 and 4 are on. Their
    // sources are stored whatever the mask is, so with mask 0 entries 1 and 4 are off but still
    // have a source.
    void OpenGrid(uint32_t mask) {
        camera = Camera(25);
        // Or-ing keeps the bits that a test put into the part before the call.
        part.fieldFlags |= NLX_VPP_SOURCE_QUAD_COLUMNS | NLX_VPP_SOURCE_QUAD_ROWS;
        part.quadCellMask = mask;
        part.quadCellSourceIds[4] = L"C1";
        part.quadCellSourceIds[1] = L"N1";
        editor.SetParams(camera.get(), part);
        Open(editor);
        grid = editor.Control<NLX_ListCtrlEdit>(Source::kGrid);
        ASSERT_NE(grid, nullptr);
    }
    // Takes the column first and then the row, the reverse of GetSubItemRect and GetItemText.
    void ClickCell(int column, int row) {
        const QRect cell = grid->GetSubItemRect(row, column);
        ASSERT_FALSE(cell.isEmpty());
        // The click is given in viewport coordinates, the cell rectangle in those of the list.
        // Taking off the viewport's position converts them: with the viewport 20 pixels down, y 30
        // becomes 10.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          cell.center() - grid->viewport()->pos());
    }

    // Declared before the editor, so it is destroyed after it; the editor is handed its raw
    // pointer.
    std::unique_ptr<NLX_Camera> camera;
    NLX_VideoProcessorSourcePart part;
    Source editor;
    NLX_ListCtrlEdit* grid = nullptr;
};

TEST_F(GridEntriesTest, SixteenEntriesShowTheirStateAndSource) {
    OpenGrid(0x12);
    ASSERT_EQ(grid->GetItemCount(), 16);
    // A third, a fifth and the rest of the width without the scroll bar.
    const int width = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2);
    // Guards the proportions checked next, which would hold just as well if the columns filled a
    // mere sliver of the grid.
    EXPECT_GT(width, grid->width() * 3 / 4);
    // The tolerance of 2 absorbs rounding: a width of 400 gives 133 and 80 in integer division.
    EXPECT_NEAR(grid->columnWidth(0), width / 3, 2);
    EXPECT_NEAR(grid->columnWidth(1), width / 5, 2);
    EXPECT_EQ(grid->GetItemText(0, Source::kEntryColumn), L"Set Number 1:");
    EXPECT_EQ(grid->GetItemText(15, Source::kEntryColumn), L"Set Number 16:");
    EXPECT_EQ(grid->GetItemText(1, Source::kEnabledColumn), L"1");
    EXPECT_EQ(grid->GetItemText(4, Source::kEnabledColumn), L"1");
    EXPECT_EQ(grid->GetItemText(0, Source::kEnabledColumn), L"0");
    EXPECT_EQ(grid->GetItemText(1, Source::kSourceColumn), L"Network Feed");
    EXPECT_EQ(grid->GetItemText(4, Source::kSourceColumn), L"Integrated Camera");
    EXPECT_EQ(grid->GetItemText(0, Source::kSourceColumn), L"None");
    // The grid compositor itself is no choice.
    ClickCell(Source::kSourceColumn, 0);
    ASSERT_TRUE(grid->IsEditing());
    NLX_ModelViewComboBox* choices = grid->ComboBox();
    // Three of the four items that the display editor's source list has on this model: None, the
    // camera and the network feed. Entry 0 is switched off, yet its source can be edited.
    ASSERT_EQ(choices->GetCount(), 3);
    EXPECT_EQ(choices->GetItemText(0), L"None");
    EXPECT_EQ(choices->FindStringExact(-1, L"Grid"), -1);
}

// Mask and sources are separate. Entry 4 starts switched off with C1 stored; switching it on sets
// bit 4, 0x10, and choosing None empties its id, while the untouched entry 1 keeps N1.
TEST_F(GridEntriesTest, AnEnabledEntryWithNoneSetsTheBitWithAnEmptyId) {
    OpenGrid(0);
    ClickCell(Source::kEnabledColumn, 4);
    EXPECT_EQ(grid->GetItemText(4, Source::kEnabledColumn), L"1");
    ClickCell(Source::kSourceColumn, 4);
    ASSERT_TRUE(grid->IsEditing());
    NLX_ModelViewComboBox* choices = grid->ComboBox();
    choices->SetCurSel(choices->FindStringExact(-1, L"None"));
    // No EndEdit is called, so OK at the latest has to take over the choice made in the cell;
    // otherwise entry 4 would still hold C1.
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(part);
    EXPECT_EQ(part.quadCellMask, 0x10u);
    EXPECT_TRUE(part.Has(NLX_VPP_SOURCE_QUAD_CELL_IDS));
    EXPECT_EQ(part.quadCellSourceIds[4], L"");
    EXPECT_EQ(part.quadCellSourceIds[1], L"N1");
}

// The cell-id bit goes in set and must be cleared once no entry is enabled: 0x12 without bit 1 is
// 0x10, and without bit 4 it is 0.
TEST_F(GridEntriesTest, DisablingEveryEntryClearsTheBit) {
    part.fieldFlags = NLX_VPP_SOURCE_QUAD_CELL_IDS;
    OpenGrid(0x12);
    ClickCell(Source::kEnabledColumn, 1);
    ClickCell(Source::kEnabledColumn, 4);
    EXPECT_EQ(grid->GetItemText(1, Source::kEnabledColumn), L"0");
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(part);
    EXPECT_EQ(part.quadCellMask, 0u);
    EXPECT_FALSE(part.Has(NLX_VPP_SOURCE_QUAD_CELL_IDS));
}

// Columns times rows may not exceed 16, and neither may be below 1. The edit just left is limited
// first, then the other is cut to fit: 20 columns become 16 and leave 1 row, and 4 rows then leave
// 16 / 4 = 4 columns.
TEST_F(GridEntriesTest, TheGridSizeIsKeptWithinSixteenCellsWhenAnEditIsLeft) {
    OpenGrid(0);
    // The steps build on each other, so their order matters. The third turns 0 columns into 1 and
    // keeps 4 rows because 1 x 4 fits; the fourth limits 99 rows to 16 beside that 1 column.
    const struct {
        int edit;
        const wchar_t* typed;
        const wchar_t* columns;
        const wchar_t* rows;
    } steps[] = {
        {Source::kColumns, L"20", L"16", L"1"},
        {Source::kRows, L"4", L"4", L"4"},
        {Source::kColumns, L"0", L"1", L"4"},
        {Source::kRows, L"99", L"1", L"16"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QString::fromWCharArray(step.typed).toStdString());
        editor.Control<QLineEdit>(step.edit)->clear();
        ASSERT_TRUE(nlx_test::TypeInto(editor, step.edit, QString::fromWCharArray(step.typed)));
        // The limits are applied when the edit loses focus, so the focus moves to an unrelated
        // box, which is not clicked.
        editor.FocusControl(Source::kSetRtspUrl);
        nlx_test::Pump();
        EXPECT_EQ(nlx_test::ReadText(editor, Source::kColumns), step.columns);
        EXPECT_EQ(nlx_test::ReadText(editor, Source::kRows), step.rows);
    }
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(part);
    EXPECT_EQ(part.quadColumns, 1u);
    EXPECT_EQ(part.quadRows, 16u);
}

// Values are also read from controls whose box is unticked. The codec has no bit here, yet its 9
// is replaced by what the list shows at OK.
TEST_F(PartEditorTest, SourceEditorReadsEveryControl) {
    auto camera = Camera(25);
    NLX_VideoProcessorSourcePart part;
    part.fieldFlags =
        NLX_VPP_SOURCE_NETWORK_TYPE | NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE | NLX_VPP_SOURCE_RTSP_URL;
    part.networkSourceType = 7;
    part.codec = 9;
    part.password = L"clear";
    part.aspectRatio.SetFromIndex(1);
    Source editor;
    editor.SetParams(camera.get(), part);
    Open(editor);
    EXPECT_EQ(Selected(editor, Source::kNetworkType), L"Unknown");
    // The two placeholders carry different data, -1 for the network type and 0 for the codec. That
    // decides what is stored if nobody chooses: codec 9 turns into 0.
    EXPECT_EQ(List(editor, Source::kNetworkType)->GetItemData(0), -1);
    EXPECT_EQ(Selected(editor, Source::kCodec), L"Unknown");
    EXPECT_EQ(List(editor, Source::kCodec)->GetItemData(0), 0) << "the source codec's placeholder";
    EXPECT_EQ(Selected(editor, Source::kAspectRatio), L"16:9");
    EXPECT_EQ(editor.Control<QLineEdit>(Source::kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(List(editor, Source::kResolution)->GetCount(), 11);

    Choose(editor, Source::kNetworkType, L"UDP Video");
    EXPECT_EQ(IndexOf(editor, Source::kNetworkType, L"Unknown"), -1);
    ASSERT_TRUE(nlx_test::ClickControl(editor, Source::kOverTcp));  // disabled: no change
    ASSERT_TRUE(nlx_test::ClickControl(editor, Source::kSetOverTcp));
    // Were the earlier click on the disabled control to count, this one would flip the flag back
    // and it would not end up true.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Source::kOverTcp));
    // The x must not get through: the part is expected to hold 96.
    ASSERT_TRUE(nlx_test::TypeInto(editor, Source::kPayloadType, QStringLiteral("9x6")));
    ASSERT_TRUE(nlx_test::TypeInto(editor, Source::kRtspUrl, QStringLiteral("rtsp://h/s")));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(part);
    EXPECT_EQ(part.networkSourceType, NLX_NETWORK_SOURCE_UDP);
    EXPECT_EQ(part.codec, 0) << "the placeholder's value";
    EXPECT_TRUE(part.streamOverTcp);
    EXPECT_EQ(part.fieldFlags, NLX_VPP_SOURCE_NETWORK_TYPE | NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE |
                                   NLX_VPP_SOURCE_RTSP_URL | NLX_VPP_SOURCE_STREAM_OVER_TCP);
    EXPECT_EQ(part.rtpPayloadType, 96u);
    EXPECT_EQ(part.rtspUrl, L"rtsp://h/s");
    // The password edit hides its text on screen only; the value comes back unchanged although its
    // box was not ticked.
    EXPECT_EQ(part.password, L"clear");
    EXPECT_EQ(part.aspectRatio.GetIndex(), 1);
    EXPECT_EQ(part.resolution, -1);
}

}  // namespace
