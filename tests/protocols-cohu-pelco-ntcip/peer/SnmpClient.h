#pragma once
// net-snmp's own clients (snmpget, snmpset) against a device side on a
// loopback UDP port.

#include <string>
#include <vector>

#include "comms/peer/PeerProcess.h"

namespace nlx_test {

inline const std::string kNtcipBase = "1.3.6.1.4.1.1206.4.2.";

// A client's exit status, its output and errors in 'out'. It waits up to 3 s
// for each of three tries (the machine may be loaded); 'once': a single try
// of 1 s, for a request that gets no answer.
inline int SnmpClient(const ScratchFolder& dir, int port, const std::string& program,
                      const std::string& community, const std::vector<std::string>& rest,
                      std::string& out, bool once = false) {
    std::string command = "MIBS= MIBDIRS=/nonexistent SNMP_PERSISTENT_DIR=" + dir.File("persist") +
                          " " + program + " -v1 -c " + community +
                          (once ? " -On -r0 -t1 " : " -On -r2 -t3 ") +
                          "127.0.0.1:" + std::to_string(port);
    for (const std::string& word : rest) command += " '" + word + "'";
    const std::string file = dir.File("out");
    const int status = RunProgram({"sh", "-c", command + " 2>&1"}, file);
    out = ReadWholeFile(file);
    return status;
}

}  // namespace nlx_test
