/*
 * Splits text in one pass, collecting characters until a delimiter closes the piece, and joins
 * pieces with a separator. Splitting adds to the deque without emptying it; joining overwrites its
 * text.
 */
#include "core/SplitWideString.h"

namespace {
bool IsAsciiSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}
}  // namespace

void NLX_SplitWideString(const std::wstring& text, std::deque<std::wstring>& pieces,
                         const std::wstring& delimiters) {
    std::wstring piece;
    for (size_t i = 0; i < text.size(); ++i) {
        if (delimiters.find(text[i]) == std::wstring::npos) {
            piece.push_back(text[i]);
            continue;
        }
        // Pushed even when empty: "a, b,," cut at commas gives "a", "b" and "".
        pieces.push_back(piece);
        piece.clear();
        while (i + 1 < text.size() && IsAsciiSpace(text[i + 1])) ++i;
    }
    if (!piece.empty())
        pieces.push_back(piece);
}

void NLX_JoinText(const std::deque<std::wstring>& items, std::wstring& text, wchar_t separator,
                  bool blank) {
    // The text must not be one of the items, as it is emptied first.
    text.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text.push_back(separator);
            if (blank)
                text.push_back(L' ');
        }
        text += items[i];
    }
}
