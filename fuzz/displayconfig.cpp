// The display program's documents, read as bytes: the "view" alone and the
// whole ".kvxdisplay" document with its main window's element. What was read
// writes a document that reads again, and from the first write on the same.
// Sealed cell passwords use a key in a data folder of the run's own.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "display/config/ConfigDisplay.h"
#include "display/config/MainWindowPlacement.h"
#include "display/config/MorikelDoc.h"

namespace {

bool SameView(const NLX_ConfigDisplay& a, const NLX_ConfigDisplay& b) {
    if (a.site != b.site || a.columns != b.columns || a.rows != b.rows ||
        a.autoplay != b.autoplay || a.hwaccel != b.hwaccel ||
        a.elements.size() != b.elements.size())
        return false;
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const NLX_ConfigDisplayElement& x = a.elements[i];
        const NLX_ConfigDisplayElement& y = b.elements[i];
        if (!(x.location == y.location) || !(x.size == y.size) || x.url != y.url ||
            x.streamTcp != y.streamTcp)
            return false;
    }
    return true;
}

// Written and read again: false when the writer refuses; what it wrote must
// read.
bool RoundTrip(const NLX_ConfigDisplay& config, NLX_ConfigDisplay& read) {
    std::string written;
    const NLX_Status writing = NLX_WriteDisplayView(config, written);
    nlx_fuzz::CheckStatus(writing, "writing a view");
    if (writing != NLX_STATUS_OK)
        return false;
    nlx_fuzz::Require(NLX_ReadDisplayView(written, read) == NLX_STATUS_OK,
                      "a written view reads again");
    return true;
}

bool SamePlacement(const NLX_MainWindowPlacement& a, const NLX_MainWindowPlacement& b) {
    return a.documentPlacement == b.documentPlacement && a.toolBarShown == b.toolBarShown &&
           a.statusBarShown == b.statusBarShown;
}

// The whole document written and read again into a fresh placement.
bool DocumentRoundTrip(const NLX_ConfigDisplay& config, NLX_MainWindowPlacement& placement,
                       NLX_ConfigDisplay& read, NLX_MainWindowPlacement& readPlacement) {
    std::string written;
    const NLX_Status writing = NLX_WriteDisplayDocument(config, &placement, written);
    nlx_fuzz::CheckStatus(writing, "writing a document");
    if (writing != NLX_STATUS_OK)
        return false;
    nlx_fuzz::Require(NLX_ReadDisplayDocument(written, read, &readPlacement) == NLX_STATUS_OK,
                      "a written document reads again");
    return true;
}

void FuzzView(const std::string& document) {
    NLX_ConfigDisplay config;
    const NLX_Status status = NLX_ReadDisplayView(document, config);
    nlx_fuzz::CheckStatus(status, "reading a view");
    if (status != NLX_STATUS_OK)
        return;
    nlx_fuzz::Require(config.columns >= 1 && config.rows >= 1 &&
                          int64_t{config.columns} * config.rows <= NLX_ConfigDisplay::kMaximumCells,
                      "the grid read is within 1 to 128 cells");
    // The first write drops what XML cannot carry (control characters); from
    // then on a write reads back the same (sealed passwords get a new nonce
    // each time, so the views are compared, not the bytes).
    NLX_ConfigDisplay once;
    if (!RoundTrip(config, once))
        return;
    NLX_ConfigDisplay twice;
    nlx_fuzz::Require(RoundTrip(once, twice), "a view read from a written one writes again");
    nlx_fuzz::Require(SameView(once, twice), "a written view reads again the same");
}

void FuzzDocument(const std::string& document) {
    NLX_ConfigDisplay config;
    NLX_MainWindowPlacement placement;
    const NLX_Status status = NLX_ReadDisplayDocument(document, config, &placement);
    nlx_fuzz::CheckStatus(status, "reading a document");
    if (status != NLX_STATUS_OK)
        return;
    NLX_ConfigDisplay once;
    NLX_MainWindowPlacement oncePlacement;
    if (!DocumentRoundTrip(config, placement, once, oncePlacement))
        return;
    NLX_ConfigDisplay twice;
    NLX_MainWindowPlacement twicePlacement;
    nlx_fuzz::Require(DocumentRoundTrip(once, oncePlacement, twice, twicePlacement),
                      "a document read from a written one writes again");
    nlx_fuzz::Require(SameView(once, twice) && SamePlacement(oncePlacement, twicePlacement),
                      "a written document reads again the same");
}

bool UseOwnDataFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "nlx_fuzz_XXXXXX").string();
    if (mkdtemp(folder.data()) != nullptr)
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ownFolder = UseOwnDataFolder();
    (void)ownFolder;
    const std::string document(reinterpret_cast<const char*>(data), size);
    FuzzView(document);
    FuzzDocument(document);
    return 0;
}
