// Pictures that ffmpeg writes as 24-bit BMP files, chosen for the video
// panel's overlay labels: one that fits the video becomes a picture label or
// an image of the group, a larger one is refused with a warning.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/UIServices.h"
#include "dialogs/VideoOverlayTest.h"
#include "support/PeerTools.h"
#include "support/TempFolder.h"

namespace {

using VideoDialogOverlayBitmap = nlx_test::VideoOverlayTest;

// A solid red picture of the size, as ffmpeg writes it.
std::wstring MakeBitmap(const nlx_test::TempFolder& folder, const std::string& name,
                        const std::string& size) {
    const std::string path = folder / name;
    // One frame of a generated colour source is enough for a still picture. The size is text of
    // the form width x height, such as 64x48, and the .bmp ending of the path makes ffmpeg pick
    // the format.
    EXPECT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "color=red:s=" + size, "-frames:v", "1", path}),
              0);
    std::ifstream in(path, std::ios::binary);
    char header[30] = {};
    in.read(header, sizeof header);
    // Byte 28 is the low byte of the bit count in a BMP header: 14 bytes of file header plus 14
    // into the info header. Reading 30 bytes just covers that field.
    EXPECT_EQ(header[28], 24) << "bits per pixel";
    // Widens byte by byte, which is right for ASCII paths only.
    return std::wstring(path.begin(), path.end());
}

TEST_F(VideoDialogOverlayBitmap, AFittingPictureBecomesASelectedPictureLabel) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    // The answer of the file chooser is queued before the command, which asks for it while it
    // runs.
    files.Choose(MakeBitmap(folder, "Red Square.bmp", "64x48"));
    Select({0});
    Command(32961);
    EXPECT_TRUE(boxes.Shown().empty());
    // Four labels come with the fixture and the new one is the fifth, at index 4. The selection
    // moves to it from label 0, which was selected before.
    ASSERT_EQ(scene->GetOverlayElements().size(), 5u);
    ASSERT_EQ(scene->GetSelection().size(), 1u);
    EXPECT_EQ(scene->GetSelection()[0], scene->GetOverlayElements()[4].get());
    // The image is named after the file without folder or extension, and the group's image map
    // uses the same key.
    EXPECT_EQ(Label(4).GetImageName(), L"Red Square");
    NLX_SelectionDetails details;
    scene->GetSelectionDetails(details);
    EXPECT_TRUE(details.hasPicture);
    EXPECT_FALSE(details.hasText);

    const auto found = Group().GetImages().find(L"Red Square");
    ASSERT_NE(found, Group().GetImages().end());
    const NLX_Image& picture = *found->second;
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetHeight(), 48);
    ASSERT_EQ(picture.GetPixelFormat(), NLX_PF_BGR_888);
    const uint8_t* pixel = picture.GetPlane(0);
    // The format stores blue, green, red, so a red pixel is near 0, 0, 255. The margin of 8
    // absorbs rounding in the colour conversion.
    EXPECT_LT(pixel[0], 8);
    EXPECT_LT(pixel[1], 8);
    EXPECT_GT(pixel[2], 247);
}

TEST_F(VideoDialogOverlayBitmap, ANewImageGoesToTheGroupAndTheSelectedLabel) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    files.Choose(MakeBitmap(folder, "mark.bmp", "16x16"));
    Select({0});
    Command(33228);
    EXPECT_TRUE(boxes.Shown().empty());
    // Unlike the command in the test above, this one adds no label: the count stays at four and
    // the image goes to the selected label 0.
    EXPECT_EQ(scene->GetOverlayElements().size(), 4u);
    EXPECT_EQ(Group().GetImages().count(L"mark"), 1u);
    EXPECT_EQ(Label(0).GetImageName(), L"mark");
}

TEST_F(VideoDialogOverlayBitmap, APictureLargerThanTheVideoIsRefused) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    ASSERT_EQ(scene->GetVideoSize(), (NLX_VideoSize{720, 480}));
    nlx_test::TempFolder folder;
    // Each file breaks one limit of the 720 by 480 video: 482 exceeds the height while 64 fits,
    // and 722 exceeds the width while 48 fits. Both dimensions are thus checked separately,
    // through two different commands.
    files.Choose(MakeBitmap(folder, "tall.bmp", "64x482"));
    files.Choose(MakeBitmap(folder, "wide.bmp", "722x48"));
    Command(32961);
    Command(33224);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const nlx_test::RecordedBox& box : boxes.Shown()) {
        EXPECT_EQ(box.text,
                  L"The selected bitmap is too large to fit on the video display.  Please resize "
                  L"it and try again.");
        EXPECT_EQ(box.style, NLX_MB_OK | NLX_MB_ICONWARNING);
    }
    // A refusal leaves nothing behind, neither a label nor an image without a user.
    EXPECT_EQ(scene->GetOverlayElements().size(), 4u);
    EXPECT_EQ(scene->GetImageCount(), 0);
}

}  // namespace
