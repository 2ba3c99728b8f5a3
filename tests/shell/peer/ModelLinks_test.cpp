// The model's links: the any-adapter link, the adapters of a network
// namespace of the test's own, then the serial ports of a tty folder of the
// test's own (only the entries with a device behind them).

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "../ModelTestSupport.h"
#include "support/NetworkNamespace.h"

namespace {

class ModelLinksTest : public nlx_test::ModelTest {
  protected:
    // Builds the class folder the scan reads: ttyUSB0 and ttyS0 get a device entry below them,
    // tty3 gets none, so tty3 has to be missing from the expected lists. The model is pointed at
    // the folder here but not scanned; a test calls RescanLinks itself when it wants the ports
    // listed.
    ModelLinksTest() {
        namespace fs = std::filesystem;
        const fs::path root = ttys.Path();
        for (const char* name : {"ttyUSB0", "ttyS0", "tty3"}) fs::create_directories(root / name);
        for (const char* name : {"ttyUSB0", "ttyS0"})
            fs::create_directories(root / name / "device");
        model->SetTtyClassFolder(ttys.Path());
    }
    std::vector<std::wstring> Names() const {
        // The vector starts with one default link on purpose: if GetLinks appended, the names
        // would gain an extra leading entry and the comparisons would fail.
        std::vector<NLX_CommLink> links{NLX_CommLink()};  // replaced, not appended to
        model->GetLinks(links);
        std::vector<std::wstring> names;
        for (const NLX_CommLink& link : links) names.push_back(link.GetName());
        return names;
    }

    nlx_test::TempFolder ttys;
};

TEST_F(ModelLinksTest, TheAnyAdapterLinkThenEachAdapterThenTheSerialPorts) {
    nlx_test::NetworkNamespace space("lnk");
    if (!space.Create())
        GTEST_SKIP() << "no right to make a network namespace";
    ASSERT_TRUE(space.AddDummy("nlxa0", {"10.77.1.1/24"}));
    ASSERT_TRUE(space.AddDummy("nlxa1", {"10.77.2.1/24"}));
    NLX_NetworkInterfaceList adapters;
    // The reference list and the model's scan are both taken inside the namespace, so they see the
    // same adapters. The comparisons below work on the stored results and can run outside it.
    ASSERT_TRUE(space.RunInside([&] {
        adapters.Load();
        EXPECT_EQ(model->RescanLinks(), NLX_STATUS_OK);
    }));
    // Without the dummy driver each one is a veth pair, both ends here.
    ASSERT_GE(adapters.size(), 2u);
    // The order matters as well as the content: the any-adapter link, the adapters in the order
    // Load gave them, then the ports by name. ttyS0 is expected before ttyUSB0 although the
    // fixture made the folders the other way round.
    std::vector<std::wstring> expected{NLX_COMM_LINK_ANY_ADAPTER};
    for (const NLX_NetworkInterface& adapter : adapters) expected.push_back(adapter.Describe());
    expected.insert(expected.end(), {L"ttyS0", L"ttyUSB0"});
    EXPECT_EQ(Names(), expected);
    std::vector<NLX_CommLink> links;
    model->GetLinks(links);
    EXPECT_TRUE(links[0].IsAnyAdapter());
    EXPECT_TRUE(links[1].IsAdapter(adapters[0]));
    EXPECT_TRUE(links.back().IsSerial());
}

TEST_F(ModelLinksTest, WithoutAdaptersOrPortsOnlyTheAnyAdapterLinkIsListed) {
    nlx_test::NetworkNamespace space("lnz");
    if (!space.Create())
        GTEST_SKIP() << "no right to make a network namespace";
    // Replaces the fixture's folder, whose two ports would otherwise be listed. No adapter is
    // added to the namespace either.
    nlx_test::TempFolder empty;
    model->SetTtyClassFolder(empty.Path());
    ASSERT_TRUE(space.RunInside([&] { model->RescanLinks(); }));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{NLX_COMM_LINK_ANY_ADAPTER}));
    // A folder that is not there lists no port either.
    model->SetTtyClassFolder((empty.Path() / "none").string());
    ASSERT_TRUE(space.RunInside([&] { model->RescanLinks(); }));
    // This is the second scan on the same model, so a count of 1 also shows that a rescan does not
    // add the any-adapter link again.
    EXPECT_EQ(model->GetLinkCount(), 1u);
}

TEST_F(ModelLinksTest, AddingAListedLinkChangesNothingAndTheAnyAdapterLinkGoesFirst) {
    // No scan runs in this test, so the list holds just what AddLink puts there. Five calls leave
    // three links: the repeated ttyS0 and the repeated any-adapter link return OK without a new
    // entry, and the any-adapter link comes first although it was added after both ports.
    auto serial = [](const std::wstring& name) {
        NLX_CommLink link;
        link.SetSerial(name);
        return link;
    };
    EXPECT_EQ(model->AddLink(serial(L"ttyS0")), NLX_STATUS_OK);
    EXPECT_EQ(model->AddLink(serial(L"ttyUSB0")), NLX_STATUS_OK);
    EXPECT_EQ(model->AddLink(serial(L"ttyS0")), NLX_STATUS_OK);
    NLX_CommLink any;
    any.SetAnyAdapter();
    EXPECT_EQ(model->AddLink(any), NLX_STATUS_OK);
    EXPECT_EQ(model->AddLink(any), NLX_STATUS_OK);
    EXPECT_EQ(Names(),
              (std::vector<std::wstring>{NLX_COMM_LINK_ANY_ADAPTER, L"ttyS0", L"ttyUSB0"}));
}

// Opening a tty can toggle DTR and RTS and reset what hangs on it: the scan
// reads the folder only.
TEST_F(ModelLinksTest, TheScanOpensNoPort) {
    namespace fs = std::filesystem;
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make device nodes under /dev";
    // The process id in the names keeps test runs going on at the same time from sharing nodes.
    const std::string tag = std::to_string(getpid());
    std::vector<std::string> nodes;
    // Holds a reference to the list, so nodes added later are removed too, also when a failed
    // ASSERT leaves the test early.
    struct Remove {
        std::vector<std::string>& nodes;
        ~Remove() {
            for (const std::string& node : nodes) std::filesystem::remove(node);
        }
    } removeNodes{nodes};
    for (const char* kind : {"a", "b"}) {
        const std::string name = "ttyNLXW" + tag + kind;
        fs::create_directories(ttys.Path() / name / "device");
        nodes.push_back("/dev/" + name);
        // A plain file with one byte takes the place of a tty, so opening it disturbs no hardware
        // and inotify can still report the open.
        std::ofstream(nodes.back()).put('\0');
    }
    // Non-blocking, because the loop in opens() ends when read fails on an empty queue; a blocking
    // descriptor would hang there. The watches are added after the files were written, so creating
    // them is not counted.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& node : nodes)
        ASSERT_GE(inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);
    // Each call drains the queue, so it counts the opens since the call before. Events have
    // variable length: a step is the fixed header plus the len bytes that follow it.
    auto opens = [watch] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                ++count;
                at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len;
            }
        return count;
    };
    ASSERT_EQ(model->RescanLinks(), NLX_STATUS_OK);
    const std::vector<std::wstring> names = Names();
    // Skips the five characters of "/dev/" to get the link name. Finding both names shows that the
    // scan did handle these ports, without which a count of zero opens would prove nothing.
    for (const std::string& node : nodes)
        EXPECT_NE(std::find(names.begin(), names.end(), std::wstring(node.begin() + 5, node.end())),
                  names.end());
    EXPECT_EQ(opens(), 0);
    std::ifstream(nodes[0]).get();  // the watch does see an open
    EXPECT_EQ(opens(), 1);
    close(watch);
}

}  // namespace
