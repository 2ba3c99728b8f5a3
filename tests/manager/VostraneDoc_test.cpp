// The manager's document on the ".kvxcameras" file with the real model: a
// list that saves and reopens, a file that does not read, a file that
// cannot be written, and the question before modified properties go.

#include "manager/VostraneDoc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "comms/IoHandleSocket.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "manager/AddDeviceDialog.h"
#include "manager/InstallOptionsDialog.h"
#include "manager/Resources.h"
#include "manager/core/CameraSimulator.h"
#include "platform/ui/FileDialogs.h"
#include "protocols-other/LearnOptions.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

// Each byte becomes one wide character with no decoding, so this suits ASCII text; a path with
// multi-byte UTF-8 characters would come out as a different name.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Binary mode keeps line ends as they are on disk, so two reads can be compared byte for byte. A
// file that cannot be opened gives an empty string, which is why a check for text that is not
// empty also shows that the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The document works on the base fixture's model through a controller of its own. Tests drive it
// by command id or by calling its handlers directly, then read the result from the model, the
// scripted message boxes and the files in the temporary folder.
class VostraneDocTest : public nlx_test::ModelTest {
  protected:
    VostraneDocTest() {
        NLX_RegisterAllProtocols();
        // Most tests here hold several devices at once, so the mode is set before the first one is
        // added.
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
    }
    // The document is built over the model and the controller, so it goes first, while both still
    // exist.
    ~VostraneDocTest() override { document.reset(); }
    // Gives the device its link address, hands ownership to the model and returns a plain pointer,
    // which is good for as long as the model keeps the device. The checks are EXPECT because an
    // ASSERT cannot leave a function that returns a value.
    NLX_Camera* Add(std::unique_ptr<NLX_Camera> device, const wchar_t* address, int32_t transport) {
        NLX_Address link;
        EXPECT_EQ(link.Parse(address), NLX_STATUS_OK);
        link.SetTransport(transport);
        device->GetLinkParams()->SetAddress(link);
        // The pointer is taken before the move, which leaves device empty.
        NLX_Camera* raw = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        return raw;
    }
    // This builds a path and creates nothing. A name with slashes points into subfolders that do
    // not exist, which one test uses to make a save fail.
    std::string File(const char* name) const { return (files.Path() / name).string(); }
    // Simulated devices on 127.0.0.1 from port 55010 on.
    std::vector<NLX_Camera*> AddSimulated(size_t count) {
        std::vector<NLX_Camera*> added;
        for (size_t i = 0; i < count; ++i) {
            // The port is 55010 plus the index, so three devices get 55010, 55011 and 55012 and
            // their addresses differ within one call.
            const std::wstring address = L"127.0.0.1:" + std::to_wstring(55010 + i);
            added.push_back(
                Add(std::make_unique<NLX_CameraSimulator>(), address.c_str(), NLX_TRANSPORT_UDP));
        }
        // The order is that of adding, so tests can name a device by its index here.
        return added;
    }
    // A configuration that a send accepts, for the address given.
    static void Configure(NLX_Camera& device, const wchar_t* address, bool gateway = true) {
        device.SetDeviceVersion(NLX_MessageDevice::kApplication, NLX_Version(), false);
        device.SetDeviceVersion(NLX_MessageDevice::kBootLoader, NLX_Version(), false);
        NLX_DeviceProperties& properties = *device.GetDeviceProperties();
        // The hold lasts until the function returns and so covers the address, the netmask and the
        // gateway set below.
        NLX_ConfigurationHold hold(&properties);
        NLX_Address value;
        // A failed ASSERT leaves this function alone; the calling test goes on with a device that
        // is partly configured, and the failure is still reported.
        ASSERT_EQ(value.Parse(address), NLX_STATUS_OK);
        properties.SetAddress(value);
        ASSERT_EQ(value.Parse(L"255.255.255.0"), NLX_STATUS_OK);
        properties.SetNetmask(value);
        value = NLX_Address();
        if (gateway) {
            ASSERT_EQ(value.Parse(L"10.0.0.1"), NLX_STATUS_OK);
        }
        properties.SetGateway(value);
    }
    // The device must be in the model. The result refers to the model's own record, so a test can
    // write a status through it as well as read one.
    NLX_DeviceRecord& Record(NLX_Camera* device) {
        NLX_DeviceRecord* record = nullptr;
        EXPECT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
        return *record;
    }
    // Passing an update object asks for the command's state, while the tests pass null in its
    // place to run the command. The document must report the id as handled, and a state that was
    // not set counts as disabled.
    bool Enabled(int id) {
        ui::CommandUpdate update(id);
        EXPECT_TRUE(document->OnCmdMsg(id, &update));
        return update.enabled.value_or(false);
    }

    nlx_test::TempFolder files;
    // Boxes are answered with OK until a test calls Answer. Shown keeps collecting over the whole
    // test, so the counts checked further down in a test include the earlier boxes.
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    NLX_ModelController controller;
    // Declared after the controller because it is built from it.
    std::unique_ptr<CVostraneDoc> document;
};

TEST_F(VostraneDocTest, AListSavesAndReopensIntoTheModelWithTheFirstDeviceSelected) {
    // a camera element of model 0 has no default overlay font
    log.ExpectErrors();
    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55011", NLX_TRANSPORT_UDP);
    // The third device differs in class and in transport from the two simulators, so the reopened
    // list has to restore more than one kind of device.
    Add(std::make_unique<NLX_CameraQuillarborII>(static_cast<NLX_eMessageProtocol>(0)),
        L"127.0.0.1:55012", NLX_TRANSPORT_TCP_TLS);
    // The flag is raised by hand so that the check after the save shows that saving clears it.
    document->SetModifiedFlag();
    const std::string path = File("three.kvxcameras");
    ASSERT_TRUE(document->OnSaveDocument(Wide(path)));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetPathName(), Wide(path));

    // Emptying the model first means that the devices found after the open can only have come from
    // the file.
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(model->GetDeviceCount(), 0u);
    ASSERT_TRUE(document->OnOpenDocument(Wide(path)));
    const std::vector<NLX_Camera*> devices = model->GetDevices();
    ASSERT_EQ(devices.size(), 3u);
    // The addresses are listed in the order of adding, so the loop also checks that the file keeps
    // the order of the list.
    const wchar_t* addresses[] = {L"127.0.0.1:55010", L"127.0.0.1:55011", L"127.0.0.1:55012"};
    for (size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->GetLinkParams()->GetAddress().GetText(), addresses[i]);
        EXPECT_EQ(devices[i]->GetDeviceProperties()->GetPropertiesRead(), 3);
    }
    // The model hands out base class pointers, so a cast is needed to see that the file brought
    // back the class of the device and not just its address.
    EXPECT_NE(dynamic_cast<NLX_CameraSimulator*>(devices[0]), nullptr);
    EXPECT_NE(dynamic_cast<NLX_CameraQuillarborII*>(devices[2]), nullptr);
    EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{devices[0]});
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(VostraneDocTest, AFileThatDoesNotReadLeavesTheModelEmptyAndTheFileAsItWas) {
    log.ExpectErrors();
    const std::string path = File("bad.kvxcameras");
    // Saving the empty list first gives a well-formed file to spoil, so the inserted element is
    // the one difference from a file that opens.
    ASSERT_TRUE(document->OnSaveDocument(Wide(path)));
    std::string bytes = ReadFile(path);
    const size_t list = bytes.find("<devicelist>");
    ASSERT_NE(list, std::string::npos);
    // The tag "<devicelist>" is 12 characters long, so the new device lands directly behind it, as
    // the first child of the list.
    bytes.insert(list + 12, "<device><simulator/><colour>red</colour></device>");
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before the document reads it.
    std::ofstream(path, std::ios::binary) << bytes;

    // With a device already present, the count of 0 after the failed open shows that the former
    // list is dropped and not kept.
    Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    EXPECT_FALSE(document->OnOpenDocument(Wide(path)));
    EXPECT_EQ(model->GetDeviceCount(), 0u);
    // The save above went to this path, and the failed open leaves the document without any path.
    EXPECT_EQ(document->GetPathName(), L"");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Failed to open document.");
    // The comparison is with the spoiled bytes, so a failed open must neither repair nor rewrite
    // the file.
    EXPECT_EQ(ReadFile(path), bytes);

    // a list that is empty opens to an empty model
    const std::string empty = File("empty.kvxcameras");
    ASSERT_TRUE(document->OnSaveDocument(Wide(empty)));
    EXPECT_TRUE(document->OnOpenDocument(Wide(empty)));
    EXPECT_EQ(model->GetDeviceCount(), 0u);

    EXPECT_FALSE(document->OnOpenDocument(Wide(File("missing.kvxcameras"))));
    // The folders "no/such" are not there, so the file cannot be created.
    EXPECT_FALSE(document->OnSaveDocument(Wide(File("no/such/folder.kvxcameras"))));
    // The bad file gave the first box, the empty list none, the missing file the second and the
    // failed save the third, which is therefore at index 2.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[2].text, L"Failed to save document.");
}

TEST_F(VostraneDocTest, ModifiedPropertiesAreAskedAboutBeforeTheDocumentGoes) {
    NLX_Camera* device =
        Add(std::make_unique<NLX_CameraSimulator>(), L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    // A device whose properties were not modified raises no question, and the document may go at
    // once.
    EXPECT_TRUE(document->SaveModified());
    EXPECT_TRUE(boxes.Shown().empty());
    {
        // The inner scope releases the hold before SaveModified looks at the properties.
        NLX_ConfigurationHold hold(device->GetDeviceProperties());
        device->GetDeviceProperties()->SetModified(true);
    }
    // No means that the document has to stay, which SaveModified reports as false.
    boxes.Answer(NLX_IDNO);
    EXPECT_FALSE(document->SaveModified());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"Properties have been modified but not saved.  Are you sure you want to exit?");
    // The refusal left the properties modified, so the next call reaches the question again and
    // this time gets a yes.
    boxes.Answer(NLX_IDYES);
    EXPECT_TRUE(document->SaveModified());
}

TEST(DiscoveryOptions, EachAddressOfTheTextBecomesAUdpOptionOnEthernet) {
    // Commas, blanks and line ends separate the pieces, and several in a row give no empty piece.
    // The split does not judge the text, so "not-an-address" stays as the fourth piece.
    const std::vector<std::wstring> pieces =
        NLX_SplitAddressText(L"127.0.0.21, 127.0.0.22\r\n127.0.0.23,,\nnot-an-address ");
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"127.0.0.21", L"127.0.0.22", L"127.0.0.23",
                                                 L"not-an-address"}));
    NLX_LearnOptions options;
    // Four pieces go in and three options come out, because the piece that does not parse as an
    // address is left out without an error.
    ASSERT_EQ(NLX_MakeDiscoveryOptions(pieces, options), 3);
    ASSERT_EQ(options.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        NLX_LearnOption option;
        ASSERT_EQ(options.Get(i, option), NLX_STATUS_OK);
        // Options and pieces share an index here because the rejected piece is the last one. One
        // in the middle would shift the options behind it.
        EXPECT_EQ(option.GetLinkAddress().GetText(), pieces[i]);
        EXPECT_EQ(option.GetLinkAddress().GetTransport(), NLX_TRANSPORT_UDP);
        EXPECT_EQ(option.GetLinkName(), L"Ethernet");
        EXPECT_EQ(option.GetProtocol(), 0);
    }
    // Text made of separators alone gives no pieces and so no options.
    NLX_LearnOptions none;
    EXPECT_EQ(NLX_MakeDiscoveryOptions(NLX_SplitAddressText(L" , \r\n"), none), 0);
}

TEST_F(VostraneDocTest, AddDeviceWithoutAValidAddressSaysSoAndStartsNothing) {
    log.ExpectErrors();
    // The command blocks in its dialog, so the steps that type and click are handed over
    // beforehand and run on the modal window once it is up.
    nlx_test::RunModal([&] { document->OnCmdMsg(vostrane::kIdAddDevice, nullptr); },
                       {[](QWidget& modal) {
                           // The cast to a reference throws if the window shown is of another
                           // class, so a wrong dialog cannot pass unnoticed.
                           auto& window = dynamic_cast<ui::Window&>(modal);
                           ASSERT_TRUE(nlx_test::TypeInto(window, NLX_AddDeviceDialog::kAddress,
                                                          QStringLiteral("not-an-address")));
                           ASSERT_TRUE(nlx_test::ClickControl(window, NLX_IDOK));
                       }});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so this compares
    // the beginning of the message and leaves the rest open.
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"There are no valid IP address(es) to search", 0), 0u);
    EXPECT_FALSE(model->IsLearnInProgress());
}

TEST_F(VostraneDocTest, PasteStartsOneDiscoveryOverTheClipboardsAddresses) {
    log.ExpectErrors();  // the probes' time-outs and the refusal are traced
    QApplication::clipboard()->setText(QStringLiteral("not-an-address"));
    document->OnCmdMsg(vostrane::kIdPaste, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"There are no valid IP address(es) to search", 0), 0u);
    EXPECT_FALSE(model->IsLearnInProgress());

    // The comma and the line break are mixed on purpose: both have to separate addresses for the
    // one search.
    QApplication::clipboard()->setText(QStringLiteral("127.0.0.21, 127.0.0.22\n127.0.0.23"));
    document->OnCmdMsg(vostrane::kIdPaste, nullptr);
    EXPECT_TRUE(model->IsLearnInProgress());
    // While the search runs, both commands that could start another are disabled.
    EXPECT_FALSE(Enabled(vostrane::kIdPaste));
    EXPECT_FALSE(Enabled(vostrane::kIdAddDevice));
    // a second paste while it runs starts nothing
    document->OnCmdMsg(vostrane::kIdPaste, nullptr);
    // The one box is still that of the first, refused paste, so the command ignored during a
    // search is also silent.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The search is cancelled inside the test so that it has ended before the fixture's objects
    // are destroyed.
    EXPECT_EQ(model->CancelLearn(10000), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsLearnInProgress());
}

TEST_F(VostraneDocTest, TheDevicesADiscoveryFoundAreAddedSelectedAndRefreshed) {
    // the refreshes still running at the end are aborted
    log.ExpectErrors();
    AddSimulated(1);
    std::vector<NLX_Camera*> found;
    for (int i = 0; i < 2; ++i) {
        // The events are built by hand and given straight to the document, so no real search runs
        // and the devices found are known in advance.
        NLX_ModelLearnStatusEvent event(model.get());
        event.learnStatus = 1;
        // The device travels as a plain pointer together with the ownsDevice flag. As long as the
        // flag is true, the event is responsible for the device.
        event.foundDevice = new NLX_CameraSimulator();
        event.ownsDevice = true;
        NLX_Address address;
        ASSERT_EQ(address.Parse((L"127.0.0.1:" + std::to_wstring(55020 + i)).c_str()),
                  NLX_STATUS_OK);
        address.SetTransport(NLX_TRANSPORT_UDP);
        event.foundDevice->GetLinkParams()->SetAddress(address);
        found.push_back(event.foundDevice);
        EXPECT_EQ(document->OnLearnStatusEvent(event), NLX_STATUS_OK);
        // The document clears the flag when it takes the device over; left set, the device would
        // have two owners.
        EXPECT_FALSE(event.ownsDevice);
    }
    // The two devices are held back while the search goes on, so the model still has just the one
    // from the start.
    EXPECT_EQ(model->GetDeviceCount(), 1u);
    NLX_ModelLearnStatusEvent end(model.get());
    end.learnStatus = 4;
    document->OnLearnStatusEvent(end);
    // The end status moves them into the model in one go: 1 + 2 = 3.
    EXPECT_EQ(model->GetDeviceCount(), 3u);
    EXPECT_EQ(model->GetSelection(), found);
    EXPECT_FALSE(model->IsLearnInProgress());
    // the refresh of the new devices is their batch
    EXPECT_TRUE(document->GetOperationManager().HasBatches());
    EXPECT_TRUE(document->GetOperationManager().IsDeviceBusy(found[0]));
    // The device that was in the list before is not part of the refresh.
    EXPECT_FALSE(document->GetOperationManager().IsDeviceBusy(model->GetDevices()[0]));
}

TEST_F(VostraneDocTest, RemoveSelectsTheDeviceAtTheLastSelectedPositionOrTheLastOne) {
    // With five devices, removing 1 and 2 leaves 0, 3 and 4. The last selected position was 2, and
    // there device 4 now stands. Removing 3 and 4 leaves 0, 1 and 2; position 4 is past the end,
    // so the last one, device 2, is selected.
    struct Case {
        std::vector<size_t> selected;
        size_t left;
        size_t selectedAfter;  // index into the devices before the removal
    } const cases[] = {{{1, 2}, 3, 4}, {{3, 4}, 3, 2}};
    for (const Case& c : cases) {
        // A new document empties the model, so each case starts from five fresh devices and must
        // not use pointers of the case before.
        document->OnNewDocument();
        const std::vector<NLX_Camera*> devices = AddSimulated(5);
        std::vector<NLX_Camera*> selection;
        for (size_t index : c.selected) selection.push_back(devices[index]);
        ASSERT_EQ(model->SetSelection(selection), NLX_STATUS_OK);
        document->OnCmdMsg(vostrane::kIdRemoveDevices, nullptr);
        EXPECT_EQ(model->GetDeviceCount(), c.left);
        // The index names a device that survives the removal; the pointers to the removed ones are
        // not used again.
        EXPECT_EQ(model->GetSelection(), std::vector<NLX_Camera*>{devices[c.selectedAfter]});
        EXPECT_TRUE(document->IsModified());
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(VostraneDocTest, SendRefusesDevicesConfiguredForOneAddressAndConfigurationErrors) {
    const std::vector<NLX_Camera*> devices = AddSimulated(3);
    // The first two share an address and the third has its own, so the conflict can be told from a
    // refusal of the whole list.
    Configure(*devices[0], L"10.0.0.5");
    Configure(*devices[1], L"10.0.0.5");
    Configure(*devices[2], L"10.0.0.7");
    ASSERT_EQ(model->SetSelection({devices[0], devices[1]}), NLX_STATUS_OK);
    document->OnCmdMsg(vostrane::kIdSendConfiguration, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"Two or more devices have conflicting IP addresses", 0),
              0u);
    // Both devices in the conflict are marked, not just the second one met.
    for (NLX_Camera* device : {devices[0], devices[1]}) {
        EXPECT_EQ(Record(device).statusText, L"IP conflict found");
        EXPECT_EQ(Record(device).statusCode, 110);
    }
    // The third device was neither selected nor in conflict, so its record is untouched.
    EXPECT_EQ(Record(devices[2]).statusCode, 0);
    EXPECT_FALSE(document->GetOperationManager().HasBatches());

    // the second of three has no gateway
    Configure(*devices[1], L"10.0.0.6", false);
    // The conflict left 110 in this record. Setting it back to 0 lets the check below show that
    // the second send does not mark this device.
    Record(devices[0]).statusCode = 0;
    // With nothing selected the send still finds the faulty device, so an empty selection does not
    // mean that there is nothing to check.
    ASSERT_EQ(model->SetSelection({}), NLX_STATUS_OK);
    document->OnCmdMsg(vostrane::kIdSendConfiguration, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(
        boxes.Shown()[1].text.rfind(L"One or more devices has an error in its configuration", 0),
        0u);
    EXPECT_EQ(Record(devices[0]).statusCode, 0);
    EXPECT_EQ(Record(devices[1]).statusCode, 110);
    EXPECT_FALSE(Record(devices[1]).statusText.empty());
    EXPECT_EQ(Record(devices[2]).statusCode, 0);
    // One device with an error holds back the whole send, also for the devices whose configuration
    // is in order.
    EXPECT_FALSE(document->GetOperationManager().HasBatches());
}

TEST_F(VostraneDocTest, CommandsFollowTheSelectionTheDevicesAndTheScripts) {
    // the refreshes still running at the end are aborted
    log.ExpectErrors();
    EXPECT_FALSE(Enabled(vostrane::kIdSelectAll));
    EXPECT_FALSE(Enabled(vostrane::kIdRefreshDevices));
    EXPECT_TRUE(Enabled(vostrane::kIdAddDevice));
    const std::vector<NLX_Camera*> devices = AddSimulated(3);
    EXPECT_TRUE(Enabled(vostrane::kIdSelectAll));
    // Removing needs a selection, whereas Select All is enabled as soon as there are devices.
    EXPECT_FALSE(Enabled(vostrane::kIdRemoveDevices));
    document->OnCmdMsg(vostrane::kIdSelectAll, nullptr);
    EXPECT_EQ(model->GetSelection(), devices);
    // Saving a configuration takes exactly one device: it is off with three selected and on with
    // one.
    EXPECT_FALSE(Enabled(vostrane::kIdSaveConfiguration));
    ASSERT_EQ(model->SetSelection({devices[1]}), NLX_STATUS_OK);
    EXPECT_TRUE(Enabled(vostrane::kIdSaveConfiguration));
    // no scripts are loaded: the first script is past the list
    EXPECT_FALSE(Enabled(vostrane::kIdFirstScript));
    EXPECT_FALSE(Enabled(vostrane::kIdCancelPending));
    document->OnCmdMsg(vostrane::kIdRefreshDevices, nullptr);
    EXPECT_TRUE(Enabled(vostrane::kIdCancelPending));
    // The refresh covers the selected device and leaves the others idle.
    EXPECT_TRUE(document->GetOperationManager().IsDeviceBusy(devices[1]));
    EXPECT_FALSE(document->GetOperationManager().IsDeviceBusy(devices[0]));
    document->OnCmdMsg(vostrane::kIdDeselectAll, nullptr);
    EXPECT_TRUE(model->GetSelection().empty());
    EXPECT_FALSE(Enabled(vostrane::kIdDeselectAll));
}

// The application base over the fixture's model, which stays the
// fixture's; the program log it makes gives way to the test's.
class BorrowingApp : public NLX_AppBaseUI {
  public:
    BorrowingApp(NLX_Log& keep, NLX_QuendrelModel& model) {
        // The base class has been constructed by now and has put its own log in place, so the
        // test's log is set again here.
        NLX_Log::SetInstance(&keep);
        // The owning pointer is lent a model that belongs to the fixture.
        m_model.reset(&model);
    }
    // Letting go without deleting has to happen here, before the base class destroys its members,
    // or the model would be deleted twice.
    ~BorrowingApp() override { (void)m_model.release(); }
};

// The commands that go through the application base and the settings: the
// configuration files with scripted file dialogs, and the install with its
// options dialog.
class VostraneDocSettingsTest : public VostraneDocTest {
  protected:
    VostraneDocSettingsTest()
        : profile(L"KVX", L"Vostrane", config.Path()), settings(&profile), app(log, *model) {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    // The settings instance and the string table are shared by the whole process, so they are
    // taken back before the settings object is destroyed. The document is still alive here, since
    // the base fixture's destructor runs afterwards.
    ~VostraneDocSettingsTest() override {
        NLX_SettingsQuendrel::SetInstance(nullptr);
        NLX_RegisterStringTable({});
    }
    // The settings as a new start reads them.
    std::unique_ptr<NLX_SettingsQuendrel> Stored() {
        // The profile is kept in the fixture because the returned settings are built on a pointer
        // to it. The next call replaces it, so settings from an earlier call must be gone by then.
        stored = std::make_unique<NLX_SettingsProfile>(L"KVX", L"Vostrane", config.Path());
        EXPECT_EQ(stored->Open(), NLX_STATUS_OK);
        auto read = std::make_unique<NLX_SettingsQuendrel>(stored.get());
        EXPECT_EQ(read->Load(), NLX_STATUS_OK);
        return read;
    }
    std::wstring WideFile(const char* name) const { return Wide(File(name)); }
    // A MAC address of its own and the access control's identity from it,
    // which a file of another device's keeps.
    static void GiveIdentity(NLX_Camera& device, size_t index) {
        NLX_MacAddress mac;
        // The index fills the last digit, so index 2 gives 00-1a-2b-3c-4d-02. It has to stay
        // between 0 and 9 for the last group to keep two digits.
        ASSERT_EQ(mac.Parse(L"00-1a-2b-3c-4d-0" + std::to_wstring(index)), NLX_STATUS_OK);
        ASSERT_EQ(device.SetMacAddress(mac), NLX_STATUS_OK);
        NLX_DeviceProperties& properties = *device.GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        ASSERT_EQ(properties.GetAccessControl()->FillIdentityDefaults(mac, L""), NLX_STATUS_OK);
    }
    // The task is looked up under the lock and only a yes or no is returned, so no pointer into
    // the behavior outlives the lock.
    static bool HasTask(NLX_Camera& device) {
        NLX_DeviceProperties& properties = *device.GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        return properties.GetBehavior()->FindPeriodicPtzInitTask() != nullptr;
    }
    // Runs the install command; the dialog ticks the mainboard box and
    // presses the button.
    void Install(int button) {
        nlx_test::RunModal([&] { document->OnCmdMsg(vostrane::kIdInstallSoftware, nullptr); },
                           {[button](QWidget& modal) {
                               auto& window = dynamic_cast<ui::Window&>(modal);
                               ASSERT_TRUE(nlx_test::ClickControl(
                                   window, NLX_InstallOptionsDialog::kAutoMainboard));
                               ASSERT_TRUE(nlx_test::ClickControl(window, button));
                           }});
    }

    // The order of these members matters: the profile takes its path from this folder and the
    // settings are built on the profile, so each has to be declared before the one that uses it.
    nlx_test::TempFolder config;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    std::unique_ptr<NLX_SettingsProfile> stored;
    nlx_test::ScriptedFileDialogs dialogs;
    BorrowingApp app;
};

TEST_F(VostraneDocSettingsTest, TheKindOfTheConfigurationFileChosenIsTheNextStartingOne) {
    log.ExpectErrors();  // a camera element of model 0 has no default overlay font
    const std::vector<NLX_Camera*> devices = AddSimulated(3);
    for (size_t i = 0; i < devices.size(); ++i) GiveIdentity(*devices[i], i);
    {
        NLX_DeviceProperties& properties = *devices[0]->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        // Only the first device gets a task, so the others can have one later only through the
        // file.
        ASSERT_EQ(properties.GetBehavior()->CreatePeriodicPtzInitTask(true, L"01:00:00"),
                  NLX_STATUS_OK);
    }
    ASSERT_EQ(model->SetSelection({devices[0]}), NLX_STATUS_OK);
    const std::wstring tasks = WideFile("night.kvxtasks");
    dialogs.Choose(tasks);
    document->OnCmdMsg(vostrane::kIdSaveConfiguration, nullptr);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(dialogs.Shown()[0].save);
    EXPECT_EQ(dialogs.Shown()[0].filterIndex, 1);  // a whole configuration first
    EXPECT_FALSE(ReadFile(File("night.kvxtasks")).empty());
    EXPECT_EQ(settings.loadSaveConfigType.value, NLX_CONFIG_KIND_TASKS);
    EXPECT_EQ(Stored()->loadSaveConfigType.value, NLX_CONFIG_KIND_TASKS);

    // the open starts at the tasks and loads into every selected device
    ASSERT_EQ(model->SetSelection({devices[1], devices[2]}), NLX_STATUS_OK);
    dialogs.Choose(tasks);
    document->OnCmdMsg(vostrane::kIdOpenConfiguration, nullptr);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_FALSE(dialogs.Shown()[1].save);
    // The dialog's filter index is the kind plus one, which is also why a whole configuration was
    // offered as 1 above.
    EXPECT_EQ(dialogs.Shown()[1].filterIndex, NLX_CONFIG_KIND_TASKS + 1);
    EXPECT_TRUE(HasTask(*devices[1]));
    EXPECT_TRUE(HasTask(*devices[2]));

    // a whole configuration saved turns it back; a cancelled open keeps it
    ASSERT_EQ(model->SetSelection({devices[1]}), NLX_STATUS_OK);
    dialogs.Choose(WideFile("mast.kvxcfg"));
    document->OnCmdMsg(vostrane::kIdSaveConfiguration, nullptr);
    EXPECT_EQ(Stored()->loadSaveConfigType.value, NLX_CONFIG_KIND_WHOLE);
    // The value is changed in memory only, while the stored one is still the whole kind. That
    // streams is read back afterwards shows that a cancelled open writes the setting too.
    settings.loadSaveConfigType.value = NLX_CONFIG_KIND_STREAMS;
    dialogs.Choose(L"");
    document->OnCmdMsg(vostrane::kIdOpenConfiguration, nullptr);
    ASSERT_EQ(dialogs.Shown().size(), 4u);
    EXPECT_EQ(dialogs.Shown()[3].filterIndex, NLX_CONFIG_KIND_STREAMS + 1);
    EXPECT_EQ(Stored()->loadSaveConfigType.value, NLX_CONFIG_KIND_STREAMS);
    EXPECT_TRUE(boxes.Shown().empty());

    // without a selection neither asks for a file
    document->OnCmdMsg(vostrane::kIdDeselectAll, nullptr);
    document->OnCmdMsg(vostrane::kIdOpenConfiguration, nullptr);
    document->OnCmdMsg(vostrane::kIdSaveConfiguration, nullptr);
    // The count stays at the four dialogs from before.
    EXPECT_EQ(dialogs.Shown().size(), 4u);
}

TEST_F(VostraneDocSettingsTest, InstallRunsOverTheSelectionWithTheOptionsOnlyAfterOk) {
    log.ExpectErrors();  // the controller has no software for the simulated model
    const std::vector<NLX_Camera*> devices = AddSimulated(3);
    // The first device is left out, so the counts of two below stand for the selection and not for
    // the list of three.
    ASSERT_EQ(model->SetSelection({devices[1], devices[2]}), NLX_STATUS_OK);
    // The box is ticked before Cancel as well, so the setting of 0 shows that the tick was
    // discarded.
    Install(NLX_IDCANCEL);
    EXPECT_EQ(settings.installAutoMainboard.value, 0);
    EXPECT_FALSE(log.Contains(L"Install - "));
    EXPECT_FALSE(document->GetOperationManager().HasBatches());
    EXPECT_TRUE(boxes.Shown().empty());

    // The dialog takes its start from the unchanged setting, so a single click ticks the box again
    // and OK stores 1.
    Install(NLX_IDOK);
    EXPECT_EQ(settings.installAutoMainboard.value, 1);
    // the built-in software of each selected device; none is there for model 0
    EXPECT_EQ(log.Count(L"Install - Loading files from base firmware folder"), 2u);
    EXPECT_EQ(log.Count(L"Install - Unhandled camera model 0"), 2u);
    // There is one box for each device that failed, so the first failure does not stop the second
    // device from being tried.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"An error occurred while installing software", 0), 0u);
    // a device that fails to start is finished
    EXPECT_FALSE(document->GetOperationManager().HasBatches());
}

}  // namespace
