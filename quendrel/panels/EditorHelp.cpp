/*
 * Keeps one help handler for the whole program and passes page names to it.
 */
#include "quendrel/panels/EditorHelp.h"

#include <utility>

namespace {

NLX_HelpTopicHandler& Handler() {
    // Created on first use, so it is ready even during static initialisation.
    static NLX_HelpTopicHandler handler;
    return handler;
}

}  // namespace

NLX_HelpTopicHandler NLX_SetHelpTopicHandler(NLX_HelpTopicHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

bool NLX_ShowEditorHelp(std::wstring_view page) {
    if (!Handler())
        return false;
    Handler()(page);
    return true;
}
