/*
 * Reads and writes the main window's element of a document: its location, whether it is maximized
 * and which bars it shows. ReadWindow gathers everything in locals and hands it to the members
 * only after the whole element has been read, so a failure leaves them as they were. WriteWindow
 * emits the same four values. The constructor and destructor maintain the pointer that Current
 * returns.
 */
#include "display/config/MainWindowPlacement.h"

#include "core/SourceFile.h"
#include "xml/Token.h"
#include "xml/TokenTables.h"

namespace {

// The instance constructed last, or null.
NLX_MainWindowPlacement* g_current = nullptr;

}  // namespace

NLX_MainWindowPlacement::NLX_MainWindowPlacement() {
    g_current = this;
}

NLX_MainWindowPlacement::~NLX_MainWindowPlacement() {
    // An older instance going away must not clear the pointer to a newer one. Destroying the newer
    // one leaves null; the older is not put back.
    if (g_current == this)
        g_current = nullptr;
}

NLX_MainWindowPlacement* NLX_MainWindowPlacement::Current() {
    return g_current;
}

NLX_Status NLX_MainWindowPlacement::ReadWindow(NLX_XmlReader& reader, const NLX_Token& start) {
    namespace id = NLX_TokenWindowId;
    // Starts from the live placement, so a document without a location or maximized element keeps
    // the window's present value. Missing bar elements count as shown.
    NLX_WindowPlacement placement = CurrentPlacement();
    bool toolBar = true;
    bool statusBar = true;
    NLX_TokenWindow token;
    NLX_Status status = NLX_ReadChildElements(reader, start, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case id::location: {
                NLX_Rect rect;
                const NLX_Status scanned = token.GetTextRect(rect);
                if (scanned != NLX_STATUS_OK)
                    return NLX_FAIL(scanned);
                // Clipped before use, since the document may come from a different monitor layout.
                NLX_ClipRectToMonitor(rect, NLX_CLIP_WORKAREA | NLX_CLIP_WORKSPACE);
                placement.normalPosition = rect;
                break;
            }
            case id::maximized:
                placement.showCommand = token.IsTextTrue() ? NLX_WindowPlacement::kShowMaximized
                                                           : NLX_WindowPlacement::kShowNormal;
                break;
            case id::toolbar:
                toolBar = token.IsTextTrue();
                break;
            case id::statusbar:
                statusBar = token.IsTextTrue();
                break;
            default:
                // Returns directly because the shared ReadEndElement below is for children whose
                // text was taken here.
                return token.SkipElement(reader);
        }
        return token.ReadEndElement(reader);
    });
    // Input that ends inside the element is a malformed document to the caller, not a normal end.
    if (status == NLX_STATUS_FILE_END_OF_FILE)
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    documentPlacement = placement;
    toolBarShown = toolBar;
    statusBarShown = statusBar;
    noDocumentPlacement = false;
    // In full screen the bar choices are only stored, leaving the display undisturbed.
    if (fullScreenMode == NLX_FULL_SCREEN_NONE)
        ApplyBars();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MainWindowPlacement::WriteWindow(NLX_XmlWriter& writer) {
    namespace id = NLX_TokenWindowId;
    const NLX_WindowPlacement current = CurrentPlacement();
    // In full screen the current rectangle is not the one to keep, so the location comes from
    // savedPlacement.
    const NLX_Rect& location = fullScreenMode != NLX_FULL_SCREEN_NONE
                                   ? savedPlacement.normalPosition
                                   : current.normalPosition;
    NLX_TokenWindow token;
    token.SetWriter(&writer);
    token.SetElement(id::window);
    // The attribute has to be added before the start element is written. From here on the first
    // failure skips all later writes, the end element included.
    NLX_Status status = token.AddPlainAttribute(L"id", L"mainwindow");
    if (status == NLX_STATUS_OK)
        status = token.WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementRect(id::location, location).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token
                     .SetElementBool(id::maximized,
                                     current.showCommand == NLX_WindowPlacement::kShowMaximized)
                     .WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementBool(id::toolbar, toolBarShown).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementBool(id::statusbar, statusBarShown).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
