// The find-devices dialog as the user drives it: the refusals of link and
// protocol selections, the search-address check, the clamps of the advanced
// values, the broadcast and recover boxes, and "&Refresh".

#include <gtest/gtest.h>

#include <QListWidgetItem>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Lists.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/panels/LearnOptionsDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using Dialog = NLX_LearnOptionsDialog;

// Looks the text up in the string table that the fixture's constructor registers, so it must not
// be called before a fixture exists.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Stands for the network link in these tests; no real adapter has to be named.
NLX_CommLink AnyAdapter() {
    NLX_CommLink link;
    link.SetAnyAdapter();
    return link;
}

NLX_CommLink Serial(const std::wstring& name) {
    NLX_CommLink link;
    link.SetSerial(name);
    return link;
}

// The protocols the connection panel offers, none checked.
std::vector<NLX_LearnChoiceProtocol> Protocols(std::initializer_list<int32_t> numbers) {
    std::vector<NLX_LearnChoiceProtocol> protocols;
    // The order of the numbers becomes the order of the rows, and the tests tick protocols by row
    // index, not by number.
    for (int32_t number : numbers)
        protocols.push_back({NLX_MessageProtocolText(number), number, false});
    return protocols;
}

// Checks the item as the user does (the list reports the change).
void Tick(ui::Window& window, int list, int index, bool on = true) {
    // A failed assertion here leaves only this helper; the calling test goes on with its next
    // step.
    auto* box = window.Control<ui::CheckListBox>(list);
    ASSERT_NE(box, nullptr);
    box->item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // Lets the dialog handle the change, such as enabling other boxes, before the next step reads
    // its state.
    nlx_test::Pump();
}

// A missing check box gives false just like an unticked one.
bool Ticked(ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

// Adds the string table and the recorded message boxes to the model fixture, whose `model` is
// handed to each dialog. Registering in the constructor puts the texts in place before SetUp and
// the test body run; the destructor empties the table again for later tests.
class LearnOptionsDialogTest : public nlx_test::ModelTest {
  protected:
    LearnOptionsDialogTest() { NLX_RegisterStringTable(NLX_QuendrelStringTable()); }
    ~LearnOptionsDialogTest() override { NLX_RegisterStringTable({}); }

    // A network link, a serial link and the protocols of the refusal table.
    NLX_LearnChoices TwoLinks() {
        NLX_LearnChoices choices;
        // The positions matter: link 0 is the network link and link 1 the serial one, and the
        // tests tick them by these indexes. Nothing starts checked, so a test that needs OK to
        // succeed must check a link and a protocol itself.
        choices.links = {{AnyAdapter(), false}, {Serial(L"ttyS0"), false}};
        choices.protocols = Protocols({0, 3, 12, 18, 19});
        return choices;
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::wstring> Boxes() {
        // Starts at the first box not yet reported and then moves `seen` to the end, so one case
        // never sees the boxes of another.
        std::vector<std::wstring> texts;
        for (size_t i = seen; i < boxes.Shown().size(); ++i) texts.push_back(boxes.Shown()[i].text);
        seen = boxes.Shown().size();
        return texts;
    }

    nlx_test::ScriptedMessageBoxes boxes;
    size_t seen = 0;
};

TEST_F(LearnOptionsDialogTest, RefusesSelectionsThatCannotFindAnything) {
    struct Case {
        const char* name;
        std::vector<int> links;      // indexes into TwoLinks()
        std::vector<int> protocols;  // indexes: 0 KVX, 1 Pelco D, 2 ONVIF, 3 KVX CAN, 4 HD (19)
        int32_t refusal;             // 0: accepted
    };
    // In these rows 347 appears when a chosen protocol other than KVX CAN has no network link, and
    // it comes before 349, which reports KVX CAN without a serial link. A network link with KVX
    // CAN as the only protocol gives 346 instead. A ticked serial link that no chosen protocol
    // uses gives 348, as in "both links, only a network protocol".
    const Case cases[] = {
        {"nothing", {}, {}, 345},
        {"no link, a network protocol", {}, {0}, 347},
        {"no link, a serial protocol", {}, {3}, 349},
        {"no link, serial and either", {}, {3, 1}, 347},
        {"no link, an either protocol", {}, {1}, 347},
        {"network link, only KVX CAN", {0}, {3}, 346},
        {"serial link, only ONVIF", {1}, {2}, 347},
        {"serial link, only KVX", {1}, {0}, 347},
        {"serial link, no protocol", {1}, {}, 348},
        {"network link, KVX and KVX CAN", {0}, {0, 3}, 349},
        {"both links, only a network protocol", {0, 1}, {0}, 348},
        {"serial link, only KVX CAN", {1}, {3}, 0},
        {"network link, only Pelco D", {0}, {1}, 0},
        {"both links, protocol 19", {0, 1}, {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the ticks of one row out of the next.
        Dialog dialog(model.get());
        dialog.SetChoices(TwoLinks());
        const int result = nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                                                  auto& window = static_cast<ui::Window&>(widget);
                                                  for (int i : c.links)
                                                      Tick(window, Dialog::kLinks, i);
                                                  for (int i : c.protocols)
                                                      Tick(window, Dialog::kProtocols, i);
                                                  nlx_test::ClickControl(window, NLX_IDOK);
                                                  // A refused OK leaves the dialog open, so Cancel is
                                                  // needed to end the modal run. After an accepted OK
                                                  // the dialog has already closed and must not be
                                                  // clicked again.
                                                  if (c.refusal != 0)
                                                      nlx_test::ClickControl(window, NLX_IDCANCEL);
                                              }});
        if (c.refusal == 0) {
            EXPECT_EQ(result, NLX_IDOK);
            EXPECT_TRUE(Boxes().empty());
        } else {
            // The result is Cancel only because OK did not close the dialog first; this is what
            // proves the refusal, along with the box.
            EXPECT_EQ(result, NLX_IDCANCEL);
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(c.refusal)});
        }
    }
}

TEST_F(LearnOptionsDialogTest, AMalformedSearchAddressBlocksOkEvenWithTheAdvancedOptionsOff) {
    NLX_LearnChoices choices = TwoLinks();
    // A valid selection is needed here, otherwise OK would be refused for the links or protocols
    // and not for the address.
    choices.links[0].checked = true;
    choices.protocols[0].checked = true;
    // An octet above 255, a multicast address, an address whose first octet is zero, and a name
    // that is no address at all.
    for (const wchar_t* bad : {L"10.0.0.300", L"224.0.0.1", L"0.1.2.3", L"ttyS0"}) {
        SCOPED_TRACE(QString::fromWCharArray(bad).toStdString());
        Dialog dialog(model.get());
        dialog.SetChoices(choices);
        nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                               auto& window = static_cast<ui::Window&>(widget);
                               EXPECT_FALSE(Ticked(window, Dialog::kAdvanced));
                               EXPECT_FALSE(window.IsControlEnabled(Dialog::kSearch));
                               // Sets the text from code, which works although the edit is
                               // disabled and a user could not type into it.
                               window.SetControlText(Dialog::kSearch, bad);
                               nlx_test::ClickControl(window, NLX_IDOK);
                               // Read while the dialog is still open, because the refusal must
                               // also switch the advanced options on: only then is the search edit
                               // enabled and able to take the focus for a correction.
                               EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(31)});
                               EXPECT_TRUE(Ticked(window, Dialog::kAdvanced));
                               EXPECT_TRUE(window.IsControlEnabled(Dialog::kSearch));
                               EXPECT_EQ(window.FocusedControl(), Dialog::kSearch);
                               nlx_test::ClickControl(window, NLX_IDCANCEL);
                           }});
    }
    // A valid one with the advanced options off is accepted and not taken.
    Dialog dialog(model.get());
    dialog.SetChoices(choices);
    const int result =
        nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                               auto& window = static_cast<ui::Window&>(widget);
                               // The same address is accepted and stored in the next test, where
                               // the advanced options are on. Here it only has to pass the check,
                               // and the resulting choices keep no search address.
                               window.SetControlText(Dialog::kSearch, L"10.9.0.5:6000");
                               nlx_test::ClickControl(window, NLX_IDOK);
                           }});
    EXPECT_EQ(result, NLX_IDOK);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(dialog.GetChoices().advanced);
    EXPECT_FALSE(dialog.GetChoices().searchAddress.IsSet());
}

TEST_F(LearnOptionsDialogTest, TheAdvancedValuesAreClampedAsUnsignedNumbers) {
    struct Case {
        const wchar_t* timeout;
        const wchar_t* count;
        const wchar_t* delay;
        int32_t wantTimeout;
        int32_t wantCount;
        int32_t wantDelay;
    };
    // The ranges are 50 to 10000 for the timeout, 1 to 100 for the count and 50 to 1999 for the
    // delay. The first two rows step outside each limit, and the fourth sits exactly on the lower
    // limits of timeout and count and the upper one of the delay. In the last row -5, taken as 32
    // unsigned bits, is 4294967291 and so ends at the upper limit of 10000, not the lower one of
    // 50.
    const Case cases[] = {
        {L"10001", L"101", L"49", 10000, 100, 50},
        {L"20", L"0", L"5000", 50, 1, 1999},
        {L"20000", L"7", L"600", 10000, 7, 600},
        {L"50", L"1", L"1999", 50, 1, 1999},
        // A negative value read as signed is a large unsigned one.
        {L"-5", L"-1", L"-100", 10000, 100, 1999},
    };
    NLX_LearnChoices choices = TwoLinks();
    choices.links[0].checked = true;
    choices.protocols[0].checked = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.timeout).toStdString());
        Dialog dialog(model.get());
        dialog.SetChoices(choices);
        nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                               auto& window = static_cast<ui::Window&>(widget);
                               // The options start off, and values are taken from the advanced
                               // part only when they are on, so this click comes before the edits
                               // are filled.
                               nlx_test::ClickControl(window, Dialog::kAdvanced);
                               window.SetControlText(Dialog::kTimeout, c.timeout);
                               window.SetControlText(Dialog::kCount, c.count);
                               window.SetControlText(Dialog::kDelay, c.delay);
                               window.SetControlText(Dialog::kSearch, L"10.9.0.5:6000");
                               nlx_test::ClickControl(window, NLX_IDOK);
                           }});
        // The dialog object outlives its modal run, so the accepted choices can be read from it
        // here.
        const NLX_LearnChoices& out = dialog.GetChoices();
        EXPECT_TRUE(out.advanced);
        EXPECT_EQ(out.messageTimeout, c.wantTimeout);
        EXPECT_EQ(out.maxMessageCount, c.wantCount);
        EXPECT_EQ(out.randomDelay, c.wantDelay);
        EXPECT_EQ(out.searchAddress.GetText(), L"10.9.0.5:6000");
    }
    // Reset to Defaults puts the four values back and leaves the boxes.
    choices.advanced = true;
    // A timeout and an address unlike the defaults, so that the reset has something visible to
    // undo.
    choices.messageTimeout = 7000;
    choices.searchAddress.ParseQuiet(L"10.9.0.5");
    Dialog dialog(model.get());
    dialog.SetChoices(choices);
    nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                           auto& window = static_cast<ui::Window&>(widget);
                           EXPECT_EQ(window.GetControlText(Dialog::kTimeout), L"7000");
                           EXPECT_EQ(window.GetControlText(Dialog::kSearch), L"10.9.0.5");
                           ui::NotifyRecord click;
                           // Sends the click notification straight to the dialog's handler,
                           // without going through the button itself.
                           window.Notify(Dialog::kResetDefaults, ui::code::kClick, click);
                           EXPECT_EQ(window.GetControlText(Dialog::kTimeout), L"2000");
                           EXPECT_EQ(window.GetControlText(Dialog::kCount), L"3");
                           EXPECT_EQ(window.GetControlText(Dialog::kDelay), L"500");
                           EXPECT_EQ(window.GetControlText(Dialog::kSearch), L"");
                           EXPECT_TRUE(Ticked(window, Dialog::kAdvanced));
                           // The reset changes only the controls so far; OK is what carries the
                           // defaults into the choices checked below.
                           nlx_test::ClickControl(window, NLX_IDOK);
                       }});
    EXPECT_EQ(dialog.GetChoices().messageTimeout, 2000);
    EXPECT_FALSE(dialog.GetChoices().searchAddress.IsSet());
}

TEST_F(LearnOptionsDialogTest, BroadcastAndRecoverNeedANetworkLinkAndKvxAndKeepTheirChecks) {
    NLX_LearnChoices choices = TwoLinks();
    // Checked from the start while no link or protocol is, which shows that a disabled box still
    // displays its stored check.
    choices.broadcast = true;
    Dialog dialog(model.get());
    dialog.SetChoices(choices);
    nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                           auto& window = static_cast<ui::Window&>(widget);
                           // Also checks on every call that the two boxes are enabled or disabled
                           // together, so returning the state of one is enough.
                           auto enabled = [&] {
                               EXPECT_EQ(window.IsControlEnabled(Dialog::kBroadcast),
                                         window.IsControlEnabled(Dialog::kRecover));
                               return window.IsControlEnabled(Dialog::kBroadcast);
                           };
                           EXPECT_FALSE(enabled());
                           EXPECT_TRUE(Ticked(window, Dialog::kBroadcast));
                           // The steps add one condition at a time: KVX alone, then KVX with a
                           // serial link, and finally KVX with a network link, the first
                           // combination that enables the boxes.
                           Tick(window, Dialog::kProtocols, 0);  // KVX
                           EXPECT_FALSE(enabled());
                           Tick(window, Dialog::kLinks, 1);  // serial
                           EXPECT_FALSE(enabled());
                           Tick(window, Dialog::kLinks, 0);  // network
                           EXPECT_TRUE(enabled());
                           // Has to happen while the box is enabled; the next step disables it and
                           // the check must survive that.
                           nlx_test::ClickControl(window, Dialog::kRecover);
                           Tick(window, Dialog::kProtocols, 0, false);
                           EXPECT_FALSE(enabled());
                           EXPECT_TRUE(Ticked(window, Dialog::kBroadcast));
                           EXPECT_TRUE(Ticked(window, Dialog::kRecover));
                           Tick(window, Dialog::kProtocols, 0);
                           // With the serial link still ticked and KVX as the only protocol, OK
                           // would be refused with 348, as the refusal table shows.
                           Tick(window, Dialog::kLinks, 1, false);
                           nlx_test::ClickControl(window, NLX_IDOK);
                       }});
    EXPECT_TRUE(dialog.GetChoices().broadcast);
    EXPECT_TRUE(dialog.GetChoices().recover);
    EXPECT_TRUE(dialog.GetChoices().links[0].checked);
    EXPECT_TRUE(dialog.GetChoices().protocols[0].checked);
}

TEST_F(LearnOptionsDialogTest, RefreshKeepsTheChecksOfLinksThatAreStillThere) {
    namespace fs = std::filesystem;
    nlx_test::TempFolder ttys;
    // Two folders, each with a "device" entry, play the serial ports found by the refresh. There
    // is none for ttyGONE, so that link has to disappear.
    for (const char* name : {"ttyS0", "ttyUSB0"})
        fs::create_directories(ttys.Path() / name / "device");
    // Must be set before Refresh is clicked, since that is when the dialog asks for the current
    // links.
    model->SetTtyClassFolder(ttys.Path());
    NLX_LearnChoices choices;
    // All three are checked, and ttyUSB0 is left out on purpose: it has to turn up as a new link
    // without a check.
    choices.links = {{AnyAdapter(), true}, {Serial(L"ttyS0"), true}, {Serial(L"ttyGONE"), true}};
    choices.protocols = Protocols({3});
    Dialog dialog(model.get());
    dialog.SetChoices(choices);
    nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                           auto& window = static_cast<ui::Window&>(widget);
                           nlx_test::ClickControl(window, Dialog::kRefresh);
                           // The run ends with Cancel, yet the refreshed list is still what
                           // GetChoices() returns below.
                           nlx_test::ClickControl(window, NLX_IDCANCEL);
                       }});
    std::vector<NLX_CommLink> links;
    // The adapters differ between machines, so the expected list comes from the model and not from
    // fixed names.
    model->GetLinks(links);
    const NLX_LearnChoices& out = dialog.GetChoices();
    // Stops the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(out.links.size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(out.links[i].link == links[i]);
        const std::wstring& name = links[i].GetName();
        // Only links that were checked before and still exist keep their check; the others found
        // by the refresh, ttyUSB0 among them, arrive unchecked.
        EXPECT_EQ(out.links[i].checked, links[i].IsAnyAdapter() || name == L"ttyS0");
    }
    EXPECT_EQ(out.links.back().link.GetName(), L"ttyUSB0");
}

TEST_F(LearnOptionsDialogTest, HelpShowsTheDialogsPage) {
    std::wstring shown;
    // The handler writes to the local `shown`, so the previous one has to be put back before this
    // test returns; a later help request would otherwise write to a dead variable. The page is
    // copied into a string because a view does not own its text.
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&](std::wstring_view page) { shown = page; });
    Dialog dialog(model.get());
    nlx_test::RunModal(dialog, {[&](QWidget& widget) {
                           // The key goes to the dialog itself while it is open, and Cancel then
                           // ends the run.
                           QTest::keyClick(&widget, Qt::Key_F1);
                           nlx_test::ClickControl(static_cast<ui::Window&>(widget), NLX_IDCANCEL);
                       }});
    NLX_SetHelpTopicHandler(previous);
    EXPECT_EQ(shown, L"dialog_learnoptions.htm");
}

}  // namespace
