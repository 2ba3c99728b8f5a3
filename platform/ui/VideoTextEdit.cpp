/*
 * Implements the scene's text editor interface with a Qt line edit. The factory makes a
 * QtTextEditor around a hidden VideoLineEdit, which the scene then fills, places and shows through
 * the interface. In the other direction the line edit calls EndTextEdit on the scene when a key or
 * a loss of focus ends editing. The parent widget owns the line edit too and may delete it first,
 * so the wrapper tests its guarded pointer before each use. The scene is held by reference and
 * must outlive the control.
 */
#include "platform/ui/VideoTextEdit.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cstdlib>

#include "platform/render/RenderWindow.h"
#include "platform/ui/QtString.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace ui {
namespace {

bool IsEnter(int key) {
    // Qt names the main key Return and the one on the keypad Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

class VideoLineEdit : public QLineEdit {
  public:
    VideoLineEdit(QWidget* parent, NLX_VideoSceneEdit& scene) : QLineEdit(parent), m_scene(scene) {
        setObjectName(QStringLiteral("VideoTextEdit"));
        setFrame(false);
        setTextMargins(0, 0, 0, 0);
        // Starts without a size; SetGeometry and Grow give it one.
        resize(0, 0);
        hide();
        // textChanged also follows setText, so text set by the scene makes the control grow just
        // as typing does.
        QObject::connect(this, &QLineEdit::textChanged, this, [this] { Grow(); });
    }

  protected:
    bool event(QEvent* event) override {
        // The keys a dialog or a frame would take for itself come here.
        if (event->type() == QEvent::ShortcutOverride) {
            // Qt sends ShortcutOverride before it tries a key as a shortcut. Accepting it makes
            // the key come back as a normal key press, so keyPressEvent sees it.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (IsEnter(key) || key == Qt::Key_Escape || key == Qt::Key_Tab) {
                event->accept();
                return true;
            }
        }
        return QLineEdit::event(event);
    }

    // Tab arrives here because QWidget first asks the parent to move the focus, and
    // VideoHostWidget refuses.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            m_scene.EndTextEdit(false);
            return;
        }
        // The editor takes every key: Tab neither leaves it nor reaches the
        // host window.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
            return;
        if (IsEnter(event->key()))
            m_scene.EndTextEdit(true);
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        m_scene.EndTextEdit(true);
    }

  private:
    void Grow() {
        const QFontMetrics metrics(font());
        const int average = metrics.averageCharWidth();
        // One average character is added as room for the next one, and five are the minimum. With
        // an average of 8, text 100 wide needs 108, and empty text needs 40.
        const int neededWidth = std::max(metrics.horizontalAdvance(text()) + average, 5 * average);
        const int neededHeight = metrics.height();
        if (width() >= neededWidth && height() >= neededHeight)
            return;
        const NLX_VideoRect& viewport = m_scene.GetVideoViewport();
        // The viewport limits growth, and the maximum with the present size prevents shrinking. At
        // x 300 with width 40, a need of 108 and a viewport ending at 380, the width becomes 80;
        // longer text scrolls inside the control.
        const int right = std::min(x() + neededWidth, static_cast<int>(viewport.right));
        const int bottom = std::min(y() + neededHeight, static_cast<int>(viewport.bottom));
        resize(std::max(width(), right - x()), std::max(height(), bottom - y()));
    }

    NLX_VideoSceneEdit& m_scene;
};

class QtTextEditor : public NLX_TextEditor {
  public:
    QtTextEditor(QWidget* parent, NLX_VideoSceneEdit& scene)
        : m_edit(new VideoLineEdit(parent, scene)) {}
    // The parent may have deleted the control already.
    ~QtTextEditor() override { delete m_edit.data(); }

    bool HasFont() const override { return m_hasFont; }
    void SetFont(const NLX_SystemFont& description) override {
        if (!m_edit)
            return;
        QFont font(ToQString(description.face));
        // The sign is dropped, so -13 and 13 both mean 13 pixels; 0 leaves QFont's default size.
        if (description.height != 0)
            font.setPixelSize(std::abs(description.height));
        font.setBold(description.bold);
        font.setItalic(description.italic);
        m_edit->setFont(font);
        // Stays false if the control was already gone, as no font was applied.
        m_hasFont = true;
    }
    NLX_SystemFont GetDefaultFont() const override {
        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        NLX_SystemFont description;
        description.face = FromQString(font.family());
        // pixelSize() is -1 for a font sized in points; the ascent then serves as the size. The
        // result is returned negative, which SetFont accepts.
        const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).ascent();
        description.height = -pixels;
        description.bold = font.bold();
        description.italic = font.italic();
        return description;
    }
    int32_t GetAverageCharWidth() const override {
        return m_edit ? m_edit->fontMetrics().averageCharWidth() : 0;
    }
    int32_t GetTextHeight() const override { return m_edit ? m_edit->fontMetrics().height() : 0; }

    void SetText(const std::wstring& text) override {
        if (m_edit)
            m_edit->setText(ToQString(text));
    }
    std::wstring GetText() const override {
        return m_edit ? FromQString(m_edit->text()) : std::wstring();
    }
    void SelectAll() override {
        if (m_edit)
            m_edit->selectAll();
    }
    void SetGeometry(const NLX_VideoRect& r) override {
        // The scene's right and bottom are exclusive: 10, 20, 110, 40 becomes a control of 100 by
        // 20.
        if (m_edit)
            m_edit->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    NLX_VideoRect GetGeometry() const override {
        if (!m_edit)
            return {};
        const QRect r = m_edit->geometry();
        // Computed from the width and height because QRect::right() and bottom() are one less than
        // the exclusive edge.
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    void Show() override {
        if (!m_edit)
            return;
        // Shown first, since a hidden widget cannot take the focus at once; raised so that sibling
        // widgets do not cover it.
        m_edit->show();
        m_edit->raise();
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    void Hide() override {
        if (m_edit)
            m_edit->hide();
    }
    bool IsVisible() const override { return m_edit && m_edit->isVisible(); }
    bool HasFocus() const override { return m_edit && m_edit->hasFocus(); }

  private:
    // Becomes null by itself when the control is deleted, which the tests in the methods above
    // rely on.
    QPointer<VideoLineEdit> m_edit;
    bool m_hasFont = false;
};

}  // namespace

NLX_TextEditorFactory VideoTextEditorFactory() {
    return
        [](NLX_WindowHandle parent, NLX_VideoSceneEdit& scene) -> std::unique_ptr<NLX_TextEditor> {
            // A null handle or one that is no widget yields no editor, so the scene must be ready
            // for null.
            auto* widget = dynamic_cast<QWidget*>(parent);
            if (widget == nullptr)
                return nullptr;
            return std::make_unique<QtTextEditor>(widget, scene);
        };
}

}  // namespace ui
