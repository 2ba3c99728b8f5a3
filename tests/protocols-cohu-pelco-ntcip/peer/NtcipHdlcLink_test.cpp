// A camera on NTCIP over HDLC against a station written in the test
// (ntcip_station.py: its own stuffing, CRC-16/X-25 and BER) on the far end of
// a socat pseudo-terminal pair.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;

// Joins two processes by file paths: socat links a pseudo-terminal under /dev to one in the
// scratch folder, and the Python station serves the folder end. The camera opens the /dev end, so
// Start must have succeeded before Address is of use.
class NtcipStation {
  public:
    // False when /dev is not writable, or when either process does not start or become ready.
    bool Start(int32_t address) {
        if (access("/dev", W_OK) != 0)
            return false;
        // The process id keeps test processes running side by side from claiming the same link
        // name. Address hands out this bare name, without "/dev/".
        m_tty = "ttyNLXN" + std::to_string(getpid());
        const std::string far = m_dir.File("station");
        nlx_test::RemoveLeftoverDeviceName(m_tty);
        // Both links must exist before the station starts, because it is given the far one as its
        // serial port.
        if (!m_socat.Start(
                {"socat", "PTY,raw,echo=0,link=/dev/" + m_tty, "PTY,raw,echo=0,link=" + far}) ||
            !m_socat.WaitUntilReady([&] {
                return access(("/dev/" + m_tty).c_str(), F_OK) == 0 &&
                       access(far.c_str(), F_OK) == 0;
            }))
            return false;
        const std::string record = m_dir.File("record");
        // The station counts as ready once "record.ready" exists, so no request is sent before
        // then.
        return m_station.Start(
                   {nlx_test::PelcoPython(),
                    std::string(NLX_TEST_SOURCE_DIR) + "/peer/ntcip_station.py", "--serial", far,
                    "--address", std::to_string(address), "--record", record},
                   m_dir.File("station.log")) &&
               m_station.WaitUntilReady(
                   [&] { return access((record + ".ready").c_str(), F_OK) == 0; });
    }
    NLX_Address Address(int32_t station) const {
        NLX_Address address;
        address.Parse(std::wstring(m_tty.begin(), m_tty.end()).c_str());
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(2);
        address.SetDeviceAddress(station);
        return address;
    }
    // Reads the file afresh on each call; a file that cannot be opened gives an empty list.
    std::vector<std::string> Record() const {
        std::vector<std::string> lines;
        std::ifstream in(m_dir.File("record"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Log() const { return nlx_test::ReadWholeFile(m_dir.File("station.log")); }

  private:
    // Members are destroyed in reverse order, so the folder outlives both process objects whose
    // files it holds.
    nlx_test::ScratchFolder m_dir;
    nlx_test::PeerProcess m_socat;
    nlx_test::PeerProcess m_station;
    std::string m_tty;
};

class NtcipHdlcLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_PELCO_UNIT_TOOLS(); }
    // Runs before the fixture's members are destroyed, so the camera shuts down while the station
    // object still exists.
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    NtcipStation station;
    PelcoLinkCamera camera{NLX_PROTOCOL_NTCIP_HDLC};
};

TEST_F(NtcipHdlcLinkTest, TheCameraReadsFromAStationOfItsOwnFraming) {
    // The address byte is 31 * 4 + 1 = 125 = 0x7D, which is HDLC's own escape byte.
    if (!station.Start(31))
        GTEST_SKIP() << "no pseudo-terminal under /dev (privilege)";
    // Station 31 is 0x7D on the wire: its address byte is stuffed.
    // The station is a Python process: on a loaded machine its answer may
    // take longer than a camera's usual reply time.
    camera.GetLinkParams()->SetResponseTimeouts(5000, 5000);
    ASSERT_EQ(camera.Connect(station.Address(31)), NLX_STATUS_OK);
    const PelcoResult range = camera.Exchange(NLX_MESSID_PAN_RANGE_GET);
    EXPECT_EQ(range.status, NLX_STATUS_OK) << station.Log();
    EXPECT_EQ(range.values, (std::vector<int32_t>{100, 35900}));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_AUTO_IRIS_GET).values, std::vector<int32_t>{1});
    log.ExpectErrors();
    // The station answers with an SNMP error here; silence would end in a time-out status instead.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IRIS_POSITION_GET).status,
              NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
    const std::vector<std::string> record = station.Record();
    // One line for each of the three exchanges: connecting adds none and nothing is sent twice.
    // The assert also guards the index below.
    ASSERT_EQ(record.size(), 3u) << station.Log();
    // Both ends of the pan range are asked for in one request; A0 is the SNMP GetRequest tag.
    EXPECT_EQ(record[0], "OK 31 A0 1.3.6.1.4.1.1206.4.2.7.1.2.0 1.3.6.1.4.1.1206.4.2.7.1.3.0");
}

}  // namespace
