#include <QLineEdit>
#include <QPalette>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "core/Address.h"
#include "core/UIServices.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "platform/ui/QtString.h"
#include "quendrel/dialogs/setup/ConfigureAccessControlDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "support/LogCapture.h"
#include "support/gui/RunModal.h"

namespace {

using Access = NLX_ConfigureAccessControlDialog;

// OK writes this address as the group's device id, in the form 00-1B-2C-3D-4E-5F.
constexpr uint8_t kMac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
// Eight circles whatever the password's length: "secret1" has seven characters and shows the same
// mask.
const std::wstring kMask(8, L'\u25CF');

// Loads a message by its resource id, so that the tests compare boxes by id and do not depend on
// the wording.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Holds one camera, its access control group and the dialog under test. The group starts without
// users, so each test adds the ones it needs.
class AccessControlTest : public nlx_test::EditorTest {
  protected:
    void SetUp() override {
        nlx_test::EditorTest::SetUp();
        camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(7, true);
        camera->SetMacAddress(NLX_MacAddress(kMac));
        ASSERT_EQ(camera->GetDeviceProperties()->ResetAccessControl(), NLX_STATUS_OK);
        // Fetched after the reset, so that the tests work on the group the camera has from then
        // on.
        group = camera->GetDeviceProperties()->GetAccessControl();
        ASSERT_EQ(group->ResetUsers(), NLX_STATUS_OK);
    }
    // A device user with a password bound to the realm and the device.
    void AddDeviceUser(const std::string& name, const std::string& password,
                       const std::string& realm = "KVX-Test") {
        // Points at the user inside the group, so the password set below lands in the stored user
        // and not in a copy.
        NLX_User* user = nullptr;
        ASSERT_EQ(
            group->GetUsers()->FindOrAddUser(ui::FromQString(QString::fromStdString(name)), user),
            NLX_STATUS_OK);
        ASSERT_EQ(user->SetPassword(password, Context(realm)), NLX_STATUS_OK);
    }
    // Stored passwords depend on the realm and the device GUID. Expected values have to be built
    // with the same pair as the dialog uses, or they will not match.
    NLX_CredentialsContext Context(const std::string& realm) {
        NLX_CredentialsContext context{realm, {}};
        camera->GetDeviceGuid(context.guid);
        return context;
    }
    // Sets the realm and the enabled flag in the group first, since the dialog takes its values
    // from there when it is filled. A second call replaces the dialog, so users added in between
    // appear, and list is fetched again because the old pointer went with the old dialog. A
    // failing ASSERT in here leaves this helper but not the calling test.
    void Open(const std::string& realm = "KVX-Test", bool enabled = true) {
        group->SetAuthRealm(realm);
        group->SetEnabled(enabled);
        dialog = std::make_unique<Access>();
        ASSERT_EQ(NLX_FillAccessControlDialog(*camera, *dialog), NLX_STATUS_OK);
        nlx_test::EditorTest::Open(*dialog);
        list = dialog->Control<NLX_ListCtrlEdit>(Access::kUsers);
        ASSERT_NE(list, nullptr);
    }
    bool Red(int row) const {
        uint32_t color = 0;
        // A cell for which the list reports no colour counts as not red.
        return list->GetCellColor(Access::kPasswordColumn, row, color) && color == Access::kRed;
    }
    QLineEdit* Editor() const { return list->EditBox(); }
    // Opens the cell's editor, types and presses Enter; true when accepted.
    // Enter opens the next cell, which is cancelled.
    bool Commit(int column, int row, const std::wstring& text) {
        dialog->StartEdit(column, row);
        // The list may refuse to open a cell, such as the password cell of the last row. That
        // counts as not accepted.
        if (!list->IsEditing())
            return false;
        // Counted after the editor has opened, so that a beep now can come only from the commit.
        const int beeps = desktop.beeps;
        if (column == Access::kLevelColumn) {
            list->ComboBox()->setCurrentIndex(list->ComboBox()->FindStringExact(-1, text));
            QTest::keyClick(list->ComboBox(), Qt::Key_Return);
        } else {
            Editor()->setText(ui::ToQString(text));
            QTest::keyClick(Editor(), Qt::Key_Return);
        }
        // A refused edit is told by its beep alone. The editor is left open with the refused text,
        // as the user would find it.
        if (desktop.beeps != beeps)
            return false;
        list->CancelEdit(true);
        return true;
    }
    // Looks in the dialog's own users, not the group's. An unknown name fails the test and yields
    // the first user so that there is something to return, which needs a list with at least one
    // user.
    const NLX_EditUser& UserNamed(const std::string& name) {
        for (const auto& user : dialog->GetUsers())
            if (user->GetUserName() == name)
                return *user;
        ADD_FAILURE() << name;
        return *dialog->GetUsers().front();
    }
    // Returns the boxes shown since the last call and moves seen past them. After one refusal seen
    // is 1, and a following accepted OK yields an empty list.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        for (size_t i = seen; i < boxes.Shown().size(); ++i) texts.push_back(boxes.Shown()[i].text);
        seen = boxes.Shown().size();
        return texts;
    }
    // OK has to show exactly one box, with this message, and move the focus to the control at
    // fault.
    void ExpectRefusal(int32_t message, int focus) {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(message)});
        EXPECT_EQ(dialog->FocusedControl(), focus);
    }
    // Acceptance is judged by the absence of a new box after the click.
    void ExpectAccepted() {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
    }

    nlx_test::LogCapture log;
    nlx_test::ScriptedDesktop desktop;
    nlx_test::ScriptedMessageBoxes boxes;
    size_t seen = 0;
    // Declared before the dialog, so it is destroyed after it. The raw pointers group and list are
    // borrowed from the camera and the dialog and are not deleted here.
    std::unique_ptr<NLX_Camera> camera;
    NLX_DevicePropertiesAccessControl* group = nullptr;
    std::unique_ptr<Access> dialog;
    NLX_ListCtrlEdit* list = nullptr;
};

TEST_F(AccessControlTest, WithAnEmptyRealmEveryEditBeepsAndEveryPasswordIsRed) {
    AddDeviceUser("op", "secret1");
    AddDeviceUser("admin", "secret2");
    // The passwords were made for KVX-Test, so with an empty realm none of them matches and both
    // rows turn red.
    Open("");
    EXPECT_TRUE(Red(0));
    EXPECT_TRUE(Red(1));
    EXPECT_TRUE(dialog->IsRealmInvalid());
    EXPECT_EQ(dialog->GetControl(Access::kRealmLabel)->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    // No editor opens without a realm.
    dialog->StartEdit(Access::kNameColumn, 0);
    EXPECT_FALSE(list->IsEditing());
    // An editor opened before the realm went is refused at its end.
    dialog->SetControlText(Access::kRealm, L"KVX-Test");
    // The level column is included: even an edit that has nothing to do with the password is
    // refused while the realm is missing.
    for (int column : {Access::kNameColumn, Access::kPasswordColumn, Access::kLevelColumn}) {
        SCOPED_TRACE(column);
        dialog->StartEdit(column, 0);
        ASSERT_TRUE(list->IsEditing());
        // A realm of blanks counts as empty.
        dialog->SetControlText(Access::kRealm, L"  ");
        const int beeps = desktop.beeps;
        // Ending the edit has to fail with one beep and leave the editor open, so that the typed
        // text is not lost.
        EXPECT_NE(list->EndEdit(true, true), NLX_STATUS_OK);
        EXPECT_EQ(desktop.beeps, beeps + 1);
        EXPECT_TRUE(list->IsEditing());
        // The refused editor is closed and the realm restored, or the next column could not be
        // opened.
        list->CancelEdit(true);
        dialog->SetControlText(Access::kRealm, L"KVX-Test");
    }
    // A password is kept in two stored forms, and the refused edits must not have dropped either.
    EXPECT_EQ(UserNamed("op").GetPasswords().size(), 2u);
}

TEST_F(AccessControlTest, RenamingClearsThePasswordsUntilANewOneIsTyped) {
    AddDeviceUser("op", "secret1");
    Open();
    EXPECT_FALSE(Red(0));
    EXPECT_FALSE(dialog->ArePasswordsInvalid());
    // The HTTP digest is computed over user name, realm and password, so the stored one is useless
    // under a new name and has to go.
    ASSERT_TRUE(Commit(Access::kNameColumn, 0, L"operator"));
    EXPECT_TRUE(UserNamed("operator").GetPasswords().empty());
    EXPECT_TRUE(Red(0));
    EXPECT_TRUE(dialog->ArePasswordsInvalid());
    EXPECT_EQ(dialog->GetControl(Access::kUsersLabel)->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    // A user without passwords starts with an empty editor.
    dialog->StartEdit(Access::kPasswordColumn, 0);
    EXPECT_EQ(Editor()->text(), QString());
    list->CancelEdit(true);
    // Typing a password builds the stored forms for the new name, and both the cell and the
    // label's check are satisfied again.
    ASSERT_TRUE(Commit(Access::kPasswordColumn, 0, L"secret9"));
    EXPECT_FALSE(Red(0));
    EXPECT_FALSE(dialog->ArePasswordsInvalid());
}

TEST_F(AccessControlTest, ANameAnotherUserHasBeepsAndKeepsTheEditor) {
    AddDeviceUser("op", "secret1");
    AddDeviceUser("admin", "secret2");
    Open();
    // Rows follow the order in which the users were added, so row 1 is admin.
    dialog->StartEdit(Access::kNameColumn, 1);
    Editor()->setText(QStringLiteral("op"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(Editor()->text(), QStringLiteral("op"));
    // A name outside 7-bit text is refused as well.
    Editor()->setText(QStringLiteral("b\u00e4r"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(desktop.beeps, 2);
    // Neither refusal may have touched the user behind the editor.
    EXPECT_EQ(dialog->GetUsers()[1]->GetUserName(), "admin");
}

// Passwords are bound to the realm: another realm marks them all until each
// is typed again.
TEST_F(AccessControlTest, ChangingTheRealmInvalidatesEveryPassword) {
    AddDeviceUser("op", "secret1");
    AddDeviceUser("admin", "secret2");
    Open();
    EXPECT_FALSE(dialog->ArePasswordsInvalid());
    // The typed character is added to the realm, which becomes KVX-Test2.
    ASSERT_TRUE(nlx_test::TypeInto(*dialog, Access::kRealm, QStringLiteral("2")));
    EXPECT_TRUE(Red(0));
    EXPECT_TRUE(Red(1));
    // OK refuses as long as a password belongs to the old realm, and sends the user to the list.
    ExpectRefusal(456, Access::kUsers);
    // The same password will do: typing it again computes its stored forms for the new realm.
    ASSERT_TRUE(Commit(Access::kPasswordColumn, 0, L"secret1"));
    ASSERT_TRUE(Commit(Access::kPasswordColumn, 1, L"secret2"));
    EXPECT_FALSE(dialog->ArePasswordsInvalid());
    ExpectAccepted();
    EXPECT_EQ(dialog->GetAuthRealm(), "KVX-Test2");
}

TEST_F(AccessControlTest, TheUnchangedMaskKeepsTheStoredDigests) {
    AddDeviceUser("op", "secret1");
    Open();
    // A copy, so that the comparison below is not made against the very object the edit could
    // change.
    const NLX_User::Passwords before = UserNamed("op").GetPasswords();
    dialog->StartEdit(Access::kPasswordColumn, 0);
    EXPECT_EQ(Editor()->text(), ui::ToQString(kMask));
    // Enter on the untouched mask must not take the circles for a new password. That would replace
    // the digests, or beep because the circles are not 7-bit text.
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Accepted: Enter went on to the level cell.
    EXPECT_TRUE(list->ComboBox()->isVisible());
    EXPECT_EQ(UserNamed("op").GetPasswords(), before);
    EXPECT_EQ(desktop.beeps, 0);
}

TEST_F(AccessControlTest, ATypedPasswordBecomesTheStoredFormsAndLeavesNoCopy) {
    AddDeviceUser("op", "old-one");
    Open();
    // Cleared so that the search for the password below covers just this edit.
    log.Clear();
    ASSERT_TRUE(Commit(Access::kPasswordColumn, 0, L"Hunter2!"));
    // Built apart from the dialog with the same name, realm and device, since a difference in any
    // of them would give another digest.
    NLX_User expected;
    expected.SetUserName("op");
    ASSERT_EQ(expected.SetPassword("Hunter2!", Context("KVX-Test")), NLX_STATUS_OK);
    const NLX_EditUser& user = UserNamed("op");
    EXPECT_EQ(user.GetPasswords().at(NLX_PASSWORD_HTTP_MD5),
              expected.GetPasswords().at(NLX_PASSWORD_HTTP_MD5));
    std::string plain;
    // The second form can be turned back into text, so it is checked by what it decodes to and not
    // byte by byte.
    ASSERT_EQ(user.GetPassword(NLX_PASSWORD_ONVIF_PKCS7, Context("KVX-Test"), plain),
              NLX_STATUS_OK);
    EXPECT_EQ(plain, "Hunter2!");
    EXPECT_EQ(list->GetItemText(0, Access::kPasswordColumn), kMask);
    // The edit box outlives the edit, so it has to be emptied or the password would stay readable
    // in it.
    EXPECT_EQ(Editor()->text(), QString());
    EXPECT_FALSE(log.Contains(L"Hunter2!"));

    // A password outside 7-bit text is refused, never stored with stand-ins.
    const NLX_User::Passwords before = user.GetPasswords();
    EXPECT_FALSE(Commit(Access::kPasswordColumn, 0, L"P\u00e4sswort"));
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(user.GetPasswords(), before);
}

TEST_F(AccessControlTest, TheLastRowAddsUsersAndEmptyNamesDeleteThem) {
    AddDeviceUser("op", "secret1");
    Open();
    // One user and the row for adding another.
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), L"Click here to add a new user");
    EXPECT_EQ(list->visualItemRect(list->topLevelItem(0)).height(), 16);
    // Only the name column of the last row opens, empty.
    dialog->StartEdit(Access::kPasswordColumn, 1);
    EXPECT_FALSE(list->IsEditing());
    dialog->StartEdit(Access::kNameColumn, 1);
    EXPECT_EQ(Editor()->text(), QString());
    list->CancelEdit(true);

    // Naming the last row inserts a user there and moves the adding row down, from two rows to
    // three.
    ASSERT_TRUE(Commit(Access::kNameColumn, 1, L"tech"));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 0), L"tech");
    EXPECT_EQ(list->GetItemText(1, Access::kLevelColumn), L"Administrator");
    // A new user starts as administrator without a password, which is why its row is red at once.
    EXPECT_EQ(UserNamed("tech").GetAccessLevel(), NLX_ACCESS_ADMINISTRATOR);
    EXPECT_TRUE(Red(1));
    EXPECT_EQ(list->GetItemText(2, 0), L"Click here to add a new user");

    ASSERT_TRUE(Commit(Access::kLevelColumn, 1, L"Operator"));
    EXPECT_EQ(UserNamed("tech").GetAccessLevel(), NLX_ACCESS_OPERATOR);

    // An empty name on the last row changes nothing; on a user it deletes.
    Commit(Access::kNameColumn, 2, L"");
    EXPECT_EQ(list->GetItemCount(), 3);
    // Deleting op takes the list from three rows to two, and tech moves up from row 1 to row 0.
    Commit(Access::kNameColumn, 0, L"");
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(dialog->GetUsers().size(), 1u);
    EXPECT_EQ(dialog->GetUsers()[0]->GetUserName(), "tech");
    EXPECT_EQ(list->GetItemText(0, 0), L"tech");
}

TEST_F(AccessControlTest, KeysAndClicksOpenAndCloseTheEditors) {
    AddDeviceUser("op", "secret1");
    Open();
    list->setFocus();
    // F2 opens the name cell of the first row without any click before it.
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(Editor()->text(), QStringLiteral("op"));
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsEditing());
    // Escape in an editor must end the edit alone and not reach the dialog, which it would close.
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(list->IsEditing());
    // Enter commits and goes on to the password, whose typed text Escape drops.
    QTest::keyClick(Editor(), Qt::Key_Return);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(Editor()->text(), ui::ToQString(kMask));
    Editor()->setText(QStringLiteral("typed"));
    QTest::keyClick(Editor(), Qt::Key_Escape);
    // The hidden box must not keep a dropped password any more than an accepted one.
    EXPECT_EQ(Editor()->text(), QString());
    EXPECT_EQ(UserNamed("op").GetPasswords().size(), 2u);

    // The cell's rectangle is relative to the list, but the click is sent to the viewport, which
    // lies below the header. Subtracting the viewport's position converts one to the other.
    const QRect cell = list->GetSubItemRect(0, Access::kLevelColumn);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      cell.center() - list->viewport()->pos());
    ASSERT_TRUE(list->IsEditing());
    EXPECT_TRUE(list->ComboBox()->isVisible());
}

TEST_F(AccessControlTest, TheActivePolicyChecksPasswordsAndCannotBeDropped) {
    AddDeviceUser("op", "secret1");
    NLX_DevicePropertiesPasswordPolicy& policy = group->GetPasswordPolicy();
    policy.SetId(L"Policy_0");
    policy.SetName(L"Strict");
    NLX_PasswordPolicy rules;
    rules.flags = NLX_PASSWORD_RULE_MIN_LENGTH;
    rules.minLength = 10;
    ASSERT_EQ(policy.SetPolicy(rules), NLX_STATUS_OK);
    // The policy becomes the active one by its id, so this text has to equal the id set above.
    group->SetPasswordPolicyId(L"Policy_0");
    Open();
    EXPECT_EQ(Selected(*dialog, Access::kPolicy), L"Strict");
    EXPECT_EQ(dialog->GetControlText(Access::kRules), rules.DescribeRules());
    dialog->StartEdit(Access::kPasswordColumn, 0);
    // Five characters against a minimum of ten: refused with a beep, and the editor stays open for
    // another try.
    Editor()->setText(QStringLiteral("short"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_TRUE(list->IsEditing());
    Editor()->setText(QStringLiteral("long-enough-1"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    // The count is still 1, so the thirteen characters of the second password were accepted.
    EXPECT_EQ(desktop.beeps, 1);

    // The list lets the user pick no policy and shows the matching text. It is OK that refuses,
    // with the focus on the policy.
    Choose(*dialog, Access::kPolicy, L"<None>");
    EXPECT_EQ(dialog->GetControlText(Access::kRules), L"No password restrictions");
    ExpectRefusal(45, Access::kPolicy);
}

TEST_F(AccessControlTest, OkChecksRealmUsersAndTheExternalServer) {
    {
        // With access control switched off, a missing realm does not stop OK.
        Open("", false);
        ExpectAccepted();
    }
    // The realm is fine here, but the group has no users yet, and OK refuses to enable access
    // control that way.
    Open("KVX-Test", true);
    ExpectRefusal(690, Access::kRealm);

    AddDeviceUser("op", "secret1");
    group->SetExtAuthEnabled(true);
    group->SetTacacsAuthenType(NLX_TACACS_AUTH_ASCII);
    Open();
    // The realm has to be 7-bit text, and the accented letter is outside it.
    dialog->SetControlText(Access::kRealm, L"Caf\u00e9");
    ExpectRefusal(452, Access::kRealm);
    dialog->SetControlText(Access::kRealm, L"KVX-Test");
    const struct {
        int id;
        std::wstring bad;
        std::wstring good;
        // The message expected for the bad value. Server wants an address and not a host name,
        // port and timeout refuse 0, and the key has to be 7-bit text.
        int32_t message;
    } cases[] = {
        {Access::kServer, L"cam.example", L"192.0.2.7", 691},
        {Access::kPort, L"0", L"65535", 695},
        {Access::kTimeout, L"0", L"5000", 692},
        {Access::kKey, L"\u00e4", L"shared", 693},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        dialog->SetControlText(c.id, c.bad);
        ExpectRefusal(c.message, c.id);
        // Put right before the next row, because OK reports one fault at a time and this one would
        // hide the next.
        dialog->SetControlText(c.id, c.good);
    }
    ExpectAccepted();
    EXPECT_EQ(dialog->GetExternalAuthServer(), L"192.0.2.7");
    EXPECT_EQ(dialog->GetExternalAuthPort(), 65535);
    EXPECT_EQ(dialog->GetExternalAuthTimeout(), 5000u);
    EXPECT_EQ(dialog->GetExternalAuthSharedKey(), L"shared");
    // The shared key is a secret like a password and must not reach the log.
    EXPECT_FALSE(log.Contains(L"shared"));
}

TEST_F(AccessControlTest, EachProtocolKeepsItsOwnTypeAndPort) {
    AddDeviceUser("op", "secret1");
    group->SetExtAuthEnabled(true);
    group->SetExtAuthProtocol(NLX_EXT_AUTH_TACACS);
    // A type the dialog has no name for. It is shown as Unknown and has to be replaced before OK
    // accepts it.
    group->SetTacacsAuthenType(3);
    group->SetRadiusAuthenType(NLX_RADIUS_AUTH_CHAP);
    group->SetExtAuthServer(L"192.0.2.7");
    group->SetExtAuthSharedKey(L"shared");
    Open();
    EXPECT_EQ(Selected(*dialog, Access::kAuthType), L"Unknown");
    ExpectRefusal(694, Access::kAuthType);
    // The group was given no port, so this is the TACACS+ default, as 1812 below is the one for
    // RADIUS.
    EXPECT_EQ(dialog->GetControlText(Access::kPort), L"49");

    // The port changes with the protocol as long as it holds the default of the protocol being
    // left: 49 becomes 1812 and then 49 again.
    Choose(*dialog, Access::kProtocol, L"RADIUS");
    EXPECT_EQ(Selected(*dialog, Access::kAuthType), L"CHAP");
    EXPECT_EQ(dialog->GetControlText(Access::kPort), L"1812");
    Choose(*dialog, Access::kProtocol, L"TACACS+");
    // The type chosen for RADIUS has not replaced the TACACS+ one, so Unknown comes back.
    EXPECT_EQ(Selected(*dialog, Access::kAuthType), L"Unknown");
    EXPECT_EQ(dialog->GetControlText(Access::kPort), L"49");
    Choose(*dialog, Access::kAuthType, L"MS-CHAPv1");
    // A port of the user's own survives the switch.
    dialog->SetControlText(Access::kPort, L"1645");
    Choose(*dialog, Access::kProtocol, L"RADIUS");
    EXPECT_EQ(dialog->GetControlText(Access::kPort), L"1645");
    Choose(*dialog, Access::kProtocol, L"TACACS+");
    EXPECT_EQ(Selected(*dialog, Access::kAuthType), L"MS-CHAPv1");
    // Both types are read back after OK, including the one of the protocol that is not selected.
    ExpectAccepted();
    EXPECT_EQ(dialog->GetTacacsAuthenType(), NLX_TACACS_AUTH_MSCHAPV1);
    EXPECT_EQ(dialog->GetRadiusAuthenType(), NLX_RADIUS_AUTH_CHAP);
}

TEST_F(AccessControlTest, TheEnablingRuleFollowsTheTwoBoxes) {
    Open("", false);
    EXPECT_FALSE(dialog->IsControlEnabled(Access::kRealm));
    EXPECT_FALSE(dialog->IsControlEnabled(Access::kUsers));
    // Enabling access control opens the realm but not the server fields, which also need the
    // second box.
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Access::kEnable));
    EXPECT_TRUE(dialog->IsControlEnabled(Access::kRealm));
    EXPECT_TRUE(dialog->IsRealmInvalid());
    EXPECT_FALSE(dialog->IsControlEnabled(Access::kServer));
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Access::kExtAuth));
    EXPECT_TRUE(dialog->IsControlEnabled(Access::kServer));
    EXPECT_TRUE(dialog->IsControlEnabled(Access::kAuthType));
    // Set after the dialog was filled, so the button has to fetch the name when it is clicked. The
    // blanks around it are trimmed.
    camera->GetDeviceProperties()->SetDeviceName(L"  Gate 4 ");
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Access::kDeviceName));
    EXPECT_EQ(dialog->GetControlText(Access::kRealm), L"Gate 4");
    EXPECT_FALSE(dialog->IsRealmInvalid());
}

// The panel's step: OK writes copies of the users and the MAC text as device
// id; Cancel leaves the group alone.
TEST_F(AccessControlTest, OkWritesTheGroupAndCancelLeavesIt) {
    AddDeviceUser("op", "secret1");
    group->SetAuthRealm("KVX-Test");
    group->SetEnabled(true);
    // The setters above may have marked the group as modified. Clearing that here leaves the flag
    // to tell what the dialog did.
    group->SetModified(false);
    // The dialog blocks until it is closed, so the clicks are handed over as a step that runs on
    // its window while it is open.
    nlx_test::RunModal([&] { NLX_RunAccessControlDialog(*camera); }, {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           nlx_test::ClickControl(modal, Access::kAnonRtsp);
                           nlx_test::ClickControl(modal, NLX_IDCANCEL);
                       }});
    EXPECT_FALSE(group->IsModified(false));
    EXPECT_FALSE(group->GetAnonRtsp());

    // The same clicks with OK. The box starts unticked again because Cancel left the group alone,
    // so one click turns it on.
    nlx_test::RunModal([&] { NLX_RunAccessControlDialog(*camera); }, {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           nlx_test::ClickControl(modal, Access::kAnonRtsp);
                           nlx_test::ClickControl(modal, NLX_IDOK);
                       }});
    EXPECT_TRUE(group->IsModified(false));
    EXPECT_TRUE(group->GetAnonRtsp());
    EXPECT_EQ(group->GetAuthDeviceId(), L"00-1B-2C-3D-4E-5F");
    ASSERT_EQ(group->GetUsers()->GetCount(), 1u);
    NLX_User* written = nullptr;
    group->GetUsers()->GetUserAt(0, written);
    EXPECT_EQ(written->GetUserName(), "op");
    // The copied user has to bring along both stored forms of its password.
    EXPECT_EQ(written->GetPasswords().size(), 2u);
}

TEST_F(AccessControlTest, F1OpensItsHelpPage) {
    std::vector<std::wstring> pages;
    // The handler is shared by the whole program and the new one refers to the local pages, so the
    // previous one is put back before this test ends.
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdWString(), L"Access Control");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    NLX_SetHelpTopicHandler(previous);
    // One key press has to open exactly one page.
    EXPECT_EQ(pages, std::vector<std::wstring>{L"dialog_accesscontrol.htm"});
}

}  // namespace
