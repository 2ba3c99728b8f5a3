#pragma once
// The fixture of the action editor tests: a camera of a model whose video
// configuration comes from the streams file of the tests, a shown host for
// editors run as panels, and the controller's string table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/TestSourceDir.h"
#include "support/gui/GuiTest.h"

namespace nlx_test {

class EditorTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        host.resize(700, 900);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    void TearDown() override { NLX_RegisterStringTable({}); }

    // A camera of the model with the configuration of fixtures/streams.kvxstreams:
    // sources C1, N1 and the grid Q1, encoder streams S1 and S2, display D1 and
    // profile P1 of S1.
    std::unique_ptr<NLX_Camera> Camera(int32_t model) {
        auto camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(model, true);
        std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/streams.kvxstreams",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        NLX_ConfigSavedDevice content(camera.get(), NLX_CONFIG_KIND_STREAMS);
        EXPECT_EQ(NLX_ReadConfigDocument(text.str(), content), 0);
        return camera;
    }

    void Open(ui::Dialog& editor) {
        ASSERT_TRUE(editor.CreatePanel(&host));
        editor.show();
    }

    static NLX_ComboBoxEnum* List(ui::Window& editor, int id) {
        return editor.Control<NLX_ComboBoxEnum>(id);
    }
    static std::wstring Selected(ui::Window& editor, int id) {
        NLX_ComboBoxEnum* list = List(editor, id);
        return list && list->GetCurSel() >= 0 ? list->GetItemText(list->GetCurSel()) : L"";
    }
    static int IndexOf(ui::Window& editor, int id, const std::wstring& text) {
        NLX_ComboBoxEnum* list = List(editor, id);
        return list ? list->FindStringExact(-1, text) : -1;
    }
    static bool Ticked(ui::Window& editor, int id) {
        auto* box = editor.Control<ui::CheckBox>(id);
        return box && box->GetCheck() == ui::kChecked;
    }
    // Picks the item with the text as the user does (a placeholder above it
    // may go, moving it up).
    static void Choose(ui::Window& editor, int id, const std::wstring& text) {
        const int index = IndexOf(editor, id, text);
        ASSERT_GE(index, 0) << "no item " << QString::fromStdWString(text).toStdString();
        nlx_test::SelectItem(editor, id, index);
        ASSERT_EQ(Selected(editor, id), text);
    }

    // Chooses the menu item (0-based, separators not counted) of the next
    // popup that opens, and records the items it offered and where.
    void ChooseFromNextPopup(int item) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, item] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr)
                return;
            poll->stop();
            poll->deleteLater();
            offered.clear();
            offeredAt = popup->pos();
            for (QAction* action : popup->actions())
                if (!action->isSeparator())
                    offered.push_back(ui::MenuItemText(*action).toStdWString());
            for (int i = 0; i <= item; ++i) QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        poll->start(5);
    }

    QWidget host;
    std::vector<std::wstring> offered;
    QPoint offeredAt;
};

}  // namespace nlx_test
