#pragma once
// Cuts a wide text into pieces at any of a set of delimiter characters, and
// joins pieces again.

#include <deque>
#include <string>

// Appends the pieces in order; ASCII white space after each delimiter is
// skipped. A piece is appended when it is non-empty or a delimiter ended it
// (a leading delimiter gives an empty first piece), never an empty last one.
void NLX_SplitWideString(const std::wstring& text, std::deque<std::wstring>& pieces,
                         const std::wstring& delimiters);

// Replaces the text with the items in order, the separator between two
// items, and one blank after each separator when the flag is set.
void NLX_JoinText(const std::deque<std::wstring>& items, std::wstring& text, wchar_t separator,
                  bool blank);
