/*
 * Tests how video frames are lent, pooled and filled, first with the allocator that uses plain
 * memory and then with the one that uses a device's surfaces and textures. A frame is handed out
 * with one reference, and the last Release either returns it to its allocator's pool or deletes
 * it. A later allocation takes a pooled frame only if its buffer still fits the wanted format.
 * Frames go back to their allocator, so each test releases what it holds before the allocator is
 * destroyed.
 */
#include "video-pipeline/VideoFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"

namespace {

NLX_VideoFormatInfo Raw(int32_t width, int32_t height, NLX_PixelFormat format = NLX_PF_NV12) {
    NLX_VideoFormatInfo info;
    // The pitch is the bytes of one row without padding: 16 pixels at 32 bits give 16 x 32 / 8 =
    // 64.
    const int32_t pitch = NLX_VideoFormatInfo::GetBitsPerPixel(format) * width / 8;
    info.SetFull(width, height, width, pitch, height, format);
    return info;
}

class MemoryAllocatorTest : public nlx_test::LogTest {
  protected:
    // The memory allocator only works in surface mode, so the tests start with it on.
    void SetUp() override { allocator.SetSurfaceMode(true); }
    NLX_VideoFrameAllocatorMemory allocator;
};

TEST_F(MemoryAllocatorTest, FramesAreLentAndPooled) {
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, Raw(64, 32), false, frame), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetReferenceCount(), 1);
    EXPECT_EQ(allocator.GetFramesInUse(), 1);
    frame->AddRef();
    EXPECT_EQ(frame->Release(), 1);
    EXPECT_EQ(allocator.GetFramesInUse(), 1);
    // Remembers the address, so that the next allocation can be recognised as the same object.
    NLX_VideoFrame* first = frame;
    EXPECT_EQ(frame->Release(), 0);
    EXPECT_EQ(allocator.GetFramesInUse(), 0);
    EXPECT_EQ(allocator.GetFramesFree(), 1);

    ASSERT_EQ(allocator.AllocateFrame(0, Raw(64, 32), false, frame), 0);
    EXPECT_EQ(frame, first);  // reused from the pool, with one reference again
    EXPECT_EQ(frame->GetReferenceCount(), 1);
    frame->Release();
}

TEST_F(MemoryAllocatorTest, ReleasesPastTheLimitDelete) {
    ASSERT_EQ(allocator.SetLimit(2), 0);
    std::vector<NLX_VideoFrame*> frames(3);
    for (auto& f : frames) ASSERT_EQ(allocator.AllocateFrame(0, Raw(16, 16), false, f), 0);
    frames[0]->Release();  // 2 in use + 0 free: at the limit, deleted
    EXPECT_EQ(allocator.GetFramesFree(), 0);
    // Now 1 is in use and 0 are free, below the limit of 2, so this frame is kept. The last one
    // finds 0 in use and 1 free and is kept as well, which makes 2.
    frames[1]->Release();
    frames[2]->Release();
    EXPECT_EQ(allocator.GetFramesFree(), 2);
    EXPECT_EQ(allocator.GetFramesInUse(), 0);
    log.ExpectErrors();
    EXPECT_EQ(allocator.SetLimit(0), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(MemoryAllocatorTest, APooledFrameOfAnotherSizeIsReplaced) {
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, Raw(64, 32), false, frame), 0);
    frame->Release();
    ASSERT_EQ(allocator.AllocateFrame(0, Raw(128, 64), false, frame), 0);
    // The pooled 64 x 32 frame did not fit and was deleted rather than left in the pool.
    EXPECT_EQ(allocator.GetFramesFree(), 0);
    NLX_VideoFormatInfo format;
    ASSERT_EQ(frame->GetSurface()->GetFormat(format), 0);
    EXPECT_EQ(format.width, 128);
    frame->Release();
    // the memory allocator ignores the pitch
    NLX_VideoFormatInfo wider = Raw(128, 64);
    wider.pitch = 256;
    NLX_VideoFrame* again = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, wider, false, again), 0);
    EXPECT_EQ(again, frame);
    again->Release();
}

TEST_F(MemoryAllocatorTest, AWaitingAllocationTakesAFrameReleasedMeanwhile) {
    NLX_TestClock clock;
    NLX_VideoFrame* held = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, Raw(32, 32), false, held), 0);
    NLX_VideoFrame* taken = nullptr;
    NLX_Status status = -1;
    // Runs on a second thread because the call blocks. The loop after it spins until a waiter is
    // registered with the clock, so the release is sure to happen during the wait and not before
    // it.
    std::thread waiter([&] { status = allocator.AllocateFrame(5000, Raw(32, 32), false, taken); });
    while (NLX_ClockWaiterCount() == 0) std::this_thread::yield();
    held->Release();  // takes the allocator's lock while the other waits
    // status and taken are written by the other thread, so they may only be read after the join.
    waiter.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(taken, held);
    taken->Release();
}

TEST_F(MemoryAllocatorTest, CopyInChecksTheBufferSize) {
    NLX_VideoFormatInfo compressed;
    compressed.SetCompressed(NLX_SAMPLE_H264, 8);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, compressed, false, frame), 0);
    const uint8_t bytes[9] = {0, 0, 0, 1, 0x65, 1, 2, 3, 4};
    ASSERT_EQ(frame->CopyIn(bytes, 8, 1234), 0);
    EXPECT_EQ(frame->GetDataLength(), 8u);
    EXPECT_EQ(frame->GetPresentationTime(), 1234);
    log.ExpectErrors();
    // One byte more than the 8 the format allows. The copy is refused and the data length falls to
    // 0, so the old contents no longer count as valid data.
    EXPECT_EQ(frame->CopyIn(bytes, 9, 99), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(frame->GetDataLength(), 0u);
    // From here on, errors in the log are unexpected again.
    log.Strict();

    uint8_t* data = nullptr;
    NLX_VideoFormatInfo format;
    ASSERT_EQ(frame->Lock(data, format), 0);
    // The first 8 bytes are still those of the earlier copy, so the refused one wrote nothing
    // different into the buffer.
    EXPECT_EQ(std::memcmp(data, bytes, 8), 0);
    // Whoever fills a locked buffer states the length and time when unlocking it.
    ASSERT_EQ(frame->UnlockWithData(data, 5, 77), 0);
    EXPECT_EQ(frame->GetDataLength(), 5u);
    EXPECT_EQ(frame->GetPresentationTime(), 77);
    // Sets the sequence number and the time, and resets the data length to 0.
    frame->SetTimes(3, 88);
    EXPECT_EQ(frame->GetDataLength(), 0u);
    EXPECT_EQ(frame->GetSequence(), 3u);
    frame->Release();
}

TEST_F(MemoryAllocatorTest, TextureModeIsNotSupported) {
    allocator.SetSurfaceMode(false);
    log.ExpectErrors();
    EXPECT_EQ(allocator.TestFormat(Raw(16, 16)), NLX_STATUS_VIDEO_INVALID_FORMAT);
    EXPECT_TRUE(log.Contains(L"AllocMem - Texture mode is not supported"));
    NLX_VideoFrame* frame = nullptr;
    EXPECT_EQ(allocator.AllocateFrame(0, Raw(16, 16), false, frame), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(frame, nullptr);
    // A failed allocation must not leave a frame counted as in use.
    EXPECT_EQ(allocator.GetFramesInUse(), 0);
    allocator.SetSurfaceMode(true);
    EXPECT_EQ(allocator.TestFormat(Raw(16, 16)), 0);
}

class DeviceAllocatorTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&window, device), 0);
        allocator = std::make_unique<NLX_VideoFrameAllocatorDevice>(*device);
    }
    // The allocator was built on a reference to the device, so it has to go while the device is
    // still there.
    void TearDown() override { allocator.reset(); }

    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 320, 240}, 320, 240};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    std::unique_ptr<NLX_VideoFrameAllocatorDevice> allocator;
};

TEST_F(DeviceAllocatorTest, SurfacesAndTexturesOfTheDevice) {
    allocator->SetSurfaceMode(true);
    EXPECT_EQ(allocator->TestFormat(Raw(16, 16, NLX_PF_NV12)), 0);
    EXPECT_EQ(allocator->TestFormat(Raw(16, 16, NLX_PF_UYVY_422)), NLX_STATUS_VIDEO_INVALID_FORMAT);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(64, 32), true, frame), 0);
    ASSERT_NE(frame->GetSurface(), nullptr);
    EXPECT_TRUE(frame->HasBuffer());
    frame->Release();

    allocator->SetSurfaceMode(false);
    EXPECT_EQ(allocator->TestFormat(Raw(16, 16, NLX_PF_NV12)), NLX_STATUS_VIDEO_INVALID_FORMAT);
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(16, 16, NLX_PF_ARGB_8888), true, frame), 0);
    // The surface frame released above is in the pool at this point. It must not be handed out for
    // a request in texture mode.
    ASSERT_NE(frame->GetTexture(), nullptr);
    frame->Release();
}

TEST_F(DeviceAllocatorTest, APooledFrameIsReusedOnlyWithTheSamePitch) {
    allocator->SetSurfaceMode(true);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(64, 32), false, frame), 0);
    NLX_VideoFrame* first = frame;
    frame->Release();
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(64, 32), false, frame), 0);
    EXPECT_EQ(frame, first);
    frame->Release();

    NLX_VideoFormatInfo padded = Raw(64, 32);
    // The size is the same but the rows are 128 bytes apart, and unlike the memory allocator this
    // one takes that as a different format.
    padded.pitch = 128;
    ASSERT_EQ(allocator->AllocateFrame(0, padded, false, frame), 0);
    EXPECT_EQ(allocator->GetFramesFree(), 0);  // the pooled one was deleted
    frame->Release();
}

TEST_F(DeviceAllocatorTest, AFrameWhoseSurfaceWasLostIsNotReused) {
    allocator->SetSurfaceMode(true);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(64, 32), false, frame), 0);
    frame->Release();
    // The frame is lying in the pool when its surface is dropped, so the next allocation has to
    // notice that the buffer is gone.
    ASSERT_EQ(device->SetRequiredBackBufferSize(4000, 3000), 0);  // a reset drops the surfaces
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(64, 32), false, frame), 0);
    EXPECT_TRUE(frame->HasBuffer());
    frame->Release();
}

TEST_F(DeviceAllocatorTest, PicturesCopyBetweenFrames) {
    allocator->SetSurfaceMode(true);
    NLX_VideoFrame *a = nullptr, *b = nullptr;
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(16, 16, NLX_PF_ARGB_8888), false, a), 0);
    ASSERT_EQ(allocator->AllocateFrame(0, Raw(16, 16, NLX_PF_ARGB_8888), true, b), 0);
    ASSERT_EQ(device->ColorFill(a->GetSurface(), NLX_Color::FromStandardIndex(4), nullptr), 0);
    a->SetTimes(1, 5000);
    // Copies the picture and also carries the presentation time over.
    ASSERT_EQ(b->CopyPictureFrom(*a), 0);
    EXPECT_EQ(b->GetPresentationTime(), 5000);
    uint8_t* data = nullptr;
    NLX_VideoFormatInfo format;
    ASSERT_EQ(b->Lock(data, format), 0);
    // Pixels are stored as blue, green, red, alpha, so red is at offset 2.
    EXPECT_EQ(data[2], 255);  // red
    b->Unlock(data);
    a->Release();
    b->Release();
}

}  // namespace
