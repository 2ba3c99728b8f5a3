/*
 * Runs Qt's colour dialog on a packed colour value and keeps the pointer that selects which
 * chooser GetColorDialogs hands out.
 */
#include "platform/ui/ColorDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <atomic>

namespace ui {
namespace {

QtColorDialogs g_qtDialogs;
std::atomic<ColorDialogs*> g_dialogs{nullptr};

}  // namespace

bool QtColorDialogs::Run(uint32_t& color) {
    // Red is the low byte: 0x00C87828 opens the dialog at red 40, green 120, blue 200. The top
    // byte is ignored here and comes back as zero.
    QColorDialog dialog(QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                               static_cast<int>(color >> 16 & 0xFF)),
                        QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    color = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
            static_cast<uint32_t>(chosen.blue()) << 16;
    return true;
}

ColorDialogs& GetColorDialogs() {
    ColorDialogs* dialogs = g_dialogs.load(std::memory_order_acquire);
    return dialogs ? *dialogs : g_qtDialogs;
}

ColorDialogs* SetColorDialogs(ColorDialogs* dialogs) {
    // Nothing is owned here: an installed chooser must outlive its use, and passing the returned
    // pointer back, null included, restores the former state.
    return g_dialogs.exchange(dialogs, std::memory_order_acq_rel);
}

}  // namespace ui
