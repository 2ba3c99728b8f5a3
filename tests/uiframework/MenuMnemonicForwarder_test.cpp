#include "quendrel/uiframework/MenuMnemonicForwarder.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenuBar>
#include <memory>

#include "platform/ui/Frame.h"
#include "support/gui/GuiTest.h"

namespace {

const ui::MenuTemplate kMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"&File"},     {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"Plain"},     {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"Trailing&"}, {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"V&iew"},     {ui::MenuTemplate::kEnd, 0, nullptr},
};

TEST(MenuMnemonicForwarder, AltAndAMenuLetterOpensThatMenu) {
    NLX_MenuMnemonicForwarder& forwarder = NLX_MenuMnemonicForwarder::Instance();
    auto frame = std::make_unique<ui::Frame>();
    frame->LoadMenu(kMenu);
    frame->show();
    forwarder.SetFrame(frame.get());
    EXPECT_EQ(forwarder.GetLetters(), (std::vector<char16_t>{u'F', u'i'}));

    QKeyEvent other(QEvent::KeyPress, Qt::Key_V, Qt::AltModifier);
    QKeyEvent ctrlAlt(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier | Qt::ControlModifier);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F, Qt::AltModifier);
    for (QKeyEvent* event : {&other, &ctrlAlt, &plain, &release})
        EXPECT_FALSE(forwarder.PreTranslateMessage(event));
    EXPECT_EQ(frame->menuBar()->activeAction(), nullptr);

    QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_F, Qt::AltModifier);
    check.ignore();
    EXPECT_TRUE(forwarder.PreTranslateMessage(&check));
    EXPECT_TRUE(check.isAccepted());
    QKeyEvent altF(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(forwarder.PreTranslateMessage(&altF));
    EXPECT_EQ(frame->menuBar()->activeAction(), frame->menuBar()->actions().at(0));

    // A frame that goes is forgotten.
    frame.reset();
    EXPECT_EQ(forwarder.GetFrame(), nullptr);
    EXPECT_FALSE(forwarder.PreTranslateMessage(&altF));
    forwarder.SetFrame(nullptr);
    EXPECT_TRUE(forwarder.GetLetters().empty());
}

}  // namespace
