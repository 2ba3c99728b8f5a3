// Filling the connection panel with 500 known devices: 500 AddDeviceEntry
// calls into a fresh panel, each looking for the device's entry before it
// adds its name and its address. The floor beside it is 1,000
// QComboBox::addItem calls of the same texts into two fresh combo boxes.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraTypes.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "core/Lock.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols/Protocols.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/Geometry.h"

namespace {

// Measures how long a connection panel takes to fill from a model that already holds its devices,
// against bare combo boxes given the same texts. KnownDevicesScene owns the model, the controller
// and a host widget, and makes panels that borrow them, so a panel must be detached and destroyed
// while the scene lives. The panel benchmark times only Fill. The floor first fills one panel to
// collect its texts, closes it, and then times plain addItem calls with them.
constexpr int kDevices = 500;

using PanelWindow = Geometry::CGeometryWnd<NLX_ConnectionDialog>;

// A model with 500 known devices at addresses of their own, in a data
// folder of its own.
class KnownDevicesScene {
  public:
    KnownDevicesScene() {
        // mkdtemp writes the final name over the X's in this buffer, so m_folder takes the pattern
        // only after it succeeded.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nlx_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_folder = pattern;
        // Set before the model is made, so that any later look at the variable finds this folder.
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        NLX_RegisterAllProtocols();
        model = std::make_unique<NLX_QuendrelModel>(L"KVX Quendrel", L"_KVXQuendrelLog");
        controller.SetModel(model.get());
        for (int i = 0; i < kDevices; ++i) model->AddKnownDevice(MakeDevice(i));
        host.resize(800, 600);
    }
    // The controller lets go of the model before the model is shut down and destroyed, and the
    // folder goes last. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~KnownDevicesScene() {
        controller.SetModel(nullptr);
        model->Shutdown();
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::unique_ptr<PanelWindow> MakePanel() {
        auto panel = std::make_unique<PanelWindow>();
        panel->CreatePanel(&host);
        panel->AttachModel(model.get(), &controller);
        return panel;
    }
    void Fill(PanelWindow& panel) {
        for (const auto& device : model->GetKnownDevices())
            panel.AddDeviceEntry(device.get(), false);
    }

    std::unique_ptr<NLX_QuendrelModel> model;
    NLX_ModelController controller;
    QWidget host;

  private:
    static std::unique_ptr<NLX_Camera> MakeDevice(int i) {
        auto device = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
        NLX_Address address;
        address.ParseQuiet(L"10.1." + std::to_wstring(i / 250) + L"." +
                           std::to_wstring(i % 250 + 1));
        address.SetPort(static_cast<int32_t>(NLX_GetDefaultPort(NLX_PROTOCOL_KVX)));
        address.SetTransport(NLX_TRANSPORT_UDP);
        device->GetLinkParams()->SetAddress(address);
        NLX_DeviceProperties* properties = device->GetDeviceProperties();
        // Held to the end of the function. It is released after device has moved into the return
        // value, so the lock's owner is still alive.
        NLX_LockObject hold(properties->GetLock());
        properties->SetAddress(address);
        properties->SetDeviceName(L"Device " + std::to_wstring(i));
        return device;
    }

    std::filesystem::path m_folder;
};

void BM_ConnectionPanelFill500(benchmark::State& state) {
    KnownDevicesScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PanelWindow> panel = scene.MakePanel();
        state.ResumeTiming();
        scene.Fill(*panel);
        state.PauseTiming();
        // Detaching and destroying the panel stay outside the figure, as its making does.
        panel->AttachModel(nullptr, nullptr);
        panel.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_ConnectionPanelFill500)->Unit(benchmark::kMillisecond);

void BM_ComboBoxAddItemFloor1000(benchmark::State& state) {
    KnownDevicesScene scene;
    std::vector<QString> names;
    std::vector<QString> addresses;
    {
        std::unique_ptr<PanelWindow> panel = scene.MakePanel();
        scene.Fill(*panel);
        auto* nameList = panel->Control<QComboBox>(NLX_ConnectionDialog::kName);
        auto* addressList = panel->Control<QComboBox>(NLX_ConnectionDialog::kAddress);
        for (int i = 0; i < nameList->count(); ++i) names.push_back(nameList->itemText(i));
        for (int i = 0; i < addressList->count(); ++i)
            addresses.push_back(addressList->itemText(i));
        panel->AttachModel(nullptr, nullptr);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto nameList = std::make_unique<QComboBox>(&scene.host);
        auto addressList = std::make_unique<QComboBox>(&scene.host);
        addressList->setEditable(true);
        state.ResumeTiming();
        for (const QString& name : names) nameList->addItem(name);
        for (const QString& address : addresses) addressList->addItem(address);
        state.PauseTiming();
        nameList.reset();
        addressList.reset();
        state.ResumeTiming();
    }
    // A name and its address count as one item, so 1,000 addItem calls give 500 items and the rate
    // compares with the panel's.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_ComboBoxAddItemFloor1000)->Unit(benchmark::kMillisecond);

}  // namespace
