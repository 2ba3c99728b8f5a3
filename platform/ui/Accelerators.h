#pragma once
// Accelerator tables (keys to command ids), valid in the whole frame, docked
// and floating panes included, while no modal dialog is up. They are looked
// up in an application event filter before the focused widget sees the key,
// so that keys such as Ctrl+Tab and F6 reach the table from tab widgets and
// text views too.

#include <QKeyCombination>
#include <QObject>
#include <span>
#include <vector>

class QWidget;

namespace ui {

class CommandTarget;

struct AcceleratorTemplate {
    const wchar_t* keys;  // "Ctrl+O", "Ctrl+Alt+5", "F6"
    int id;
};

class Accelerators : public QObject {
  public:
    Accelerators(QWidget& frame, std::span<const AcceleratorTemplate> table, CommandTarget& target);
    ~Accelerators() override;

    // The command of a key, or 0.
    int Find(QKeyCombination key) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool IsInFrame(const QWidget* widget) const;

    struct Entry {
        QKeyCombination key;
        int id;
    };
    QWidget& m_frame;
    CommandTarget& m_target;
    std::vector<Entry> m_entries;
};

}  // namespace ui
