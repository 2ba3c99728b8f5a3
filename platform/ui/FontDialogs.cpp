/*
 * Shows Qt's font dialog and converts between NLX_SystemFont and QFont on the way in and out.
 * GetFontDialogs returns the installed object or, when none is set, the static Qt one. A cancelled
 * dialog leaves the request unchanged.
 */
#include "platform/ui/FontDialogs.h"

#include <QApplication>
#include <QFont>
#include <QFontDialog>
#include <QFontInfo>
#include <atomic>
#include <cstdlib>

#include "platform/ui/QtString.h"

namespace ui {
namespace {

QtFontDialogs g_qtDialogs;
std::atomic<FontDialogs*> g_dialogs{nullptr};

// A negative height is the character height in pixels, a positive one the
// cell height, which the dialog takes as pixels too.
QFont ToQFont(const NLX_SystemFont& font) {
    QFont out(ToQString(font.face));
    // Height 0 keeps Qt's default size, since setPixelSize takes only values above zero.
    if (font.height != 0)
        out.setPixelSize(std::abs(font.height));
    out.setBold(font.bold);
    out.setItalic(font.italic);
    return out;
}

NLX_SystemFont FromQFont(const QFont& font) {
    NLX_SystemFont out;
    out.face = FromQString(font.family());
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the pixels in use. A size
    // of 16 is stored as -16, which ToQFont reads as 16 again.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    out.height = -pixels;
    out.bold = font.weight() >= QFont::DemiBold;
    out.italic = font.italic();
    return out;
}

}  // namespace

bool QtFontDialogs::Run(FontDialogRequest& request) {
    QFontDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (request.hasFont)
        dialog.setCurrentFont(ToQFont(request.font));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.font = FromQFont(dialog.selectedFont());
    return true;
}

FontDialogs& GetFontDialogs() {
    FontDialogs* dialogs = g_dialogs.load(std::memory_order_acquire);
    return dialogs ? *dialogs : g_qtDialogs;
}

FontDialogs* SetFontDialogs(FontDialogs* dialogs) {
    return g_dialogs.exchange(dialogs, std::memory_order_acq_rel);
}

}  // namespace ui
