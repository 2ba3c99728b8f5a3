/*
 * Turns a style word into a QMessageBox and its result back into an answer id. MakeMessageBox
 * picks buttons, icon and default from separate bit groups of the style and stores each answer on
 * its button, where MessageBoxAnswer finds it after the box has closed. Callers reach a box
 * through GetMessageBoxes, which returns the installed object or falls back to the Qt one.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <vector>

#include "core/UIServices.h"
#include "platform/ui/QtString.h"

namespace ui {
namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

// The order matters: MakeMessageBox picks the default button by its index in this list.
std::vector<ButtonChoice> ButtonsOf(uint32_t style) {
    switch (style & NLX_MB_TYPEMASK) {
        case NLX_MB_OKCANCEL:
            return {{QMessageBox::Ok, NLX_IDOK}, {QMessageBox::Cancel, NLX_IDCANCEL}};
        case NLX_MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, NLX_IDABORT},
                    {QMessageBox::Retry, NLX_IDRETRY},
                    {QMessageBox::Ignore, NLX_IDIGNORE}};
        case NLX_MB_YESNOCANCEL:
            return {{QMessageBox::Yes, NLX_IDYES},
                    {QMessageBox::No, NLX_IDNO},
                    {QMessageBox::Cancel, NLX_IDCANCEL}};
        case NLX_MB_YESNO:
            return {{QMessageBox::Yes, NLX_IDYES}, {QMessageBox::No, NLX_IDNO}};
        case NLX_MB_RETRYCANCEL:
            return {{QMessageBox::Retry, NLX_IDRETRY}, {QMessageBox::Cancel, NLX_IDCANCEL}};
        // An unknown type still gets a button, so the list is never empty and the box can be
        // closed.
        default:
            return {{QMessageBox::Ok, NLX_IDOK}};
    }
}

QMessageBox::Icon IconOf(uint32_t style) {
    switch (style & NLX_MB_ICONMASK) {
        case NLX_MB_ICONERROR:
            return QMessageBox::Critical;
        case NLX_MB_ICONQUESTION:
            return QMessageBox::Question;
        case NLX_MB_ICONWARNING:
            return QMessageBox::Warning;
        case NLX_MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Sets without a cancel button (Yes/No, Abort/Retry/Ignore) cannot be
// escaped: the user has to choose.
class NoEscape : public QObject {
  public:
    using QObject::QObject;
    // Without this, Qt would choose an escape button by role, and Escape in a Yes/No box would
    // answer No. Both the key and the window's close request are swallowed, so only a button ends
    // the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

const char kAnswerProperty[] = "nlxAnswer";

QtMessageBoxes g_qtBoxes;
// Null stands for g_qtBoxes. The pointer does not own its object, so whoever installs one must
// keep it alive while it is in use.
std::atomic<MessageBoxes*> g_boxes{nullptr};

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(std::wstring_view text, std::wstring_view caption,
                                            uint32_t style, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setTextFormat(Qt::PlainText);  // device names and pasted text are no markup
    box->setText(ToQString(text));
    box->setWindowTitle(ToQString(caption));
    box->setIcon(IconOf(style));
    std::vector<QPushButton*> buttons;
    bool cancels = false;
    for (const ButtonChoice& choice : ButtonsOf(style)) {
        QPushButton* button = box->addButton(choice.button);
        button->setProperty(kAnswerProperty, choice.answer);
        buttons.push_back(button);
        if (choice.answer == NLX_IDCANCEL) {
            box->setEscapeButton(button);
            cancels = true;
        }
    }
    // With OK alone, Escape and closing the window count as pressing it, so the answer is
    // NLX_IDOK.
    if (buttons.size() == 1) {
        box->setEscapeButton(buttons.front());
    } else if (!cancels) {
        // The box is the filter's parent and deletes it.
        box->installEventFilter(new NoEscape(box.get()));
    }
    // The masked bits shifted down give the button's index: 0x100 gives 1, which is No in a Yes/No
    // box. An index past the last button falls back to the first.
    size_t index = (style & NLX_MB_DEFMASK) >> 8;
    box->setDefaultButton(buttons[index < buttons.size() ? index : 0]);
    return box;
}

int MessageBoxAnswer(const QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    // The box was ended without a button, for example by code that closed it.
    if (clicked == nullptr)
        return NLX_IDCANCEL;
    return clicked->property(kAnswerProperty).toInt();
}

int QtMessageBoxes::Show(std::wstring_view text, std::wstring_view caption, uint32_t style) {
    std::unique_ptr<QMessageBox> box =
        MakeMessageBox(text, caption, style, QApplication::activeWindow());
    box->exec();
    // Read while the box still exists, since the answer is a property of one of its buttons.
    return MessageBoxAnswer(*box);
}

MessageBoxes& GetMessageBoxes() {
    // Pairs with the exchange in SetMessageBoxes, so a thread that sees the new pointer also sees
    // the object as it was when installed.
    MessageBoxes* boxes = g_boxes.load(std::memory_order_acquire);
    return boxes ? *boxes : g_qtBoxes;
}

MessageBoxes* SetMessageBoxes(MessageBoxes* boxes) {
    // One atomic step, so no other installation is lost in between. Passing the returned value
    // back later restores the earlier state, null included.
    MessageBoxes* previous = g_boxes.exchange(boxes, std::memory_order_acq_rel);
    return previous;
}

}  // namespace ui
