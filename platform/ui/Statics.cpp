/*
 * Thin label and group box controls that tie a Qt widget to an owner window and id through
 * Control. The link text does more: its marks become HTML anchors whose href is the link's index,
 * and Qt hands that href back on activation, where it is turned into a number again and sent to
 * the owner. A flag set during key handling tells Enter from a click.
 */
#include "platform/ui/Statics.h"

#include <QKeyEvent>

namespace ui {

StaticText::StaticText(Window* owner, int id, const QString& text, QWidget* parent)
    : QLabel(parent), Control(owner, id, this) {
    // Without this, QLabel would guess the format and could render a text that looks like HTML as
    // markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

Picture::Picture(Window* owner, int id, QWidget* parent)
    : QLabel(parent), Control(owner, id, this) {}

void Picture::SetPicture(const QImage& image) {
    setPixmap(QPixmap::fromImage(image));
}

GroupBox::GroupBox(Window* owner, int id, const QString& text, QWidget* parent)
    : QGroupBox(text, parent), Control(owner, id, this) {}

QString LinkMarkupToRichText(const QString& markedText, int* links) {
    static const QString open = QStringLiteral("<a>");
    static const QString close = QStringLiteral("</a>");
    QString html;
    int count = 0;
    qsizetype at = 0;
    while (at < markedText.size()) {
        qsizetype start = markedText.indexOf(open, at, Qt::CaseInsensitive);
        qsizetype end = start < 0 ? -1 : markedText.indexOf(close, start, Qt::CaseInsensitive);
        // An opening mark without a closing one is no link: the rest of the text, mark included,
        // is escaped and shown literally.
        if (start < 0 || end < 0) {
            html += markedText.mid(at).toHtmlEscaped();
            break;
        }
        html += markedText.mid(at, start - at).toHtmlEscaped();
        QString label = markedText.mid(start + open.size(), end - start - open.size());
        // "See <a>A&B</a>" gives "See <a href="0">A&amp;B</a>" and a count of 1. The label is
        // filled in last, so a "%1" inside it is not taken for a placeholder.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(count++).arg(label.toHtmlEscaped());
        at = end + close.size();
    }
    if (links)
        *links = count;
    return html;
}

LinkText::LinkText(Window* owner, int id, const QString& markedText, QWidget* parent)
    : QLabel(parent), Control(owner, id, this) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    SetMarkedText(markedText);
    QObject::connect(this, &QLabel::linkActivated,
                     [this](const QString& link) { Activated(link); });
}

void LinkText::SetMarkedText(const QString& markedText) {
    setText(LinkMarkupToRichText(markedText, &m_links));
}

void LinkText::keyPressEvent(QKeyEvent* event) {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // QLabel emits linkActivated from within its key handler, so Activated runs while the flag is
    // set. It is cleared afterwards so that a later mouse click is sent as kClick.
    m_byKey = enter;
    QLabel::keyPressEvent(event);
    m_byKey = false;
}

void LinkText::Activated(const QString& link) {
    LinkNotify record;
    record.link = link.toInt();
    SendNotify(m_byKey ? code::kReturn : code::kClick, record);
}

}  // namespace ui
