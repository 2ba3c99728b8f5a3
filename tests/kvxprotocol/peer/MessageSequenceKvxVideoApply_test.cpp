// The video settings writes against the scripted device over loopback UDP:
// the outputs and the sources paged over Sets, the older fixed form, the
// version gates and the edit command.

#include <gtest/gtest.h>

#include <algorithm>

#include "comms/MessageIds.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/peer/KvxChildRecorder.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/PeerTools.h"

namespace {

using kvx_test::KvxRequest;

// Builds outputs and profiles in the camera's model, runs the apply sequence and inspects the Sets
// that reached the scripted device. The application version given to the camera selects the form
// of those Sets, so each test sets it before the run whose form it checks.
class VideoApplyTest : public kvx_test::SequenceTest {
  protected:
    void SetVersion(const wchar_t* text) {
        NLX_Version version;
        ASSERT_EQ(version.FromString(text, NLX_FORMAT_VERSION_DATE), NLX_STATUS_OK);
        camera.SetApplicationVersion(version, false);
    }
    // The current output count serves as the new index, so each call appends at the end and the
    // outputs are numbered from 0 in the order they are added.
    NLX_DevicePropertiesVideoOutput* AddOutput(int32_t type) {
        NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        EXPECT_EQ(camera.GetPropertySetters().CreateVideoOutput(
                      type, static_cast<uint32_t>(video->GetOutputCount()), output),
                  NLX_STATUS_OK);
        return output;
    }
    void AddProfiles(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            NLX_DevicePropertiesVideoProfile* profile = nullptr;
            ASSERT_EQ(camera.GetPropertySetters().GetOrAddVideoProfile(profile, i), NLX_STATUS_OK);
        }
    }
    // Keeps the requests of type 2, the Sets, and leaves the Gets out. The device remembers
    // requests across runs, so after a second run the result still begins with the Sets of the
    // first; tests with several runs look at the last ones.
    std::vector<KvxRequest> Sets() {
        std::vector<KvxRequest> sets;
        for (const KvxRequest& r : peer->Requests())
            if (r.type == 2)
                sets.push_back(r);
        return sets;
    }
    // Compares complete ids, the index included. An indexed base id given without an index
    // therefore finds only the entry of index 0.
    static size_t CountOf(const std::vector<KvxRequest>& sets, uint32_t id) {
        size_t n = 0;
        for (const KvxRequest& r : sets) n += std::count(r.ids.begin(), r.ids.end(), id);
        return n;
    }
};

TEST_F(VideoApplyTest, EightStreamOutputsMakeThreeSetsWithTheVideoWidePartOnce) {
    SetVersion(L"3.7.3.r 2025/10/20 00:00:00");
    for (int i = 0; i < 8; ++i) ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    AddProfiles(3);
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);

    const std::vector<KvxRequest> sets = Sets();
    // A pair is two arguments and a Set holds at most 128. The first has 6 + 3 * 17 = 57 pairs, or
    // 114 arguments, and a fourth output would make 148. The second has 51 pairs, or 102, where
    // another output would make 136. The third takes the last two outputs and the three profiles,
    // 52 pairs or 104 arguments.
    ASSERT_EQ(sets.size(), 3u);
    // 6 video-wide pairs, then 17 per stream output; 6 per profile.
    EXPECT_EQ(sets[0].ids.size(), 6u + 3 * 17);
    EXPECT_EQ(sets[1].ids.size(), 3u * 17);
    EXPECT_EQ(sets[2].ids.size(), 2u * 17 + 3 * 6);
    EXPECT_EQ(
        std::vector<uint32_t>(sets[0].ids.begin(), sets[0].ids.begin() + 6),
        (std::vector<uint32_t>{NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED, NLX_KMGID_SNAPSHOT_UPLOAD_URL,
                               NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION, NLX_KMGID_VIDEO_FLAGS,
                               NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, NLX_KMGID_VIDEO_PROFILE_COUNT}));
    EXPECT_EQ(sets[0].ids[6], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 0));
    EXPECT_EQ(sets[1].ids[0], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 3));
    EXPECT_EQ(sets[2].ids[0], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 6));
    // Two outputs of 17 pairs fill places 0 to 33, so the first profile starts at 34, in the same
    // Set as the last outputs.
    EXPECT_EQ(sets[2].ids[34], NLX_KvxMakeId(NLX_KMGID_VIDEO_PROFILE_ID_INDEXED, 0));
    // The combined flags value takes the place of the separate timestamp and multicast ids, so a
    // Set in this form must not carry both.
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_FLAGS), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 0u);
    // The type list: eight big-endian zeros for the eight streams.
    EXPECT_EQ(sets[0].values[4].bytes, std::string(32, '\0'));
    // Ids and values count separately towards the limit, hence the factor of two.
    for (const KvxRequest& set : sets) EXPECT_LE(set.ids.size() * 2, 128u);
}

TEST_F(VideoApplyTest, OlderVersionsSendTheFlagsApartOrLeaveThemOutWithTheirLine) {
    ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    // This version still takes the output lists but not the combined flags, so the timestamp and
    // multicast settings go out under ids of their own.
    SetVersion(L"3.7.2.r 2025/09/01 00:00:00");
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    std::vector<KvxRequest> sets = Sets();
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_FLAGS), 0u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON), 1u);

    SetVersion(L"3.3.16.r 2023/06/01 00:00:00");
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    sets = Sets();
    // One Set from the run before and one from this run. The checks below look at the second
    // alone, because the first does contain the multicast and type list ids.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 1u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON), 0u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST), 0u);
    // A property that the version cannot take is left out without failing the run, and the log
    // line is the only sign of it. That is why each omission is checked together with its line.
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply multicast always-on properties to camera "
                     L"with old software version '3.3.16"));
    EXPECT_TRUE(log.Contains(L"Camera - Cannot apply output type list and profile count"));
    EXPECT_TRUE(log.Contains(L"Camera - Cannot apply output overlay label flags properties"));
}

TEST_F(VideoApplyTest, BelowTheListFormTheFixedSetTakesEightOutputsAndNoProfiles) {
    SetVersion(L"2.14.9.r 2018/06/01 00:00:00");
    for (int i = 0; i < 9; ++i) ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    AddProfiles(2);
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    // The fixed form is not paged. Its 4 + 8 * 13 = 108 pairs make 216 arguments in one Set, well
    // past the 128 that the list form keeps to.
    ASSERT_EQ(sets.size(), 1u);
    const std::vector<uint32_t>& ids = sets[0].ids;
    EXPECT_EQ(ids[0], NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED);
    // In this form every output has separate ids that follow one another, so output n is found at
    // the id of output 0 plus n. That numbering ends at eight outputs, and the ninth one in the
    // model is not sent.
    for (uint32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), NLX_KMGID_VIDEO_OUTPUT_ENABLED_0 + n), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), NLX_KMGID_VIDEO_OUTPUT_CODEC_0 + n), 1);
    }
    // Four video-wide pairs and thirteen per stream: no ninth output.
    EXPECT_EQ(ids.size(), 4u + 8 * 13);
    // An index is packed into the upper 16 bits of an id, so a nonzero upper half would reveal an
    // indexed id from the list form.
    for (uint32_t id : ids) EXPECT_EQ(id >> 16, 0u) << id;  // nothing packed
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply video profile properties to camera with old "
                     L"software version '2.14.9"));
}

TEST_F(VideoApplyTest, ADisplayOf704x480OnAnOldDeviceLeavesOutOnlyItsResolution) {
    SetVersion(L"2.10.0.r 2016/06/01 00:00:00");
    NLX_DevicePropertiesVideoOutput* display = AddOutput(NLX_VIDEO_OUTPUT_DISPLAY);
    ASSERT_NE(display, nullptr);
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        // Resolution 8 is the one the log line below names as 704x480. The change is made under a
        // configuration hold, which ends with the block, before the sequence starts.
        display->SetResolution(8);
    }
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    // Only the one value the old device cannot take is missing. The enabled flag and the frame
    // rate of the same output still go out, so the gate works per property and not per output.
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_0), 0u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_ENABLED_0), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_CODEC_0), 0u);  // no stream
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply video resolution of 704x480 to camera with "
                     L"old software version '2.10.0"));
    EXPECT_FALSE(log.Contains(L"Cannot apply Snapshot Upload"));
}

TEST_F(VideoApplyTest, TheEditCommandSendsOnceThenReadsTheListAgain) {
    log.ExpectErrors();
    // Declared before the first run so that it sees all three edit sequences, the two refused ones
    // included; the search further down relies on that.
    kvx_test::ChildRecorder children;
    // Command 4 is refused before anything is sent, which the empty request list confirms.
    EXPECT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(4), NLX_Variant(0)}),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(peer->Requests().empty());
    EXPECT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(1), NLX_Variant(2)}),
              NLX_STATUS_INVALID_PARAMETER);  // a delete names its output
    EXPECT_TRUE(peer->Requests().empty());

    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        // Clears the modified mark so that the check at the end shows a change made by the edit
        // and not one left from the setup.
        camera.GetVideoProperties()->SetModified(false);
    }
    NLX_Variant name;
    name.SetUnicodeString(L"stream-2");
    // The same command as the refused one above, now with the output's id as text instead of a
    // number. The text goes to the device unchanged as the value of the delete id.
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(1), name}), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].ids, std::vector<uint32_t>{NLX_KMGID_VIDEO_OUTPUT_DELETE});
    EXPECT_EQ(sets[0].values[0].bytes, "stream-2");
    const std::vector<int32_t> made = children.Ids();
    // After the three edits, the re-read, then the reads it chooses.
    auto reread = std::find_if(made.begin(), made.end(),
                               [](int32_t id) { return id != NLX_MESSID_VIDEO_EDIT; });
    ASSERT_NE(reread, made.end());
    EXPECT_EQ(*reread, NLX_MESSID_VIDEO_STREAM_OBJECTS_GET);
    EXPECT_TRUE(camera.GetVideoProperties()->IsModified(false));
    EXPECT_TRUE(log.Contains(L"VideoOutputEdit step 5. --- Success."));
}

// Adds sources to the outputs fixture, along with helpers to look up the value a Set carries and
// to build the big-endian byte strings expected there.
class VideoSourcesApplyTest : public VideoApplyTest {
  protected:
    NLX_DevicePropertiesVideoSource* AddSource(int32_t type) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        EXPECT_EQ(camera.GetPropertySetters().AddVideoSource(type, source, false), NLX_STATUS_OK);
        return source;
    }
    // The cast relies on the network type having just been asked for. The password goes through
    // the camera and not through a setter of the source, and the source's own password text does
    // not contain it in clear.
    NLX_DevicePropertiesVideoSourceNetwork* AddNetwork(const wchar_t* password) {
        auto* source = static_cast<NLX_DevicePropertiesVideoSourceNetwork*>(
            AddSource(NLX_VIDEO_SOURCE_NETWORK));
        if (source == nullptr)
            return nullptr;
        {
            NLX_ConfigurationHold hold(camera.GetDeviceProperties());
            source->SetUserName(L"viewer");
        }
        EXPECT_EQ(camera.SetNetworkSourcePassword(*source, password), NLX_STATUS_OK);
        return source;
    }
    // The value a Set gave an id; null when it has none.
    static kvx_test::KvxValue ValueOf(const KvxRequest& set, uint32_t id) {
        // Ids and values are parallel arrays, so the walk stops at the shorter one. If an id
        // occurs twice, the first value is returned.
        for (size_t k = 0; k < set.ids.size() && k < set.values.size(); ++k)
            if (set.ids[k] == id)
                return set.values[k];
        return {};
    }
    // Writes each word as four bytes, the highest first: 7 becomes 00 00 00 07. Words follow one
    // another without a separator or a count.
    static std::string BigEndian(std::initializer_list<uint32_t> words) {
        std::string out;
        for (uint32_t w : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>(w >> shift));
        return out;
    }
};

TEST_F(VideoSourcesApplyTest, SourcesArePagedWithTheTypeListOnceAndThePasswordOnlyOnTheWire) {
    SetVersion(L"3.7.5.r 2025/12/01 00:00:00");
    NLX_DevicePropertiesVideoSourceNetwork* first = AddNetwork(L"Sp4ss-rtsp");
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_NE(AddNetwork(L""), nullptr);
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_SOURCES_APPLY), NLX_STATUS_OK);

    // The type list and five sources of 13 pairs (132 arguments, as a
    // source may pass 128), then the sixth alone.
    const std::vector<KvxRequest> sets = Sets();
    // After four sources the first Set has 1 + 4 * 13 = 53 pairs, or 106 arguments, which is still
    // under 128, so the fifth goes in whole. Sources are not split between Sets, which leaves the
    // sixth with its 13 pairs for the second.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].ids.size(), 1u + 5 * 13);
    EXPECT_EQ(sets[0].ids[0], NLX_KMGID_VIDEO_SOURCE_TYPE_LIST);
    // Six sources at four bytes each make 24. The list covers all the sources, also the one whose
    // own values follow in the second Set.
    EXPECT_EQ(sets[0].values[0].bytes, std::string(24, '\0'));
    EXPECT_EQ(sets[1].ids.size(), 13u);
    EXPECT_EQ(sets[1].ids[0], NLX_KvxMakeId(NLX_KMGID_VIDEO_SOURCE_TYPE_INDEXED, 5));
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_SOURCE_TYPE_LIST), 1u);
    // The base id without an index stands for source 0, the only one with a password.
    EXPECT_EQ(ValueOf(sets[0], NLX_KMGID_VIDEO_SOURCE_NETWORK_USERNAME_INDEXED).bytes, "viewer");
    // The device takes the password in clear; the model and the log never
    // hold it so.
    EXPECT_EQ(ValueOf(sets[0], NLX_KMGID_VIDEO_SOURCE_NETWORK_PASSWORD_INDEXED).bytes,
              "Sp4ss-rtsp");
    EXPECT_EQ(first->GetPasswordText().find(L"Sp4ss"), std::wstring::npos);
    EXPECT_FALSE(log.Contains(L"Sp4ss"));
    EXPECT_TRUE(log.Contains(L"VideoSourcesApply step 2. --- Success."));
}

TEST_F(VideoSourcesApplyTest, SetsCloseBeforeTheFrameIsFullAndASourceNoFrameHoldsIsRefused) {
    SetVersion(L"3.7.5.r 2025/12/01 00:00:00");
    // The prefix has 18 characters, so the address is 729 long and five of them take 3645 bytes.
    // By argument count alone the five sources would fit into one Set, as in the test before; only
    // their size can force a second one here.
    const std::wstring url = L"rtsp://192.0.2.10/" + std::wstring(729 - 18, L'a');
    std::vector<NLX_DevicePropertiesVideoSourceNetwork*> sources;
    for (int i = 0; i < 5; ++i) {
        sources.push_back(AddNetwork(L""));
        ASSERT_NE(sources.back(), nullptr);
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        ASSERT_EQ(sources.back()->SetRtspUrl(url), NLX_STATUS_OK);
    }
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_SOURCES_APPLY), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    // The exact split is left open. What matters is that there is more than one Set and that each
    // source's address is sent exactly once, neither lost nor repeated at a boundary.
    ASSERT_GE(sets.size(), 2u);
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(CountOf(sets, NLX_KvxMakeId(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_URL_INDEXED, n)),
                  1u)
            << n;

    // An address longer than a frame: nothing at all is sent.
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        ASSERT_EQ(sources[3]->SetRtspUrl(std::wstring(5000, L'b')), NLX_STATUS_OK);
    }
    // The device still holds the requests of the first run, so the refusal is shown by a count
    // that does not grow. Sources 0 to 2 would fit in a frame, yet they are not sent either: the
    // size is checked before the first Set leaves.
    const size_t before = peer->Requests().size();
    // Errors are expected only from here on; the first run has to pass without them.
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_VIDEO_SOURCES_APPLY), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(peer->Requests().size(), before);
    EXPECT_TRUE(log.Contains(L"Camera - The video source 3 ('"));
}

TEST_F(VideoSourcesApplyTest, TheQuadAndNetworkPropertiesFollowTheVersionGates) {
    ASSERT_NE(AddSource(NLX_VIDEO_SOURCE_CAMERA), nullptr);
    auto* quad =
        static_cast<NLX_DevicePropertiesVideoSourceQuad*>(AddSource(NLX_VIDEO_SOURCE_QUAD));
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(AddNetwork(L""), nullptr);
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        // The sources are numbered as added: the camera is 0, the quad 1 and the network source 2.
        // Cell 1 is the upper right one, and it alone gets label flags. The other cells are
        // emptied explicitly so that the encoded flags below are fully known.
        ASSERT_EQ(quad->SetCellSourceId(0, L"VideoSource1"), NLX_STATUS_OK);
        ASSERT_EQ(quad->SetCellSourceId(1, L"VideoSource3"), NLX_STATUS_OK);
        ASSERT_EQ(quad->SetCellOverlayFlags(1, {7, 9}), NLX_STATUS_OK);
        for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT; ++cell)
            if (cell != 1) {
                ASSERT_EQ(quad->SetCellOverlayFlags(cell, {}), NLX_STATUS_OK);
            }
    }
    const auto at = [](uint32_t id, uint32_t n) { return NLX_KvxMakeId(id, n); };
    const uint32_t gridIds = at(NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_IDS_INDEXED, 1);
    const uint32_t cellId = at(NLX_KMGID_VIDEO_SOURCE_QUAD_UPPER_RIGHT_SOURCE_ID_INDEXED, 1);
    const uint32_t cellFlags = at(NLX_KMGID_VIDEO_SOURCE_QUAD_UR_OVERLAY_FLAGS_INDEXED, 1);
    const uint32_t autoDetect = at(NLX_KMGID_VIDEO_SOURCE_NETWORK_AUTO_DETECT_CODEC_INDEXED, 2);
    const uint32_t frameRate = at(NLX_KMGID_VIDEO_SOURCE_QUAD_FRAME_RATE_INDEXED, 1);
    // What one version is expected to send: the grid form or the older ids per cell, the flags of
    // a single cell, codec detection and the grid frame rate, plus the log lines for what is left
    // out.
    struct Case {
        const wchar_t* version;
        bool grid, cellFlags, autoDetect, frameRate;
        std::vector<const wchar_t*> lines;
    };
    // The cell flags are absent at both ends for different reasons. The newest version sends them
    // inside the grid's flag list, the middle one under an id per cell, and the oldest cannot take
    // them and logs a line.
    const Case cases[] = {
        {L"3.7.5.r 2025/12/01 00:00:00", true, false, true, true, {}},
        {L"3.6.9.r 2025/03/01 00:00:00",
         false,
         true,
         true,
         false,
         {L"Cannot apply source type list", L"Cannot apply grid frame rate properties"}},
        {L"3.4.7.r 2024/01/01 00:00:00",
         false,
         false,
         false,
         false,
         {L"Cannot apply quad overlay label flags properties",
          L"Cannot apply auto-detect-codec properties to device with old software version "
          L"'3.4.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The log and the request list outlast a case. The log is cleared here, and the last Set
        // is picked below, so that a line or a Set of an earlier version cannot satisfy this one.
        log.Clear();
        SetVersion(c.version);
        ASSERT_EQ(Run(NLX_MESSID_VIDEO_SOURCES_APPLY), NLX_STATUS_OK);
        const KvxRequest set = Sets().back();
        EXPECT_EQ(CountOf({set}, NLX_KMGID_VIDEO_SOURCE_TYPE_LIST), c.grid ? 1u : 0u);
        EXPECT_EQ(CountOf({set}, gridIds), c.grid ? 1u : 0u);
        EXPECT_EQ(CountOf({set}, cellId), c.grid ? 0u : 1u);
        EXPECT_EQ(CountOf({set}, cellFlags), c.cellFlags ? 1u : 0u);
        EXPECT_EQ(CountOf({set}, autoDetect), c.autoDetect ? 1u : 0u);
        EXPECT_EQ(CountOf({set}, frameRate), c.frameRate ? 1u : 0u);
        for (const wchar_t* line : c.lines) EXPECT_TRUE(log.Contains(line)) << line;
        if (c.grid) {
            EXPECT_EQ(ValueOf(set, gridIds).bytes, "VideoSource1,VideoSource3,,,,,,,,,,,,,,");
            // Per cell a count and its flags: cell 1 holds two.
            std::string lists = BigEndian({0, 2, 7, 9});
            for (int k = 2; k < 16; ++k) lists += BigEndian({0});
            EXPECT_EQ(ValueOf(set, at(NLX_KMGID_VIDEO_SOURCE_QUAD_OVERLAY_FLAGS_INDEXED, 1)).bytes,
                      lists);
            EXPECT_EQ(ValueOf(set, at(NLX_KMGID_VIDEO_SOURCE_QUAD_COLUMN_COUNT_INDEXED, 1)).number,
                      2);
        } else {
            EXPECT_EQ(ValueOf(set, cellId).bytes, "VideoSource3");
            if (c.cellFlags) {
                // The older id belongs to one cell, so its value is just the flags, eight bytes
                // for 7 and 9, with no count in front.
                EXPECT_EQ(ValueOf(set, cellFlags).bytes, BigEndian({7, 9}));
            }
        }
        // The camera source: its three common pairs only.
        EXPECT_EQ(CountOf({set}, at(NLX_KMGID_VIDEO_SOURCE_ID_INDEXED, 0)), 1u);
    }
}

TEST_F(VideoSourcesApplyTest, RemovingASourceSendsItsIdAndAnIndexPastTheSourcesIsRefused) {
    log.ExpectErrors();  // the re-read finds nothing in the store
    camera.SetFeature(9, true);
    NLX_DevicePropertiesVideoSource* third = nullptr;
    // The loop leaves the pointer at the last source added, which is the one removed at index
    // count - 1.
    for (int i = 0; i < 3; ++i) third = AddSource(NLX_VIDEO_SOURCE_NETWORK);
    ASSERT_NE(third, nullptr);
    const auto count = static_cast<int32_t>(camera.GetVideoProperties()->ListSources(-1).size());
    // Valid indexes end at count - 1, so the count itself is the first one past the sources. It is
    // refused at the call, before a request is made.
    EXPECT_EQ(camera.SendVideoEditCommand(3, count), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(peer->Requests().empty());

    ASSERT_EQ(camera.SendVideoEditCommand(3, count - 1), NLX_STATUS_OK);
    // The command returns before its sequence has finished, so the test polls. Waiting for the
    // line of step 5 as well as for the Set makes sure the re-read after the removal is over
    // before the checks go on.
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        return CountOf(Sets(), NLX_KMGID_VIDEO_SOURCE_DELETE) == 1 &&
               log.Contains(L"VideoOutputEdit step 5.");
    }));
    const KvxRequest removal = Sets().front();
    ASSERT_EQ(removal.ids, std::vector<uint32_t>{NLX_KMGID_VIDEO_SOURCE_DELETE});
    // The caller names the source by index, but the device is sent its id. The expected bytes are
    // made by narrowing the wide characters one by one, which works as long as ids are plain 7-bit
    // text.
    const std::wstring id = third->GetId();
    EXPECT_EQ(removal.values[0].bytes, std::string(id.begin(), id.end()));
}

}  // namespace
