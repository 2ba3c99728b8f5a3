// The manager's device list over the real model in multi-device mode: the
// cells' texts and colours, sorting with the discovery row last, the status
// column fed by open, file and learn events, the links, the selection kept
// in step both ways, and the printed list read back from a PDF file.

#include "manager/VostraneView.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comms/IoHandleSocket.h"
#include "comms/Url.h"
#include "core/Clock.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/VostraneDoc.h"
#include "manager/core/CameraSimulator.h"
#include "protocols-other/LearnOptions.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"
#include "xml/XmlTestUtil.h"

namespace {

constexpr int kName = NLX_VOSTRANE_COLUMN_NAME;
constexpr int kUptime = NLX_VOSTRANE_COLUMN_UPTIME;
constexpr int kLastComm = NLX_VOSTRANE_COLUMN_LAST_COMM;
constexpr int kWeb = NLX_VOSTRANE_COLUMN_WEB_LINK;
constexpr int kQuendrel = NLX_VOSTRANE_COLUMN_QUENDREL_LINK;
constexpr int kStatus = NLX_VOSTRANE_COLUMN_STATUS;

// The view sits on a document, and the document on the base fixture's model. Tests add devices,
// call Show to fill the list, and then change the model or fire its events and read the cells
// back.
class VostraneViewTest : public nlx_test::ModelTest {
  protected:
    VostraneViewTest() {
        NLX_RegisterAllProtocols();
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
        view = std::make_unique<CVostraneView>(document.get());
        view->resize(1600, 400);
    }
    ~VostraneViewTest() override {
        // The view was built from the document's pointer, so it goes first.
        view.reset();
        document.reset();
    }
    // Devices may share the default address, since most tests tell them apart by pointer or by
    // name.
    NLX_Camera* Add(const wchar_t* name, const wchar_t* address = L"127.0.0.1:55010") {
        auto device = std::make_unique<NLX_CameraSimulator>();
        NLX_Address link;
        EXPECT_EQ(link.Parse(address), NLX_STATUS_OK);
        link.SetTransport(NLX_TRANSPORT_UDP);
        device->GetLinkParams()->SetAddress(link);
        {
            // The name is written under a hold that ends before the model takes the device.
            NLX_ConfigurationHold hold(device->GetDeviceProperties());
            device->GetDeviceProperties()->SetDeviceName(name);
        }
        NLX_Camera* raw = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        return raw;
    }
    // The simulated camera's web port is on by default.
    static void NoWebPort(NLX_Camera* device) {
        NLX_ConfigurationHold hold(device->GetDeviceProperties());
        device->GetDeviceProperties()->SetPortWeb(0, false);
    }
    // The initial update connects the view with the model and the controller, so the tests add
    // their devices before this and fire events after it.
    void Show() {
        view->OnInitialUpdate(model.get(), &controller);
        view->show();
    }
    // The row is searched for by device because sorting moves rows. A device without a row fails
    // the test and gives an empty text.
    std::wstring Cell(const NLX_Camera* device, int column) {
        for (int row = 0; row < view->GetRowCount(); ++row)
            if (view->GetRowDevice(row) == device)
                return view->GetCellText(row, column);
        ADD_FAILURE() << "no row for the device";
        return {};
    }
    // An invalid colour means that the cell has none of its own. A device without a row gives the
    // same result and no failure, so ask only for devices known to be listed.
    QColor Colour(const NLX_Camera* device, int column) {
        for (int row = 0; row < view->GetRowCount(); ++row)
            if (view->GetRowDevice(row) == device)
                return view->GetCellColour(row, column);
        return {};
    }
    // The texts come in the order displayed and include the discovery row, which has no device and
    // cannot be reached through Cell.
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> texts;
        for (int row = 0; row < view->GetRowCount(); ++row)
            texts.push_back(view->GetCellText(row, column));
        return texts;
    }
    NLX_DeviceRecord& Record(NLX_Camera* device) {
        NLX_DeviceRecord* record = nullptr;
        EXPECT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
        return *record;
    }
    // The factor is widened to 64 bits before it is multiplied; in 32 bits the milliseconds would
    // overflow from 597 hours on.
    static NLX_Timestamp HoursAgo(int hours) {
        NLX_Timestamp time = NLX_ClockLocalNow();
        EXPECT_EQ(time.AddMilliseconds(-static_cast<int64_t>(hours) * 3600 * 1000), NLX_STATUS_OK);
        return time;
    }
    // The event goes through the model's own source, so it reaches the view the way an event of
    // the model does.
    void Fire(NLX_ModelEvent& event, NLX_ModelEventSource& source) {
        EXPECT_EQ(source.Fire(event, nullptr), NLX_STATUS_OK);
    }
    // Stands in for a running search by sending one step of it. With a link given, the option is
    // made by the same function that discovery uses, so the event carries a parsed address.
    void FireLearn(int32_t status, int32_t percent = 0, const wchar_t* link = nullptr) {
        NLX_ModelLearnStatusEvent event(model.get());
        event.learnStatus = status;
        event.percent = percent;
        if (link != nullptr) {
            NLX_LearnOptions options;
            EXPECT_EQ(NLX_MakeDiscoveryOptions({link}, options), 1);
            EXPECT_EQ(options.Get(0, event.option), NLX_STATUS_OK);
        }
        Fire(event, model->GetLearnEventSource());
    }

    nlx_test::TempFolder files;
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    // Takes the links that would go to the desktop and keeps them in a list, so no browser is
    // started.
    nlx_test::ScriptedDesktop desktop;
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
    std::unique_ptr<CVostraneView> view;
};

TEST_F(VostraneViewTest, CellsShowTheDevicesCurrentValues) {
    NLX_Camera* unnamed = Add(L"");
    NoWebPort(unnamed);
    NLX_Camera* tagged = Add(L"North gate", L"127.0.0.31:55000");
    {
        NLX_DeviceProperties& properties = *tagged->GetDeviceProperties();
        NLX_ConfigurationHold hold(&properties);
        // The first value decides whether a scope is shown: the two entered with 1 appear, joined
        // by a comma, and the one with 2 is left out.
        properties.EditScopes(true).emplace_back(1, L"onvif://www.onvif.org/name/gate");
        properties.EditScopes(true).emplace_back(2, L"onvif://www.onvif.org/type/ptz");
        properties.EditScopes(true).emplace_back(1, L"east");
        properties.SetPortWeb(8443, true);
        // With this transport the web link begins with https; after the change to TCP below, the
        // same port gives http.
        properties.SetTransportWeb(5);
    }
    Show();
    ASSERT_EQ(view->GetRowCount(), 2);

    EXPECT_EQ(Cell(unnamed, kName), L"<Unnamed Device>");
    EXPECT_EQ(Cell(unnamed, NLX_VOSTRANE_COLUMN_SCOPES), L"<No Scopes>");
    EXPECT_EQ(Cell(unnamed, kUptime), L"N/A");
    EXPECT_EQ(Cell(unnamed, kLastComm), L"N/A");
    EXPECT_EQ(Cell(unnamed, kWeb), L"N/A");
    EXPECT_EQ(Cell(unnamed, kQuendrel), L"Launch Quendrel");
    EXPECT_EQ(Cell(tagged, kName), L"North gate");
    EXPECT_EQ(Cell(tagged, NLX_VOSTRANE_COLUMN_SCOPES), L"onvif://www.onvif.org/name/gate,east");
    EXPECT_EQ(Cell(tagged, NLX_VOSTRANE_COLUMN_ADDRESS), L"127.0.0.31:55000");
    EXPECT_EQ(Cell(tagged, kWeb), L"https://127.0.0.31:8443");

    // the texts are asked for when drawn: a change shows without an update
    {
        NLX_ConfigurationHold hold(tagged->GetDeviceProperties());
        tagged->GetDeviceProperties()->SetTransportWeb(NLX_TRANSPORT_TCP);
    }
    EXPECT_EQ(Cell(tagged, kWeb), L"http://127.0.0.31:8443");

    struct Uptime {
        int64_t milliseconds;
        const wchar_t* text;
    };
    // 51 hours are 2 days and 3 hours. A day and 40 milliseconds shows the fraction .040, which
    // the other two leave out because theirs is zero. 90061000 is 86400000 for one day plus
    // 3661000, which is 1 hour, 1 minute and 1 second.
    const Uptime uptimes[] = {
        {(2 * 24 + 3) * 3600 * 1000LL, L"2 Days, 03:00:00"},
        {24 * 3600 * 1000LL + 40, L"1 Day, 00:00:00.040"},
        {90061000, L"1 Day, 01:01:01"},
    };
    for (const Uptime& uptime : uptimes) {
        tagged->SetUptimeMs(uptime.milliseconds);
        EXPECT_EQ(Cell(tagged, kUptime), uptime.text);
    }
}

TEST_F(VostraneViewTest, ColoursMarkStaleDevicesErrorsAndLinks) {
    NLX_Camera* recent = Add(L"recent");
    NLX_Camera* stale = Add(L"stale");
    NLX_Camera* refused = Add(L"refused");
    // The ages of 40 and 50 hours lie on either side of the limit for a stale device. This one was
    // heard from an hour ago, so its colours can come only from its status.
    recent->SetLastCommTime(HoursAgo(40));
    stale->SetLastCommTime(HoursAgo(50));
    refused->SetLastCommTime(HoursAgo(1));
    EXPECT_TRUE(NLX_SetDeviceStatus(L"IP conflict found", Record(refused), 110));
    // The result tells whether the status changed, so setting the same text and code again gives
    // false.
    EXPECT_FALSE(NLX_SetDeviceStatus(L"IP conflict found", Record(refused), 110));
    Show();

    // A default QColor is invalid, which here means that the cell keeps the list's usual colour.
    const QColor normal;
    const QColor orange(255, 127, 0), red(255, 0, 0), blue(0, 0, 255);
    EXPECT_EQ(Colour(recent, kLastComm), normal);
    EXPECT_EQ(Colour(recent, kName), normal);
    // 40 hours are 1 day and 16 hours. Only the end is compared, because the time in front depends
    // on when the test runs.
    EXPECT_TRUE(Cell(recent, kLastComm).ends_with(L"(1 Day, 16:00:00)")) << Cell(recent, kLastComm);
    // Being stale colours the one cell that shows the time, while the name stays as it was.
    EXPECT_EQ(Colour(stale, kLastComm), orange);
    EXPECT_EQ(Colour(stale, kName), normal);
    for (int column : {kName, kLastComm, kStatus}) EXPECT_EQ(Colour(refused, column), red);
    // Links keep their blue even on a device whose other cells are red.
    for (int column : {kWeb, kQuendrel}) {
        EXPECT_EQ(Colour(refused, column), blue);
        EXPECT_EQ(Colour(recent, column), blue);
    }
    EXPECT_EQ(Cell(refused, kStatus), L"IP conflict found");
}

TEST_F(VostraneViewTest, SortingKeepsTheDiscoveryRowLast) {
    NLX_Camera* a = Add(L"bravo");
    NLX_Camera* b = Add(L"Alpha");
    NLX_Camera* c = Add(L"charlie");
    // The uptimes give the order Alpha, charlie, bravo, which is neither the order of adding nor
    // that of the names, so the sort has to have used this column.
    a->SetUptimeMs(3000);
    b->SetUptimeMs(1000);
    c->SetUptimeMs(2000);
    Show();
    FireLearn(0);
    ASSERT_EQ(view->GetRowCount(), 4);

    view->OnColumnClick(kUptime);
    EXPECT_TRUE(view->IsSortAscending());
    EXPECT_EQ(Column(kName),
              (std::vector<std::wstring>{L"Alpha", L"charlie", L"bravo", L"Adding device(s) ..."}));
    // A second click on the same column turns the direction round, yet the discovery row stays at
    // the end and is not reversed with the rest.
    view->OnColumnClick(kUptime);
    EXPECT_FALSE(view->IsSortAscending());
    EXPECT_EQ(Column(kName),
              (std::vector<std::wstring>{L"bravo", L"charlie", L"Alpha", L"Adding device(s) ..."}));
    EXPECT_EQ(view->GetList()->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // another column starts ascending; names compare without case
    view->OnColumnClick(kName);
    EXPECT_TRUE(view->IsSortAscending());
    // By its text "Adding device(s) ..." would come before "Alpha", so its place at the end is
    // kept by a rule of its own and not by the comparison.
    EXPECT_EQ(Column(kName),
              (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie", L"Adding device(s) ..."}));
    view->OnColumnClick(kName);
    EXPECT_EQ(Column(kName),
              (std::vector<std::wstring>{L"charlie", L"bravo", L"Alpha", L"Adding device(s) ..."}));
}

TEST_F(VostraneViewTest, DiscoveryShowsItsProgressRowUntilItEnds) {
    // the end refreshes the known device, which nothing answers
    log.ExpectErrors();
    Add(L"known");
    Show();
    FireLearn(0);
    ASSERT_EQ(view->GetRowCount(), 2);
    // A null device is what marks the discovery row.
    EXPECT_EQ(view->GetRowDevice(1), nullptr);
    EXPECT_EQ(view->GetCellText(1, kName), L"Adding device(s) ...");
    EXPECT_EQ(view->GetCellText(1, kStatus), L"Starting search; 0% complete");
    // The row is selected in the list, but there is no device behind it, so nothing reaches the
    // model's selection.
    EXPECT_TRUE(view->GetList()->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(model->GetSelection().empty());

    // The status text takes both the address and the percentage from the event.
    FireLearn(2, 40, L"127.0.0.22");
    EXPECT_EQ(view->GetCellText(1, kStatus), L"Searching '127.0.0.22'; 40% complete");
    FireLearn(4);
    EXPECT_EQ(view->GetRowCount(), 1);
    EXPECT_NE(view->GetRowDevice(0), nullptr);
}

TEST_F(VostraneViewTest, StatusFollowsRefreshAndFileTransferEvents) {
    log.ExpectErrors();
    NLX_Camera* device = Add(L"cam");
    Show();
    struct Step {
        int32_t state;
        const wchar_t* text;
        int32_t code;
    };
    // The steps run on one device, each replacing the text and code of the one before. The failure
    // comes last, so its 105 follows a code of 0.
    const Step steps[] = {
        {4, L"Refreshing device state ...", 0},
        {5, L"Refresh complete", 0},
        {0, L"Refresh failed; check log for details", 105},
    };
    for (const Step& step : steps) {
        NLX_ModelCameraOpenEvent open(model.get(), device, step.state, NLX_STATUS_OK);
        Fire(open, NLX_GetEventSource(*model));
        EXPECT_EQ(Cell(device, kStatus), step.text);
        EXPECT_EQ(Record(device).statusCode, step.code);
    }

    // a configuration read while the device is reserved for it, then its end
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(model->ReserveDevice(device, NLX_TRANSFER_KIND_CONFIGURATION, 0, handle),
              NLX_STATUS_OK);
    // The record is brought to the same state, counts and percentage that the event carries, so
    // the two agree when the view builds its text.
    Record(device).SetTransfer(0, 4, 10, 42);
    NLX_ModelCameraFileStateEvent reading(model.get(), device, NLX_STATUS_OK, 4, 10, 42);
    Fire(reading, model->GetFileEventSource());
    EXPECT_EQ(Cell(device, kStatus), L"Reading device configuration: Reading File 42% complete");
    // The reservation ends before the finished event is fired, so the closing text has to work
    // without it.
    ASSERT_EQ(model->ReleaseDevice(device, handle), NLX_STATUS_OK);

    Record(device).SetTransfer(0, NLX_TRANSFER_STATE_FINISHED, 0, 0);
    NLX_ModelCameraFileStateEvent done(model.get(), device, NLX_STATUS_OK,
                                       NLX_TRANSFER_STATE_FINISHED, 0, 0);
    Fire(done, model->GetFileEventSource());
    EXPECT_EQ(Cell(device, kStatus), L"File transfer completed successfully");
    EXPECT_EQ(Record(device).statusCode, 0);
}

TEST_F(VostraneViewTest, AFileStateEventWithoutADeviceGoesOnToTheLaterSinks) {
    log.ExpectErrors();  // the missing device is traced
    Show();
    // This sink is added after Show has connected the view, so it stands behind the view and gets
    // the event only if the view passes it on.
    nlx_test::RecordingSink later;
    ASSERT_EQ(model->GetFileEventSource().AddSink(&later), NLX_STATUS_OK);
    NLX_ModelCameraFileStateEvent orphan(model.get(), nullptr, NLX_STATUS_OK, 4, 0, 0);
    Fire(orphan, model->GetFileEventSource());
    EXPECT_EQ(later.Of("file").size(), 1u);
    // The sink is a local variable, so it has to be taken out before it goes, or the source would
    // keep a pointer to a dead object.
    EXPECT_EQ(model->GetFileEventSource().RemoveSink(&later), NLX_STATUS_OK);
}

TEST_F(VostraneViewTest, LinksOpenOnlyWhatTheViewBuilt) {
    NLX_Camera* web = Add(L"web", L"127.0.0.31:55000");
    NoWebPort(Add(L"plain"));
    {
        NLX_ConfigurationHold hold(web->GetDeviceProperties());
        web->GetDeviceProperties()->SetPortWeb(8080, true);
    }
    Show();
    // Nothing has been sorted, so the rows are in the order of adding: 0 has a web port and 1 has
    // none.
    view->OnClick(0, kWeb);
    view->OnClick(1, kWeb);
    view->OnClick(0, kName);
    // Of the three clicks one opens something; a cell that shows no link and a column that holds
    // none do nothing.
    EXPECT_EQ(desktop.opened, std::vector<std::wstring>{L"http://127.0.0.31:8080"});
}

TEST_F(VostraneViewTest, SelectionIsKeptInStepBothWays) {
    NLX_Camera* a = Add(L"a");
    NLX_Camera* b = Add(L"b");
    NLX_Camera* c = Add(L"c");
    Show();
    // The tests change the rows through Qt's own selection model, which sends the same
    // notifications as a selection made by hand.
    QItemSelectionModel* rows = view->GetList()->selectionModel();
    QAbstractItemModel* table = view->GetList()->model();
    // Adding and showing the devices may have left events behind, so the count starts here.
    sink.events.clear();

    rows->select(table->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{b});
    rows->select(table->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(model->GetSelection(), (std::vector<NLX_Camera*>{b, c}));
    rows->select(table->index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{c});
    // one selection change per row change
    EXPECT_EQ(sink.Settings(), (std::vector<int32_t>{0, 0, 0}));

    // Select All through the document selects every row; the rows' own
    // change notifications do not echo back into the model
    sink.events.clear();
    document->OnSelectAll();
    // Three rows change, yet the model reports one selection change. An echo from the rows would
    // add more.
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>{0});
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(rows->isRowSelected(row, {}));
    EXPECT_EQ(model->GetSelection(), (std::vector<NLX_Camera*>{a, b, c}));
}

TEST_F(VostraneViewTest, ThePrintedListHoldsEveryDevice) {
    Add(L"Harbour mast");
    Add(L"Depot roof", L"127.0.0.1:55011");
    Show();
    const std::string pdf = (files.Path() / "list.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    view->PrintRows(printer);
    std::string text;
    // Needs the pdftotext program on the machine. The dash sends its output to the standard
    // output, from which the text is taken.
    ASSERT_EQ(nlx_test::RunProgram({"pdftotext", "-layout", pdf, "-"}, &text), 0);
    EXPECT_NE(text.find("Harbour mast"), std::string::npos) << text;
    EXPECT_NE(text.find("Depot roof"), std::string::npos) << text;
    // The port is part of the search because the other device has the same host, so the match can
    // come only from the second row.
    EXPECT_NE(text.find("127.0.0.1:55011"), std::string::npos) << text;
}

}  // namespace
