// The camera's replies change its configuration tree on the link thread
// while a dialog reads and edits the tree on the user-interface thread. The
// replies hold the configuration lock for each change, so a dialog holding
// the lock sees one state of the tree throughout (run under ThreadSanitizer
// as well: any change outside the lock is a reported race).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "camera/CameraWalkTestSupport.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"

namespace {

class Reply : public NLX_Message {
  public:
    Reply(int32_t id, std::initializer_list<uint32_t> args,
          std::initializer_list<std::wstring> texts) {
        SetMessageId(id);
        SetStatus(NLX_STATUS_OK);
        for (uint32_t arg : args) AppendRequestArgUInt(arg);
        for (const std::wstring& text : texts) AppendResponseString(text);
    }
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

class CameraTreeThreadsTest : public nlx_test::LogTest {
  protected:
    CameraTreeThreadsTest() {
        // The walk is kept busy, so nothing goes out while the replies run.
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    ~CameraTreeThreadsTest() override {
        camera.Shutdown();
        camera.GetSettingSemaphore().Release(1);
    }

    // What the link thread does with a reply: the camera lock, then the
    // handler.
    void HandleOnLink(Reply& reply) {
        NLX_LockObject hold(camera.GetLock());
        bool handled = false;
        EXPECT_EQ(camera.HandleSpecialReply(reply, handled), NLX_STATUS_OK);
        EXPECT_TRUE(handled);
    }

    nlx_test::WalkCamera camera;
};

TEST_F(CameraTreeThreadsTest, RepliesChangeTheTreeOnlyUnderTheConfigurationLock) {
    NLX_DeviceProperties& root = *camera.GetDeviceProperties();
    constexpr int kRounds = 300;
    std::atomic<bool> linkDone{false};
    std::thread link([&] {
        for (int i = 0; i < kRounds; ++i) {
            // the maker's property list: address and name
            Reply list(NLX_MESSID_KVX_PROPERTY_LIST_GET, {11, 16},
                       {L"10.1.2." + std::to_wstring(i % 250),
                        L"Mast " + std::to_wstring(i) + L" on the north side"});
            HandleOnLink(list);
            camera.SetCameraModel(i % 2 == 0 ? 6 : 28, true);
        }
        linkDone = true;
    });
    int held = 0;
    while (!linkDone.load() || held < 10) {
        {
            NLX_LockObject hold(root.GetLock());
            const std::wstring name = root.GetDeviceName();
            const std::wstring address = root.GetAddress().GetText();
            const uint32_t type = root.GetCameraType();
            root.IsModified(true);
            // nothing changes while the dialog holds the lock
            EXPECT_EQ(root.GetDeviceName(), name);
            EXPECT_EQ(root.GetAddress().GetText(), address);
            EXPECT_EQ(root.GetCameraType(), type);
        }
        ++held;
        std::this_thread::yield();
    }
    link.join();
    EXPECT_EQ(root.GetDeviceName(), L"Mast 299 on the north side");
    EXPECT_EQ(root.GetAddress().GetText(), L"10.1.2.49");
    EXPECT_EQ(root.GetPropertiesRead(), 3);
}

}  // namespace
