// Version texts as devices report them, in the four fixed text forms (the
// first byte picks one) and the packed two-byte form. A version read from
// text writes the same form, which reads back the same version (for numbers
// below 1000: the forms keep three digits).

#include <string>

#include "FuzzSupport.h"
#include "core/Version.h"

namespace {

const NLX_TextFormat kForms[] = {NLX_FORMAT_VERSION_SHORT, NLX_FORMAT_VERSION,
                                 NLX_FORMAT_DATE_VERSION, NLX_FORMAT_VERSION_DATE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const NLX_TextFormat form = kForms[data[0] % 4];
    NLX_Version packed;
    nlx_fuzz::CheckStatus(packed.FromPacked2(data + 1, size - 1, NLX_FORMAT_PACKED2),
                          "FromPacked2");
    const std::wstring text = nlx_fuzz::Widened(data + 1, size - 1);
    NLX_Version version;
    const NLX_Status status = version.Parse(text.c_str(), form);
    nlx_fuzz::CheckStatus(status, "NLX_Version::Parse");
    // The text forms keep three digits of each number.
    if (status != NLX_STATUS_OK || !version.IsValid() || version.major >= 1000 ||
        version.minor >= 1000 || version.build >= 1000)
        return 0;
    wchar_t written[64] = {};
    if (version.Format(written, 64, form, false) != NLX_STATUS_OK)
        return 0;
    NLX_Version again;
    nlx_fuzz::Require(again.Parse(written, form) == NLX_STATUS_OK, "a written version reads");
    nlx_fuzz::Require(again == version, "a written version reads back the same");
    return 0;
}
