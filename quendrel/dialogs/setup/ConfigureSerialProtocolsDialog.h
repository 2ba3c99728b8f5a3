#pragma once
// The open device's serial port: protocol, baud rate, line mode,
// terminators, pass-through responses and the address on the line. The
// dialog edits plain data; the fill and write-back steps map it onto the
// device.

#include <cstdint>

#include "platform/ui/Dialog.h"

class NLX_Camera;

inline constexpr int NLX_IDD_CONFIGURE_SERIAL_PROTOCOLS = 256;

struct NLX_SerialProtocols {
    int32_t protocol = -1;
    uint32_t baudRate = 0;
    int32_t mode = -1;
    bool rxTerm = true;
    bool txTerm = true;
    bool expectResponse = false;
    uint32_t cameraAddress = 1;
};

void NLX_FillSerialProtocols(const NLX_Camera& camera, NLX_SerialProtocols& values);
// The protocol and baud through the camera's setters, then the rest.
void NLX_WriteSerialProtocols(const NLX_SerialProtocols& values, NLX_Camera& camera);

class NLX_ConfigureSerialProtocolsDialog : public ui::Dialog {
  public:
    static constexpr int kTestLink = 1551;
    static constexpr int kAddressLabel = 1153;
    static constexpr int kAddress = 1324;
    static constexpr int kProtocolLabel = 1149;
    static constexpr int kProtocol = 1148;
    static constexpr int kExpectResponse = 1307;
    static constexpr int kBaudLabel = 1150;
    static constexpr int kBaud = 1151;
    static constexpr int kModeLabel = 1152;
    static constexpr int kMode = 1181;
    static constexpr int kTerminators = 1184;

    // The device may be null; then the test link stays hidden.
    explicit NLX_ConfigureSerialProtocolsDialog(NLX_Camera* device, QWidget* parent = nullptr);

    NLX_SerialProtocols values;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    bool IsModel10() const;
    void ApplyRules();
    int32_t Selected(int id) const;
    uint32_t Address() const;
    void TestSettings();

    NLX_Camera* m_device;
};

// The "&Serial..." step of the properties panel: fills the dialog from the
// device, runs it and writes back after OK. IDCANCEL without device properties.
int NLX_RunSerialProtocolsDialog(NLX_Camera& camera, QWidget* parent = nullptr);
