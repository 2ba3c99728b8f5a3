/*
 * Carries a FileDialogRequest into a Qt file dialog and the user's choice back into the same
 * request. Callers reach the dialogs through GetFileDialogs, which gives the Qt ones unless
 * SetFileDialogs has put others in their place. Filter text of names and patterns split by "|" is
 * rewritten for Qt on the way in.
 */
#include "platform/ui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <atomic>

#include "platform/ui/QtString.h"

namespace ui {
namespace {

QtFileDialogs g_qtDialogs;
std::atomic<FileDialogs*> g_dialogs{nullptr};

// "*.b;*.c" -> "*.b *.c"; "*.*" matches every name, as "*" does in Qt.
QString QtPatterns(const QString& patterns) {
    QStringList out;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString trimmed = pattern.trimmed();
        out << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Steps over pairs of name and patterns and stops at the empty name that a closing "||" leaves:
// "Text (*.txt)|*.txt;*.log||" gives the one entry "Text (*.txt *.log)".
QStringList ToQtFilters(std::wstring_view filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        // Qt reads the patterns from the parentheses at the end of the name.
        if (name.endsWith(QLatin1Char(')'))) {
            qsizetype open = name.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                name = name.left(open).trimmed();
        }
        // Both places are filled in one pass, so a "%2" within a name stays as text.
        filters << QStringLiteral("%1 (%2)").arg(name, QtPatterns(parts[i + 1]));
    }
    return filters;
}

std::wstring WithDefaultExtension(std::wstring_view path, std::wstring_view extension) {
    std::wstring result(path);
    if (extension.empty() || result.empty())
        return result;
    size_t slash = result.find_last_of(L'/');
    size_t dot = result.find_last_of(L'.');
    // A dot before the last slash belongs to a folder: with "txt", "a.b/c" becomes "a.b/c.txt",
    // while "a/c.d" stays.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        result += L"." + std::wstring(extension);
    return result;
}

bool QtFileDialogs::Run(FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), ToQString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList filters = ToQtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, and 0 picks the first filter. It comes back as 0 when the
        // selected filter is not in the list.
        int index = request.filterIndex - 1;
        dialog.selectNameFilter(filters.value(index >= 0 ? index : 0));
    }
    if (request.caseInsensitive)
        dialog.setFilter(dialog.filter() & ~QDir::Filters(QDir::CaseSensitive));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (!request.folder.empty())
        dialog.setDirectory(ToQString(request.folder));
    if (!request.fileName.empty())
        dialog.selectFile(ToQString(request.fileName));
    // The request is written to only after this point, so cancelling leaves the caller's values as
    // they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName =
        WithDefaultExtension(FromQString(dialog.selectedFiles().front()), request.defaultExtension);
    request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

FileDialogs& GetFileDialogs() {
    FileDialogs* dialogs = g_dialogs.load(std::memory_order_acquire);
    return dialogs ? *dialogs : g_qtDialogs;
}

// Returns the pointer set before, null if the Qt dialogs were in use, so a caller can put it back
// later. The object is not owned here and must outlive its use.
FileDialogs* SetFileDialogs(FileDialogs* dialogs) {
    return g_dialogs.exchange(dialogs, std::memory_order_acq_rel);
}

}  // namespace ui
