#pragma once
// Cuts a wide text into pieces at any of a set of delimiter characters.

#include <deque>
#include <string>

// Appends the pieces in order; ASCII white space after each delimiter is
// skipped. A piece is appended when it is non-empty or a delimiter ended it
// (a leading delimiter gives an empty first piece), never an empty last one.
void NLX_SplitWideString(const std::wstring& text, std::deque<std::wstring>& pieces,
                         const std::wstring& delimiters);
