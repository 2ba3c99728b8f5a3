#pragma once
// Help pages of the editors: the program installs what shows a page (its
// help viewer); without one a request is left unhandled.

#include <functional>
#include <string_view>

using NLX_HelpTopicHandler = std::function<void(std::wstring_view page)>;

// Returns the previous handler.
NLX_HelpTopicHandler NLX_SetHelpTopicHandler(NLX_HelpTopicHandler handler);
// False without a handler.
bool NLX_ShowEditorHelp(std::wstring_view page);
