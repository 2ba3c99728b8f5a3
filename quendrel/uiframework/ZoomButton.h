#pragma once
// A bitmap button for zoom and focus that is held down: in momentary mode it
// sends kPrivate1 on press and kPrivate2 on release, in click mode kPrivate3
// on a release over it. Leaving it, Escape and losing the focus or the mouse
// grab end a press; Space starts and ends one. Disabled, it shows its image
// in grey; magenta pixels of the bitmap are transparent.

#include <QImage>
#include <cstdint>

#include "platform/ui/Statics.h"

class NLX_ZoomButton : public ui::StaticText {
  public:
    NLX_ZoomButton(ui::Window* owner, int id, QWidget* parent);

    // The program's resource bitmap; a missing one leaves no image.
    void SetImage(int32_t bitmapId, bool momentary);
    void SetPicture(const QImage& bitmap, bool momentary);
    bool IsPressed() const { return m_pressed; }
    bool IsMomentary() const { return m_momentary; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void Press();
    void Release(bool cancel);
    // Leaving the button: a click is cancelled, a momentary press ends.
    void Leave() { Release(!m_momentary); }

    QImage m_normal;
    QImage m_grey;
    bool m_pressed = false;
    bool m_momentary = true;
    bool m_captured = false;
};

// Every pixel but magenta as (g, g, g), g = trunc(0.299 R + 0.587 G + 0.114 B).
QImage NLX_GreyImage(const QImage& bitmap);
