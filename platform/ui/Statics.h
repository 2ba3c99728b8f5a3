#pragma once
// Static text, pictures, group boxes and link texts. Static text is plain
// text; a link text takes "<a>...</a>" marks and numbers its links from 0.

#include <QGroupBox>
#include <QLabel>

#include "platform/ui/Control.h"

namespace ui {

class StaticText : public QLabel, public Control {
  public:
    StaticText(Window* owner, int id, const QString& text, QWidget* parent);
};

class Picture : public QLabel, public Control {
  public:
    Picture(Window* owner, int id, QWidget* parent);
    void SetPicture(const QImage& image);
};

class GroupBox : public QGroupBox, public Control {
  public:
    GroupBox(Window* owner, int id, const QString& text, QWidget* parent);
};

// A click on link n, or Enter while it has the focus, sends kClick or
// kReturn with a LinkNotify for index n.
class LinkText : public QLabel, public Control {
  public:
    LinkText(Window* owner, int id, const QString& markedText, QWidget* parent);
    void SetMarkedText(const QString& markedText);
    int GetLinkCount() const { return m_links; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Activated(const QString& link);

    int m_links = 0;
    bool m_byKey = false;
};

// The text as rich text with links "0", "1", ...; the rest escaped.
QString LinkMarkupToRichText(const QString& markedText, int* links = nullptr);

}  // namespace ui
