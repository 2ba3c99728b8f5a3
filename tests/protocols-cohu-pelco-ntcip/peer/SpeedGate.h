#pragma once
// speed_gate.py between two pseudo-terminals (a null modem that carries bytes
// only while both ends have one line speed), a pump that moves the test clock
// while the far end keeps silent for sure, and a learn run through it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/ClockPump.h"
#include "support/PeerTools.h"

namespace nlx_test {

class SpeedGate {
  public:
    // Whether the far end stays silent after a frame (its hex text).
    using Silence = std::function<bool(const std::string& frame)>;

    ~SpeedGate() { StopPump(); }

    // Between /dev/'near' and /dev/'far', recording into 'record'.
    bool Start(const std::string& near, const std::string& far, const std::string& record,
               const std::string& log) {
        m_record = record;
        return m_gate.Start({PelcoPython(), PelcoUnitScript("speed_gate.py"), "/dev/" + near,
                             "/dev/" + far, record},
                            log) &&
               m_gate.WaitUntilReady(
                   [&] { return access((record + ".ready").c_str(), F_OK) == 0; });
    }
    void Stop() { m_gate.Stop(); }

    // A line a frame: its kind ('X' one dropped), its line speed, a blank,
    // then the frame.
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(m_record));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Moves 'clock' on while a wait is on it and the last frame leaves the
    // far end silent, at five times real time: a probe written but not yet
    // recorded (which looks like the silence before it) loses at most one of
    // its sends to a slow gate, and the transport sends it again.
    void StartPump(NLX_TestClock& clock, Silence silent) {
        m_pump.Start(
            clock, 25,
            [this, silent = std::move(silent)] {
                return IsSilent(silent) && nlx_test::ClockPump::Waited();
            },
            5);
    }
    void StopPump() { m_pump.Stop(); }

    // The line speeds in the order tried, and the cameras addressed by the
    // frames that crossed ('B'), each run of one once.
    struct Walk {
        std::vector<std::string> rates;
        std::vector<std::string> cameras;
    };
    Walk Walked() const {
        Walk walk;
        for (const std::string& line : Records()) {
            const std::string rate = line.substr(1, line.find(' ') - 1);
            if (walk.rates.empty() || walk.rates.back() != rate)
                walk.rates.push_back(rate);
            const std::string camera = line.substr(line.find(' ') + 3, 2);
            if (line[0] == 'B' && (walk.cameras.empty() || walk.cameras.back() != camera))
                walk.cameras.push_back(camera);
        }
        return walk;
    }

  private:
    bool IsSilent(const Silence& silent) const {
        const std::vector<std::string> lines = Records();
        if (lines.empty())
            return false;
        const std::string& last = lines.back();
        return last[0] == 'X' || silent(last.substr(last.find(' ') + 1));
    }

    PeerProcess m_gate;
    std::string m_record;
    ClockPump m_pump;
};

// A learn of 'protocol' from 'link' (its rate 0: every rate) under 'parent',
// run to its end.
inline void RunLearn(LearnParent& parent, LearnProgress& progress, const NLX_Address& link,
                     NLX_eMessageProtocol protocol) {
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, protocol, link.GetPortName(), false, false, false), NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    learn->SetCallback(&progress, nullptr, 0, 0, false);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
}

}  // namespace nlx_test
