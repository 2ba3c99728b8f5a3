#pragma once
// A scripted CAN bridge of the maker's protocol for the CAN tests: a peer
// thread on one end of a socat pseudo-terminal pair or on loopback TCP reads
// CAN frames ("<KVX>", a 16-bit length, a maker's frame whose address
// options name the CAN message identifier) and answers per identifier:
//
// - the boards (interface 0x200, motor 0x280, camera 0x300) answer Gets and
//   Sets from their own stores; a board that is not there stays silent;
// - a Set to the camera board that carries field 69 hands its bytes to the
//   camera block, a stand-in that answers each message identifier with its
//   scripted bytes (90 01 FF unless scripted), and wraps the answer in 69;
// - the boot loaders (0x1F0200xx: the command in bits 6 and 7, the node
//   below) answer hello, start and packet with their scripted error byte,
//   or with no byte at all when the node's boot loader is not there, and
//   keep the start records and packets they were sent; a board can be
//   scripted to stay away after its reboot.
//
// Its frame coding is the scripted device's (ScriptedKvxDevice.h), apart
// from the library's.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvxprotocol/peer/ScriptedKvxDevice.h"

namespace kvx_test {

// One request as the bridge read it.
struct CanRequest {
    int32_t canId = -1;
    KvxRequest request;
    bool answered = false;
    bool emptyBootAnswer = false;  // a boot loader command nobody answered
};

class ScriptedCanBridge {
  public:
    // kSerial: one end of a pseudo-terminal pair (taken over); kTcp: a
    // listening port on 127.0.0.1.
    explicit ScriptedCanBridge(KvxLink link, int serialFd = -1);
    ~ScriptedCanBridge();
    ScriptedCanBridge(const ScriptedCanBridge&) = delete;
    ScriptedCanBridge& operator=(const ScriptedCanBridge&) = delete;

    // A board at its CAN identifier with its model (id 1), name (16) and
    // main software version (102).
    void AddBoard(int32_t canId, int32_t model, const std::string& name,
                  const std::string& version);
    void StoreOnBoard(int32_t canId, uint32_t id, const KvxValue& value);
    // The camera block's answer to frames of the message identifier.
    void ScriptCamera(uint32_t messageId, const std::string& answer);
    // Whether a node's boot loader answers, and the error byte it answers a
    // command with (0 hello, 1 start, 2 packet).
    void SetBootLoader(uint32_t node, bool present);
    void SetBootLoaderError(uint32_t command, uint8_t error);
    // A reboot command takes the node's board and boot loader away for good.
    void VanishOnReboot();

    std::vector<CanRequest> Requests();
    // The requests to one CAN identifier.
    std::vector<CanRequest> RequestsTo(int32_t canId);
    // The frames the camera block got, in order.
    std::vector<std::string> CameraFrames();
    // The data of the packets (command 2) a node got, in order.
    std::vector<std::string> Packets(uint32_t node);
    std::vector<std::string> StartRecords(uint32_t node);
    // True while nothing but a time-out or a pause can follow the last
    // request: it went unanswered, or a boot loader did not answer it.
    bool Idle();

    int port = 0;

  private:
    struct Board {
        std::map<uint32_t, KvxValue> store;
    };
    struct BootLoader {
        bool present = true;
        std::vector<std::string> packets;
        std::vector<std::string> starts;
    };

    void Run();
    void ReadStream(std::string& stream);
    // A whole frame at the start of the stream: its length, 0 while it is
    // incomplete; false when the stream does not start with a frame.
    static bool FrameAt(const std::string& stream, size_t& length);
    void Handle(const std::string& frame);
    std::string AnswerLocked(int32_t canId, const KvxRequest& request, bool& answered,
                             bool& emptyBoot);
    std::string CameraAnswerLocked(const std::string& frame);

    const KvxLink m_link;
    int m_listen = -1;
    int m_connection = -1;
    int m_wake[2] = {-1, -1};
    std::mutex m_lock;
    bool m_stop = false;
    std::map<int32_t, Board> m_boards;
    std::map<uint32_t, std::string> m_cameraAnswers;
    std::map<uint32_t, BootLoader> m_bootLoaders;
    uint8_t m_bootErrors[3] = {0, 0, 0};
    bool m_vanishOnReboot = false;
    std::vector<std::string> m_cameraFrames;
    std::vector<CanRequest> m_requests;
    std::thread m_thread;
};

}  // namespace kvx_test
