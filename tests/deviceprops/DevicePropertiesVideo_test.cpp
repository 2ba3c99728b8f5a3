/*
 * Checks the video group that holds sources, outputs (streams and displays), profiles and an
 * overlay. Profiles join a source to an encoder by id, so many tests follow ids through setting,
 * replacing and removing parts. Setting a camera type fills an empty group with that type's
 * defaults, while reading XML replaces the content and then completes what the file left out, by
 * rules of its own. The later tests cover lookups, slot limits and list edits, including who owns
 * what is replaced or taken out.
 */
#include "deviceprops/DevicePropertiesVideo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class VideoGroupTest : public nlx_test::LogTest {
  protected:
    // Sets the type before reading because completion depends on it: an empty element gets a
    // display on type 6 but none on type 28. The read's status is returned, so that callers can
    // test failures too.
    static NLX_Status ReadVideo(NLX_DevicePropertiesVideo& video, const std::string& inner,
                                uint32_t type = 6) {
        video.SetCameraType(type);  // on an empty group only the type matters here
        return ReadGroup<NLX_TokenVideo>(video, "<video id=\"Video_0\">" + inner + "</video>");
    }
    static bool Has(const std::string& text, const std::string& fragment) {
        return text.find(fragment) != std::string::npos;
    }
    static std::wstring SourceOfDisplay(const NLX_DevicePropertiesVideo& video) {
        return video.GetDisplay() ? video.GetDisplay()->GetSourceId() : L"<none>";
    }
    // The defaulted comparison lets a whole list of profiles be checked with one EXPECT_EQ,
    // covering number, order and all four ids.
    struct ProfileIds {
        std::wstring id, source, encoder, ptz;
        bool operator==(const ProfileIds&) const = default;
    };
    static std::vector<ProfileIds> Profiles(const NLX_DevicePropertiesVideo& video) {
        std::vector<ProfileIds> ids;
        for (const auto& p : video.GetProfiles())
            ids.push_back({p->GetId(), p->GetSourceId(), p->GetEncoderId(), p->GetPtzId()});
        return ids;
    }
};

const std::wstring kPtz = L"PtzConfiguration_0";

// Makes a pair, so that numerator and denominator are both compared and a failure prints both.
std::pair<int32_t, int32_t> Rate(const NLX_FrameRate& rate) {
    return {rate.GetNumerator(), rate.GetDenominator()};
}

TEST_F(VideoGroupTest, EmptyElementCompletesToTheDefaultsOfType6) {
    NLX_DevicePropertiesVideo video;
    // SetCameraType is not called, so this also shows that a new group behaves as type 6.
    ASSERT_EQ(ReadGroup<NLX_TokenVideo>(video, "<video id=\"Video_0\"/>"), 0);
    // Two streams and one display.
    ASSERT_EQ(video.GetOutputCount(), 3u);
    EXPECT_EQ(video.GetStream(0)->GetId(), L"VideoEncoder_0");
    EXPECT_EQ(video.GetStream(0)->GetVideoCodec(), NLX_VIDEO_CODEC_H264);
    EXPECT_EQ(video.GetStream(1)->GetId(), L"VideoEncoder_1");
    EXPECT_EQ(video.GetStream(1)->GetVideoCodec(), NLX_VIDEO_CODEC_MJPEG);
    ASSERT_NE(video.GetDisplay(), nullptr);
    EXPECT_EQ(video.GetDisplay()->GetId(), L"VideoDisplay_0");
    EXPECT_EQ(SourceOfDisplay(video), L"VideoSource_0");
    // Both streams get a profile, but only the first is joined to the source. The second stays
    // inactive until it is given one.
    EXPECT_EQ(Profiles(video), (std::vector<ProfileIds>{
                                   {L"VideoStream_0", L"VideoSource_0", L"VideoEncoder_0", kPtz},
                                   {L"VideoStream_1", L"", L"VideoEncoder_1", kPtz}}));
    ASSERT_EQ(video.GetSourceCount(), 1u);
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video.GetSource(0, source), 0);
    EXPECT_EQ(source->GetSourceType(), NLX_VIDEO_SOURCE_CAMERA);
    EXPECT_EQ(source->GetId(), L"VideoSource_0");
    EXPECT_EQ(source->GetName(), L"Integrated Camera");
    // The added defaults do not count as changes, so a group just read is clean.
    EXPECT_FALSE(video.IsModified(true));
}

// The defaults a freshly typed group gets, by camera type.
TEST_F(VideoGroupTest, CameraTypeDefaults) {
    struct Stream {
        int32_t codec, resolution, bitRate;
        bool operator==(const Stream&) const = default;
    };
    struct Row {
        uint32_t type;
        std::vector<Stream> streams;
        bool display;
        // One entry per profile, so comparing the lists checks the number of profiles as well.
        std::vector<bool> profileHasSource;
        int32_t sourceType;  // -1: none
        const wchar_t* sourceName;
    };
    // Streams are codec, resolution and bit rate. Type 22 stands out: its first profile names a
    // source although the group has none. Type 28 is the one with three streams and no display,
    // and two of its profiles have a source.
    const Row rows[] = {
        {6, {{2, 0, 1000}, {3, 0, 1000}}, true, {true, false}, 1, L"Integrated Camera"},
        {22, {{2, 0, 1000}, {3, 0, 1000}}, true, {true, false}, -1, nullptr},
        {10, {{2, 0, 1000}, {3, 0, 1000}}, true, {true, false}, 1, L"External Camera"},
        {9, {{2, 4, 4000}, {3, 0, 4000}}, true, {true, false}, 1, L"Integrated Camera"},
        {28,
         {{4, 4, 2000}, {2, 5, 2000}, {3, 0, 4000}},
         false,
         {true, true, false},
         1,
         L"Integrated Camera"},
        {30, {{4, 4, 2000}, {4, 4, 2000}}, true, {true, false}, 0, L"Video Source 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // A new group for each row, since the defaults are wanted for an empty group and not for
        // one that already has a type.
        NLX_DevicePropertiesVideo video;
        video.SetCameraType(row.type);
        std::vector<Stream> streams;
        // GetStream counts streams only, skipping displays, and gives null past the last one,
        // which ends the loop.
        for (uint32_t i = 0; video.GetStream(i); ++i) {
            const auto* s = video.GetStream(i);
            streams.push_back({s->GetVideoCodec(), s->GetResolution(), s->GetBitRate()});
        }
        EXPECT_EQ(streams, row.streams);
        EXPECT_EQ(video.GetDisplay() != nullptr, row.display);
        if (row.display) {
            EXPECT_EQ(SourceOfDisplay(video), L"");  // only a read points it at a source
        }
        std::vector<bool> withSource;
        for (const auto& p : Profiles(video)) {
            withSource.push_back(!p.source.empty());
            EXPECT_EQ(p.ptz, kPtz);
        }
        EXPECT_EQ(withSource, row.profileHasSource);
        NLX_DevicePropertiesVideoSource* source = nullptr;
        if (row.sourceType < 0) {
            EXPECT_EQ(video.GetSourceCount(), 0u);
        } else {
            ASSERT_EQ(video.GetSource(0, source), 0);
            EXPECT_EQ(source->GetSourceType(), row.sourceType);
            EXPECT_EQ(source->GetName(), row.sourceName);
        }
    }

    // type 31: the H.264 stream runs at 30/60
    NLX_DevicePropertiesVideo encoder;
    encoder.SetCameraType(31);
    // Found by codec, so the check does not depend on the stream's place in the list.
    EXPECT_EQ(Rate(encoder.FindStreamByCodec(NLX_VIDEO_CODEC_H264)->GetFrameRate()),
              Rate(NLX_FrameRate(30, 60)));
}

TEST_F(VideoGroupTest, EmptyElementOnType28GetsNoDisplay) {
    // a read adds the H.264 and MJPEG streams; typing adds the H.265 one
    NLX_DevicePropertiesVideo video;
    ASSERT_EQ(ReadVideo(video, "", 28), 0);
    EXPECT_EQ(video.CountOutputsOfType(NLX_VIDEO_OUTPUT_STREAM), 2u);
    EXPECT_EQ(video.FindStreamByCodec(NLX_VIDEO_CODEC_H265), nullptr);
    EXPECT_EQ(video.GetDisplay(), nullptr);
    // Both profiles have a source here, whereas an empty element on type 6 leaves the second one
    // without.
    EXPECT_EQ(video.CountActiveProfiles(), 2u);
    EXPECT_EQ(video.GetSourceId(0), L"VideoSource_0");
}

TEST_F(VideoGroupTest, CompletionKeepsWhatWasRead) {
    // a profile and an H.265 stream: no default display or streams, but a source
    NLX_DevicePropertiesVideo video;
    ASSERT_EQ(ReadVideo(video,
                        "<encoder id=\"e\"><videocodec>H265</videocodec></encoder>"
                        "<profile id=\"p\"><encoder>e</encoder></profile>"),
              0);
    // Only the encoder from the file. One stream or profile that was read is enough to keep the
    // default outputs away, but a missing source is still added.
    EXPECT_EQ(video.GetOutputCount(), 1u);
    EXPECT_EQ(video.GetDisplay(), nullptr);
    EXPECT_EQ(video.GetSourceId(0), L"VideoSource_0");

    // older display elements: switched off shows no source, on shows the first
    NLX_DevicePropertiesVideo off;
    ASSERT_EQ(ReadVideo(off, "<analogoutenabled>false</analogoutenabled>"), 0);
    EXPECT_EQ(SourceOfDisplay(off), L"");
    NLX_DevicePropertiesVideo on;
    ASSERT_EQ(ReadVideo(on,
                        "<analogoutenabled>true</analogoutenabled>"
                        "<analogoutputnofm>15,30</analogoutputnofm>"
                        "<analogoverlay>off</analogoverlay>"),
              0);
    // The three older elements all describe the same display, so they must not make one each.
    EXPECT_EQ(on.CountOutputsOfType(NLX_VIDEO_OUTPUT_DISPLAY), 1u);
    EXPECT_EQ(SourceOfDisplay(on), L"VideoSource_0");
    EXPECT_EQ(Rate(on.GetDisplay()->GetFrameRate()), Rate(NLX_FrameRate(15, 30)));
    EXPECT_EQ(on.GetDisplay()->GetOverlayMode(), 0);
    NLX_DevicePropertiesVideo zero;
    // A rate with numerator 0 means switched off, so the display is left without a source, just as
    // with analogoutenabled set to false.
    ASSERT_EQ(ReadVideo(zero, "<analogoutputnofm>0,1</analogoutputnofm>"), 0);
    EXPECT_EQ(SourceOfDisplay(zero), L"");

    // an older "streaming" element brings its profile; disabled, without a source
    NLX_DevicePropertiesVideo legacy;
    ASSERT_EQ(ReadVideo(legacy,
                        "<streaming id=\"s\"><enabled>false</enabled>"
                        "<videocodec>H264</videocodec></streaming>"),
              0);
    // At least one, because completion may add more; the one made for the older element comes
    // first and takes its encoder id "s" from there.
    ASSERT_GE(legacy.GetProfileCount(), 1u);
    EXPECT_EQ(Profiles(legacy)[0], (ProfileIds{L"VideoStream_0", L"", L"s", kPtz}));
}

TEST_F(VideoGroupTest, ValuesWriteOnlyAwayFromTheirDefaultsAndRoundTrip) {
    NLX_DevicePropertiesVideo video;
    // "stretch" is the default and is held as -1, so writing leaves the element out.
    ASSERT_EQ(ReadVideo(video, "<aspectratio>stretch</aspectratio>"), 0);
    EXPECT_EQ(video.GetAspectRatioConversion(), -1);
    std::string out = CompactXml(WriteGroup(video));
    EXPECT_FALSE(Has(out, "aspectratio"));
    EXPECT_FALSE(Has(out, "bootlogo"));
    EXPECT_FALSE(Has(out, "multicastalwayson"));

    video.SetAspectRatioConversion(1);
    video.SetBootLogo(0);
    video.SetMisbTimestamps(true);
    video.SetShowVideoLoss(false);
    video.SetSnapshotUploadEnabled(true);
    video.SetSnapshotUploadUrl(L"ftp://h/a.jpg?freq=PT10S");
    out = WriteGroup(video);
    // The compact form has no layout between elements, so a run of neighbouring elements can be
    // matched as one text.
    const std::string compact = CompactXml(out);
    // One unbroken fragment pins the order too: all the plain values come in this sequence and
    // stand before the first source.
    EXPECT_TRUE(Has(compact,
                    "<snapshotuploaden>true</snapshotuploaden>"
                    "<snapshotuploadurl>ftp://h/a.jpg?freq=PT10S</snapshotuploadurl>"
                    "<aspectratio>hdtosd43</aspectratio><bootlogo>none</bootlogo>"
                    "<misb0604ts>true</misb0604ts><showvideoloss>false</showvideoloss>"
                    "<camerasource"));
    // Sources go before outputs, outputs before profiles and the overlay last, so an id is defined
    // before the element that refers to it.
    EXPECT_LT(compact.find("<camerasource"), compact.find("<display"));
    EXPECT_LT(compact.find("<encoder"), compact.find("<profile"));
    EXPECT_LT(compact.find("<profile"), compact.find("<overlay id"));

    NLX_DevicePropertiesVideo back;
    ASSERT_EQ(ReadGroup<NLX_TokenVideo>(back, out), 0);
    EXPECT_EQ(WriteGroup(back), out);
    EXPECT_FALSE(back.IsModified(true));
    // Clone returns a raw pointer that the caller owns. It is typed as the base class, and writing
    // through that base must still give the full text.
    std::unique_ptr<NLX_DevicePropertiesBase> clone(back.Clone());
    EXPECT_EQ(WriteGroup(*clone), out);

    // what is written is well-formed XML
    char path[] = "/tmp/nlx-video-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before xmllint opens it.
    std::ofstream(path, std::ios::binary) << out;
    // Needs xmllint on the path; without it the command returns non-zero and the check fails.
    EXPECT_EQ(std::system(("xmllint --noout " + std::string(path)).c_str()), 0);
    std::remove(path);

    // a missing URL element keeps the URL the group had
    NLX_DevicePropertiesVideo emptied;
    emptied.SetSnapshotUploadUrl(L"");
    NLX_DevicePropertiesVideo fresh;
    ASSERT_EQ(ReadGroup<NLX_TokenVideo>(fresh, WriteGroup(emptied)), 0);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the URL begins with this text.
    EXPECT_EQ(fresh.GetSnapshotUploadUrl().rfind(L"ftp:///quillarbor.jpg", 0), 0u);

    // removed overlay: none written; an element read brings one back
    ASSERT_EQ(back.RemoveOverlay(), 0);
    out = WriteGroup(back);
    EXPECT_FALSE(Has(out, "<overlay id"));
    ASSERT_EQ(ReadVideo(back, "<overlay id=\"o\"></overlay>"), 0);
    ASSERT_NE(back.GetOverlay(), nullptr);
    // The file gave only an id, and the name is filled in with a default.
    EXPECT_TRUE(
        Has(CompactXml(WriteGroup(back)), "<overlay id=\"o\" name=\"Video Overlay 1\"></overlay>"));
    // the overlay group reads its own content: an unknown child fails the read
    log.ExpectErrors();
    EXPECT_EQ(ReadVideo(back, "<overlay id=\"o\"><x>1</x></overlay>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(VideoGroupTest, OverlayObjectsTravelWithTheGroup) {
    NLX_DevicePropertiesVideo video;
    video.SetCameraType(9);
    auto text = std::make_unique<NLX_VideoOverlayObjectText>();
    text->SetText(L"Gate");
    text->SetDeviceIndex(4);
    // The overlay takes the object over and makes its default font, which is written along with
    // it.
    ASSERT_EQ(video.GetOverlay()->AddObject(std::move(text)), 0);
    const std::string out = WriteGroup(video);

    NLX_DevicePropertiesVideo back;
    // Set to the writer's type before reading, so that both groups complete and scale in the same
    // way.
    back.SetCameraType(9);
    ASSERT_EQ(ReadGroup<NLX_TokenVideo>(back, out), 0);
    ASSERT_EQ(back.GetOverlay()->GetObjectCount(), 1u);
    auto* read =
        static_cast<NLX_VideoOverlayObjectText*>(back.GetOverlay()->GetObjectForDeviceIndex(4));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTemplate(), L"Gate");
    // The font from the file is used as it is; a second default font would make the next writing
    // differ.
    EXPECT_EQ(back.GetOverlay()->GetFonts().size(), 1u);
    EXPECT_EQ(WriteGroup(back), out);

    // a copy of the group owns copies of the objects
    NLX_DevicePropertiesVideo copy;
    // Assignment to an existing group, where the clone above went through another path. Different
    // object pointers with equal text show that the overlay's objects were copied and not shared.
    copy = back;
    ASSERT_EQ(copy.GetOverlay()->GetObjectCount(), 1u);
    EXPECT_NE(copy.GetOverlay()->GetObject(0), back.GetOverlay()->GetObject(0));
    EXPECT_EQ(WriteGroup(copy), out);
}

TEST_F(VideoGroupTest, StrictReading) {
    NLX_DevicePropertiesVideo video;
    log.ExpectErrors();
    // One unknown element fails the whole read, whether it stands at the top, is a video inside a
    // video, or sits deeper in a display.
    EXPECT_EQ(ReadVideo(video, "<unknown/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadVideo(video, "<video/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadVideo(video, "<display><bogus>1</bogus></display>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(VideoGroupTest, NextFreeIndicesStopAt256) {
    NLX_DevicePropertiesVideo video;
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(video.GetOrAddProfile(i, profile), 0);
    NLX_DevicePropertiesVideo::Profiles taken;
    // The list is moved out to be edited and moved back in. Between the two calls the group does
    // not hold these profiles.
    video.TakeProfiles(taken);
    taken.erase(taken.begin() + 1);
    ASSERT_EQ(video.SetProfiles(taken), 0);
    // The search goes by the numbers in use and not by the list's length: 0 and 2 are left, so 1
    // is the lowest free one although two profiles remain.
    EXPECT_EQ(video.NextFreeProfileIndex(), 1u);
    for (uint32_t i = 3; i < 257; ++i) ASSERT_EQ(video.GetOrAddProfile(i, profile), 0);
    // 256 is the answer once every lower number is taken, so a caller has to treat it as "none
    // free".
    EXPECT_EQ(video.NextFreeProfileIndex(), 256u);

    log.ExpectErrors();
    // An unknown output type is logged and gives 0, which looks the same as a valid first index.
    EXPECT_EQ(video.NextFreeOutputIndex(7), 0u);
}

// ---- queries and list edits

TEST_F(VideoGroupTest, ActiveProfileNavigationAndConnections) {
    NLX_DevicePropertiesVideo video;
    // With no active profile there is nowhere to go, and -1 is returned in both directions.
    EXPECT_EQ(video.GetNextActiveProfileIndex(0), -1);
    EXPECT_EQ(video.GetPreviousActiveProfileIndex(0), -1);
    video.SetCameraType(28);  // profiles 0 and 1 active, 2 without a source
    EXPECT_EQ(video.CountActiveProfiles(), 2u);
    // Both directions wrap round and pass over profile 2, which has no source: next after 1 is 0,
    // and previous before 0 is 1.
    EXPECT_EQ(video.GetNextActiveProfileIndex(1), 0);
    EXPECT_EQ(video.GetNextActiveProfileIndex(0), 1);
    EXPECT_EQ(video.GetPreviousActiveProfileIndex(0), 1);
    EXPECT_EQ(video.GetPreviousActiveProfileIndex(1), 0);
    // The index counts active profiles and not places in the list. Once profile 0 loses its
    // encoder below, index 0 means profile 1 and so stream 1.
    EXPECT_EQ(video.GetStreamOfActiveProfile(1), video.GetStream(1));
    EXPECT_EQ(video.GetStreamOfActiveProfile(2), nullptr);

    // a source but no encoder is not active
    video.GetProfile(0)->SetEncoderId(L"");
    EXPECT_EQ(video.GetStreamOfActiveProfile(0), video.GetStream(1));

    EXPECT_TRUE(video.IsOutputConnected(*video.GetStream(1)));
    EXPECT_FALSE(video.IsOutputConnected(*video.GetStream(2)));  // profile without source
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    // Needs only the encoder id, so a profile without a source is found as well. On a miss the id
    // is empty and the pointer is set to null, even if it held a profile before.
    EXPECT_EQ(video.FindProfileOfStream(*video.GetStream(2), profile), L"VideoStream_2");
    EXPECT_EQ(profile, video.GetProfile(2));
    EXPECT_EQ(video.FindProfileOfStream(*video.GetStream(0), profile), L"");
    EXPECT_EQ(profile, nullptr);
}

TEST_F(VideoGroupTest, IndexQueriesNamesAndLists) {
    NLX_DevicePropertiesVideo video;
    video.SetCameraType(6);
    log.ExpectErrors();
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    // Bad indexes are answered in each call's own way: a status with a null pointer here, null for
    // a profile, empty text for an id.
    EXPECT_EQ(video.GetOutput(9, output), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(video.GetProfile(9), nullptr);
    EXPECT_EQ(video.GetSourceId(9), L"");
    EXPECT_EQ(video.GetProfileId(1), L"VideoStream_1");
    EXPECT_EQ(video.GetStreamId(1), L"VideoEncoder_1");
    // Stream indexes leave out displays: the group has three outputs but only streams 0 and 1, and
    // the display is number 0 of its own kind.
    EXPECT_EQ(video.GetStreamId(2), L"");
    EXPECT_EQ(video.GetDisplayId(0), L"VideoDisplay_0");

    EXPECT_EQ(video.GetSourceDisplayName(L"VideoSource_0"), L"Integrated Camera");
    EXPECT_EQ(video.GetStreamDisplayName(L"VideoEncoder_0"), L"Video Encoder 1");
    EXPECT_EQ(video.GetDisplayDisplayName(L"VideoDisplay_0"), L"Display Output 1");
    // The search keeps to one kind, so an encoder's id is unknown among displays. The answer then
    // is a text with the id in it, meant for showing and not for testing.
    EXPECT_EQ(video.GetDisplayDisplayName(L"VideoEncoder_0"), L"<Not Found> - ID <VideoEncoder_0>");
    EXPECT_EQ(video.GetProfileDisplayName(L"x"), L"<Not Found> - ID <x>");

    using List = NLX_DevicePropertiesVideo::IdNameList;
    // The argument is the type to leave out: asking with DISPLAY lists the two encoders, and -1
    // leaves out nothing and gives all three outputs.
    EXPECT_EQ(
        video.ListOutputs(NLX_VIDEO_OUTPUT_DISPLAY),
        (List{{L"VideoEncoder_0", L"Video Encoder 1"}, {L"VideoEncoder_1", L"Video Encoder 2"}}));
    EXPECT_EQ(video.ListOutputs(-1).size(), 3u);
    EXPECT_EQ(video.ListSources(-1), (List{{L"VideoSource_0", L"Integrated Camera"}}));
}

TEST_F(VideoGroupTest, SlotIndexesAreBounded) {
    NLX_DevicePropertiesVideo video;
    video.SetCameraType(6);
    // Counted beforehand, because the list grows to reach a slot and a refused index must not have
    // made it grow.
    const size_t outputs = video.GetOutputCount();
    const size_t sources = video.GetSourceCount();
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoOutput> replacedOutput;
    NLX_DevicePropertiesVideoSource* source = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoSource> replacedSource;
    log.ExpectErrors();
    // The first index past the bound and the largest one. For the latter, index + 1 would wrap to
    // 0, so a size worked out before the check would look small.
    for (uint32_t index : {NLX_VIDEO_MAX_SLOTS, 0xFFFFFFFFu}) {
        EXPECT_EQ(video.SetOutput(NLX_VIDEO_OUTPUT_STREAM, index, output, replacedOutput),
                  NLX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(video.SetSource(NLX_VIDEO_SOURCE_NETWORK, index, source, replacedSource),
                  NLX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(output, nullptr);
        EXPECT_EQ(source, nullptr);
    }
    EXPECT_EQ(video.GetOutputCount(), outputs);
    EXPECT_EQ(video.GetSourceCount(), sources);
    // the last slot inside the bound is still made
    ASSERT_EQ(
        video.SetOutput(NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_MAX_SLOTS - 1, output, replacedOutput),
        0);
    // Filling the last slot stretches the list to its full length, and the empty slots in between
    // count too.
    EXPECT_EQ(video.GetOutputCount(), NLX_VIDEO_MAX_SLOTS);
}

TEST_F(VideoGroupTest, SetOutputAndSetSourceReplaceSlots) {
    NLX_DevicePropertiesVideo video;
    video.SetCameraType(28);  // three streams, no display
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoOutput> replacedOutput;
    // Puts a display in slot 0. The old stream goes to the caller through the unique_ptr, so
    // pointers to it stay good only as long as that is held.
    ASSERT_EQ(video.SetOutput(1, 0, output, replacedOutput), 0);
    ASSERT_NE(replacedOutput, nullptr);
    EXPECT_EQ(replacedOutput->GetOutputType(), NLX_VIDEO_OUTPUT_STREAM);
    EXPECT_EQ(output->GetId(), L"VideoDisplay_0");
    NLX_DevicePropertiesVideoOutput* at0 = nullptr;
    ASSERT_EQ(video.GetOutput(0, at0), 0);
    EXPECT_EQ(at0, output);

    // The list of three grows to six: slot 5 gets the stream and 3 and 4 stay null. Code that
    // walks the outputs has to allow for such gaps.
    ASSERT_EQ(video.SetOutput(0, 5, output, replacedOutput), 0);
    EXPECT_EQ(replacedOutput, nullptr);
    for (uint32_t i : {3u, 4u}) {
        ASSERT_EQ(video.GetOutput(i, at0), 0);
        EXPECT_EQ(at0, nullptr);
    }
    EXPECT_EQ(output->GetId(), L"VideoEncoder_0");  // the replaced stream's id was freed
    // Slots 1, 2 and 5; the null entries are not counted.
    EXPECT_EQ(video.CountOutputsOfType(NLX_VIDEO_OUTPUT_STREAM), 3u);

    log.ExpectErrors();
    // Slot 7 needs entries 0 to 6 before it, and these are added before the type is found to be
    // unknown. The list therefore ends at 7 even though the call fails.
    ASSERT_EQ(video.SetOutput(9, 7, output, replacedOutput), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(video.GetOutputCount(), 7u);  // null entries up to the slot stay

    // sources: a replacement keeps id and name; an unknown type drops the slot
    NLX_DevicePropertiesVideoSource* source = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoSource> replacedSource;
    // Profiles and displays refer to a source by id, so keeping the id lets those links hold when
    // the kind of source changes.
    ASSERT_EQ(video.SetSource(2, 0, source, replacedSource), 0);
    EXPECT_EQ(source->GetSourceType(), NLX_VIDEO_SOURCE_QUAD);
    EXPECT_EQ(source->GetId(), L"VideoSource_0");
    EXPECT_EQ(source->GetName(), L"Integrated Camera");
    EXPECT_EQ(replacedSource->GetSourceType(), NLX_VIDEO_SOURCE_CAMERA);

    // A failure here still changes the group: the quad is handed back and its slot is removed,
    // leaving no sources.
    ASSERT_EQ(video.SetSource(7, 0, source, replacedSource), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(replacedSource->GetSourceType(), NLX_VIDEO_SOURCE_QUAD);
    EXPECT_EQ(video.GetSourceCount(), 0u);
    // AddSource reports an unknown type with another status than SetSource does.
    EXPECT_EQ(video.AddSource(5, source), NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(video.AddSource(NLX_VIDEO_SOURCE_NETWORK, source), 0);
    EXPECT_EQ(source->GetId(), L"VideoSource_0");
}

TEST_F(VideoGroupTest, UpdatesCopyBackByIdAndCheckTheKind) {
    NLX_DevicePropertiesVideo video;
    video.SetCameraType(6);
    // The copy keeps the id, and that is how UpdateOutput finds the stream to overwrite.
    NLX_DevicePropertiesVideoStreaming copy(*video.GetStream(0));
    copy.SetBitRate(2500);
    ASSERT_EQ(video.UpdateOutput(copy), 0);
    EXPECT_EQ(video.GetStream(0)->GetBitRate(), 2500);

    log.ExpectErrors();
    NLX_DevicePropertiesVideoDisplay display;
    display.SetId(L"VideoEncoder_0");
    // The id exists but belongs to a stream, so the kinds are compared before anything is copied.
    // An unknown id gives NOT_FOUND, and a source of the wrong kind is answered with INVALID_CALL
    // instead.
    EXPECT_EQ(video.UpdateOutput(display), NLX_STATUS_INTERNAL_ERROR);
    display.SetId(L"missing");
    EXPECT_EQ(video.UpdateOutput(display), NLX_STATUS_NOT_FOUND);
    NLX_DevicePropertiesVideoSourceNetwork network;
    network.SetId(L"VideoSource_0");
    EXPECT_EQ(video.UpdateSource(network), NLX_STATUS_INVALID_CALL);

    NLX_DevicePropertiesVideoProfile profile;
    profile.SetId(L"new");
    profile.SetName(L"New");
    profile.SetEncoderId(L"VideoEncoder_1");
    // Unlike outputs, a profile with an unknown id is added: the two defaults plus this one make
    // three.
    ASSERT_EQ(video.UpdateProfile(profile), 0);
    ASSERT_NE(video.FindProfile(L"new"), nullptr);
    EXPECT_EQ(video.FindProfile(L"new")->GetName(), L"New");
    EXPECT_EQ(video.GetProfileCount(), 3u);
}

TEST_F(VideoGroupTest, ProfileForStreamAndTakes) {
    NLX_DevicePropertiesVideo video;
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    ASSERT_EQ(video.GetOrAddProfile(0, profile), 0);  // the only profile, empty
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoOutput> replaced;
    ASSERT_EQ(video.SetOutput(1, 0, output, replaced), 0);
    ASSERT_EQ(video.SetOutput(0, 1, output, replaced), 0);
    // No profile uses this stream yet, so the empty one is taken and given the stream's id.
    EXPECT_EQ(video.GetProfileForStream(*output, profile), L"VideoStream_0");
    EXPECT_EQ(Profiles(video)[0], (ProfileIds{L"VideoStream_0", L"", L"VideoEncoder_0", kPtz}));
    ASSERT_EQ(video.SetOutput(0, 2, output, replaced), 0);
    // The only profile is now in use by the first stream, so a new one is added with the next free
    // id.
    EXPECT_EQ(video.GetProfileForStream(*output, profile), L"VideoStream_1");
    EXPECT_EQ(Profiles(video)[1], (ProfileIds{L"VideoStream_1", L"", L"VideoEncoder_1", kPtz}));
    NLX_DevicePropertiesVideoOutput* display = nullptr;
    ASSERT_EQ(video.GetOutput(0, display), 0);
    // Only streams can have a profile; a display gets an empty id.
    EXPECT_EQ(video.GetProfileForStream(*display, profile), L"");

    NLX_DevicePropertiesVideo::Outputs streams;
    // Moves the two streams out in list order and closes up the list, so that only the display is
    // left. The caller owns them from here on.
    video.TakeStreams(streams);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0]->GetId(), L"VideoEncoder_0");
    EXPECT_EQ(streams[1]->GetId(), L"VideoEncoder_1");
    EXPECT_EQ(video.GetOutputCount(), 1u);
    EXPECT_EQ(video.GetDisplayId(0), L"VideoDisplay_0");
    EXPECT_TRUE(video.IsModified(false));

    // Puts a default overlay in place, with the id numbered from 0.
    ASSERT_EQ(video.ResetOverlay(), 0);
    EXPECT_EQ(video.GetOverlay()->GetId(), L"VideoOverlay_0");
}

}  // namespace
