// The manager's device list with 500 simulated devices read from a
// ".kvxcameras" document with their snapshots: from the model update to the
// end of the list's first paint, and a re-sort by the up time to its paint.
// The floors beside them are a plain QTableView over a QStandardItemModel of
// the same 500 x 11 texts: filled and shown to its first paint, and sorted.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "camera/Camera.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneView.h"
#include "manager/core/CameraSimulator.h"
#include "manager/core/Config.h"
#include "manager/core/DeviceReadStates.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

// Times the device list's filling and re-sorting up to the paint that follows, and does the same
// with a plain Qt table. ListDocument serialises simulated devices to bytes once per fixture, and
// ListFixture::Prepare reads those bytes into a fresh view without updating or showing it. The
// callers then run OnUpdate, which the texts and the paints depend on. The floors take their texts
// from such a view, so both sides show the same content. A PaintCounter on the viewport tells
// PumpUntil when to stop.
constexpr int kDevices = 500;

// Counts the paints of the widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the widget go on to paint. The count rises just before that, but
        // PumpUntil looks at it only between processEvents calls, when the paint has ended.
        return false;
    }
};

// The condition is tested before the first pump, so a paint that already came during show ends the
// wait at once. Nothing else ends it.
template <typename Condition>
void PumpUntil(Condition condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// The document's bytes: named devices on their own ports with versions, MAC
// addresses, up times and last communication times.
std::string ListDocument() {
    // devices owns the simulators and listed only borrows them. Moving a unique_ptr leaves its
    // object in place, so the raw pointers hold while the vector grows, and devices must live
    // until the document is written.
    std::vector<std::unique_ptr<NLX_Camera>> devices;
    std::vector<NLX_Camera*> listed;
    for (int i = 0; i < kDevices; ++i) {
        auto device = std::make_unique<NLX_CameraSimulator>();
        NLX_Address link;
        link.Parse((L"127.0.0.1:" + std::to_wstring(20000 + i)).c_str());
        link.SetTransport(NLX_TRANSPORT_UDP);
        device->GetLinkParams()->SetAddress(link);
        {
            // The block ends the hold before the read states are applied to the device below.
            NLX_ConfigurationHold hold(device->GetDeviceProperties());
            device->GetDeviceProperties()->SetDeviceName(L"Camera " + std::to_wstring(i));
        }
        NLX_DeviceReadStates states;
        states.softwareVersion.major = 3;
        states.softwareVersion.minor = i % 10;
        states.softwareVersion.build = i;
        // Since 7919 and 500 share no factor, the hours are a shuffle of 0 to 499 without repeats:
        // device 1 gets 419 and device 2 gets 338. Sorting by up time therefore has rows to move
        // and no ties in the values.
        states.uptimeMs = static_cast<uint64_t>((i * 7919) % kDevices) * 3600000ull + 40;
        states.lastCommTime = NLX_Timestamp{2026, 3, 2, 1, 4, 5, i % 60, 0};
        // Adding 10 keeps both last parts at two digits: device 123 gives 1 + 10 and 33 + 10, so
        // 00-1a-2b-3c-11-43.
        states.macAddress.Parse(
            (L"00-1a-2b-3c-" + std::to_wstring(10 + i / 100) + L"-" + std::to_wstring(10 + i % 90))
                .c_str());
        states.ApplyTo(*device);
        listed.push_back(device.get());
        devices.push_back(std::move(device));
    }
    std::string bytes;
    NLX_WriteDeviceListDocument(listed, bytes);
    return bytes;
}

class ListFixture {
  public:
    ListFixture() : bytes(ListDocument()) {
        NLX_RegisterAllProtocols();
        model.SetMultiDevice(1);
        controller.SetModel(&model);
        document = std::make_unique<CVostraneDoc>(model, controller);
    }
    ~ListFixture() {
        // The view goes before the document it was built on, and both go before the model shuts
        // down.
        view.reset();
        document.reset();
        model.Shutdown();
    }
    // A new view over the devices read from the document.
    void Prepare() {
        view.reset();
        document->OnNewDocument();
        view = std::make_unique<CVostraneView>(document.get());
        view->resize(1600, 900);
        view->OnInitialUpdate(&model, &controller);
        document->ReadDeviceList(bytes);
        // An item view paints its cells in the viewport, so the filter sits there and not on the
        // list. A new counter also starts each view at zero paints.
        counter = std::make_unique<PaintCounter>(view->GetList()->viewport());
    }
    // Row by row: the text of a cell is at row * NLX_VOSTRANE_COLUMN_COUNT + column, the layout
    // PlainTable reads back.
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (int row = 0; row < view->GetRowCount(); ++row)
            for (int column = 0; column < NLX_VOSTRANE_COLUMN_COUNT; ++column)
                texts.push_back(QString::fromStdWString(view->GetCellText(row, column)));
        return texts;
    }

    // Declared first so that the folder is in place before the model is constructed and is removed
    // only after the model is gone.
    BenchDataFolder data;
    const std::string bytes;
    NLX_QuendrelModel model{L"KVX Vostrane", L"_KVXVostraneLog"};
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
    std::unique_ptr<CVostraneView> view;
    std::unique_ptr<PaintCounter> counter;
};

void BM_VostraneListFillToFirstPaint(benchmark::State& state) {
    ListFixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Prepare();
        state.ResumeTiming();
        fixture.view->OnUpdate();
        fixture.view->show();
        PumpUntil([&] { return fixture.counter->paints > 0; });
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_VostraneListFillToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VostraneListResort(benchmark::State& state) {
    ListFixture fixture;
    fixture.Prepare();
    fixture.view->OnUpdate();
    fixture.view->show();
    // The first paint is waited for here, so that it cannot pass for the paint of the first
    // re-sort.
    PumpUntil([&] { return fixture.counter->paints > 0; });
    for (auto _ : state) {
        const int before = fixture.counter->paints;
        fixture.view->OnColumnClick(NLX_VOSTRANE_COLUMN_UPTIME);
        PumpUntil([&] { return fixture.counter->paints > before; });
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_VostraneListResort)->Unit(benchmark::kMillisecond)->UseRealTime();

struct PlainTable {
    // The whole timed work of the fill floor is in this constructor, from the empty model to the
    // first paint. The model is filled before the table is attached, so the view does not follow
    // each insertion.
    explicit PlainTable(const std::vector<QString>& texts) : counter(table.viewport()) {
        table.resize(1600, 900);
        const int rows = static_cast<int>(texts.size()) / NLX_VOSTRANE_COLUMN_COUNT;
        model.setRowCount(rows);
        model.setColumnCount(NLX_VOSTRANE_COLUMN_COUNT);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < NLX_VOSTRANE_COLUMN_COUNT; ++column)
                model.setItem(row, column,
                              new QStandardItem(texts[row * NLX_VOSTRANE_COLUMN_COUNT + column]));
        table.setModel(&model);
        table.show();
        PumpUntil([&] { return counter.paints > 0; });
    }
    // The model is declared before the table, and the table before the counter, so each is
    // destroyed after what uses it.
    QStandardItemModel model;
    QTableView table;
    PaintCounter counter;
};

std::vector<QString> ListTexts() {
    ListFixture fixture;
    fixture.Prepare();
    fixture.view->OnUpdate();
    return fixture.Texts();
}

void BM_PlainTableFillToFirstPaintFloor(benchmark::State& state) {
    const std::vector<QString> texts = ListTexts();
    for (auto _ : state) {
        auto table = std::make_unique<PlainTable>(texts);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_PlainTableFillToFirstPaintFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainTableResortFloor(benchmark::State& state) {
    PlainTable table(ListTexts());
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        const int before = table.counter.paints;
        table.table.sortByColumn(NLX_VOSTRANE_COLUMN_UPTIME, order);
        // Alternating the order keeps each pass from sorting rows that are already in the wanted
        // order.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        PumpUntil([&] { return table.counter.paints > before; });
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_PlainTableResortFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
