#pragma once
// A docking pane: a caption, a sizing edge, docking at each site or
// floating, and three sizes kept apart (docked top or bottom, docked left or
// right, floating), each taken when the pane is resized in that state.

#include <QDockWidget>

namespace ui {

class DockPane : public QDockWidget {
  public:
    DockPane(int id, const QString& caption, QWidget* parent);
    int Id() const { return m_id; }
    // The frame's dock model knows panes by id: renumber through
    // Frame::RenumberPane.
    void SetId(int id);

    QSize HorzSize() const { return m_horz; }  // docked top or bottom
    QSize VertSize() const { return m_vert; }  // docked left or right
    QSize FloatSize() const { return m_float; }
    void SetHorzSize(QSize size) { m_horz = size; }
    void SetVertSize(QSize size) { m_vert = size; }
    void SetFloatSize(QSize size) { m_float = size; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_id;
    QSize m_horz{200, 150};
    QSize m_vert{200, 300};
    QSize m_float{300, 300};
};

}  // namespace ui
