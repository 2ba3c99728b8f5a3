// A camera on NTCIP over IP against net-snmp's snmpd, whose pass_persist
// handler (ntcip_agent.py) serves some NTCIP 1205 objects and records every
// set: the model get through the module table, reads, writes, a position
// list as one SetRequest, snmpd's error answers, and a device with a
// community of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;

#define NLX_REQUIRE_SNMPD()                                      \
    do {                                                         \
        NLX_REQUIRE_PROGRAM("/usr/sbin/snmpd", "snmpd");         \
        NLX_REQUIRE_PROGRAM("/usr/bin/snmpget", "snmp");         \
        NLX_REQUIRE_PROGRAM(nlx_test::PelcoPython(), "python3"); \
    } while (false)

// snmpd on 127.0.0.1 and a free port, read-write for one community.
class Snmpd {
  public:
    bool Start(const std::string& community) {
        m_port = nlx_test::FreeLoopbackPort(SOCK_DGRAM);
        const std::string conf = m_dir.File("snmpd.conf");
        std::ofstream out(conf);
        out << "agentaddress udp:127.0.0.1:" << m_port << "\n"
            << "rwcommunity " << community << " 127.0.0.1\n"
            << "pass_persist .1.3.6.1.4.1.1206.4.2 " << nlx_test::PelcoPython() << " "
            << NLX_TEST_SOURCE_DIR << "/peer/ntcip_agent.py --record " << Record() << "\n";
        out.close();
        if (!m_snmpd.Start({"env", "MIBS=", "MIBDIRS=/nonexistent",
                            "SNMP_PERSISTENT_DIR=" + m_dir.File("persist"), "/usr/sbin/snmpd", "-f",
                            "-Lo", "-C", "-c", conf},
                           m_dir.File("snmpd.log")) ||
            !m_snmpd.WaitUntilBound(false, m_port))
            return false;
        // snmpd starts the handler with the first request for its subtree:
        // one get through net-snmp's own client, retried as long as it
        // takes, has the handler running before the camera's first request.
        return nlx_test::RunProgram({"env", "MIBS=", "MIBDIRS=/nonexistent",
                                     "SNMP_PERSISTENT_DIR=" + m_dir.File("persist"),
                                     "/usr/bin/snmpget", "-v1", "-c", community, "-r", "15", "-t",
                                     "2", "127.0.0.1:" + std::to_string(m_port),
                                     "1.3.6.1.4.1.1206.4.2.6.1.2.0"}) == 0;
    }
    NLX_Address Address() const {
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(m_port)).c_str());
        address.SetTransport(0);
        return address;
    }
    std::string Record() const { return m_dir.File("record"); }
    std::vector<std::string> Sets() const {
        std::vector<std::string> lines;
        std::ifstream in(Record());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Log() const { return nlx_test::ReadWholeFile(m_dir.File("snmpd.log")); }

  private:
    nlx_test::ScratchFolder m_dir;
    nlx_test::PeerProcess m_snmpd;
    int m_port = 0;
};

class NtcipSnmpdTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_SNMPD(); }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    void Open(const std::string& community) {
        ASSERT_TRUE(snmpd.Start(community)) << snmpd.Log();
        // Each answer comes from a Python process behind snmpd: on a loaded
        // machine it may take longer than a camera's usual reply time.
        camera.GetLinkParams()->SetResponseTimeouts(5000, 5000);
        ASSERT_EQ(camera.Connect(snmpd.Address()), NLX_STATUS_OK);
    }

    Snmpd snmpd;
    PelcoLinkCamera camera{NLX_PROTOCOL_NTCIP_IP};
};

TEST_F(NtcipSnmpdTest, TheCameraReadsAndWritesTheDevicesObjects) {
    Open("tarvok");
    const PelcoResult model = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(model.status, NLX_STATUS_OK) << snmpd.Log();
    EXPECT_EQ(model.values, std::vector<int32_t>{28});  // the second module is the camera

    const struct {
        int32_t id;
        std::vector<int32_t> values;
    } reads[] = {
        {NLX_MESSID_PAN_RANGE_GET, {100, 35900}},
        {NLX_MESSID_PAN_POSITION_GET, {9000, 500}},
        {NLX_MESSID_AUTO_IRIS_GET, {1}},
        {NLX_MESSID_AUTO_FOCUS_GET, {1}},
        {NLX_MESSID_CAMERA_POWER_GET, {1}},
        {NLX_MESSID_CURRENT_PRESET_GET, {2}},
        {NLX_MESSID_INTERNAL_PRESSURE_GET, {1200}},
        {NLX_MESSID_PRESSURE_LIMITS_GET, {1500, 200}},
        {NLX_MESSID_OSD_MENU_STATE_GET, {0}},
    };
    for (const auto& r : reads) {
        const PelcoResult result = camera.Exchange(r.id);
        EXPECT_EQ(result.status, NLX_STATUS_OK) << r.id;
        EXPECT_EQ(result.values, r.values) << r.id;
    }
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
    } writes[] = {
        {NLX_MESSID_PRESET_SAVE, {4}},        {NLX_MESSID_AUTO_IRIS_SET, {1}},
        {NLX_MESSID_CAMERA_POWER_SET, {2}},   {NLX_MESSID_PRESSURE_LIMITS_SET, {2000, 300}},
        {NLX_MESSID_OSD_MENU_STATE_SET, {1}},
    };
    // The collector reads the echoed octet strings as text, which fails with a trace.
    log.ExpectErrors();
    for (const auto& w : writes)
        EXPECT_EQ(camera.Exchange(w.id, w.args).status, NLX_STATUS_OK) << w.id;
    log.Strict();
    // A position list of pan and tilt lands as one SetRequest.
    const PelcoResult list =
        camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 3, 0, 18000, 1, 3, 0, 4500});
    EXPECT_EQ(list.status, NLX_STATUS_OK);

    const std::vector<std::string> expected = {
        "SET 7.3.2.0 integer 5",
        "SET 7.5.4.0 octet \"80 80\"",
        "SET 7.5.1.0 octet \"80 00\"",
        "SET 7.6.6.0 octet \"14 03\"",
        "SET 7.11.1.0 integer 255",
        "SET 7.4.1.0 octet \"02 00 46 50\"",
        "SET 7.4.2.0 octet \"02 00 11 94\"",
    };
    std::vector<std::string> sets = snmpd.Sets();
    for (std::string& line : sets)
        std::transform(line.begin(), line.end(), line.begin(), ::toupper);
    std::vector<std::string> wanted = expected;
    for (std::string& line : wanted)
        std::transform(line.begin(), line.end(), line.begin(), ::toupper);
    EXPECT_EQ(sets, wanted) << snmpd.Log();
}

TEST_F(NtcipSnmpdTest, SnmpdsErrorAnswersEndTheRequests) {
    Open("tarvok");
    log.ExpectErrors();
    // positionQueryIris is not served; menuControl is served as a string.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IRIS_POSITION_GET).status,
              NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_OSD_MENU_COMMAND, {0}).status,
              NLX_STATUS_SNMP_ERROR_STATUS_BAD_VALUE);
}

TEST_F(NtcipSnmpdTest, ADeviceWithItsOwnCommunityIsReachedAndItIsNeverLogged) {
    const std::string own = "Qv7-own-community";
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        camera.GetDeviceProperties()->SetNtcipCommunity(std::wstring(own.begin(), own.end()));
    }
    Open(own);
    // Every trace and byte dump is written.
    for (int32_t type : {NLX_LOG_MSG_PARSED, NLX_LOG_MSG_HEX, NLX_LOG_RSP_HEX, NLX_LOG_RSP_PARSED})
        log.Log().SetTypeEnabled(type, true, false);
    const PelcoResult result = camera.Exchange(NLX_MESSID_PAN_RANGE_GET);
    EXPECT_EQ(result.status, NLX_STATUS_OK) << snmpd.Log();
    EXPECT_EQ(result.values, (std::vector<int32_t>{100, 35900}));
    EXPECT_FALSE(log.Entries().empty());
    for (const nlx_test::CapturedEntry& entry : log.Entries())
        EXPECT_EQ(nlx_test::Narrow(entry.text).find(own), std::string::npos)
            << nlx_test::Narrow(entry.text);
}

}  // namespace
