// Object identifiers from the wire (BER content octets, first byte even) and
// from dotted text (first byte odd): what reads writes the other form, which
// reads back to the same identifier.

#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/ObjectIdentifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    NLX_ObjectIdentifier oid;
    if ((data[0] & 1) == 0) {
        const NLX_Status status = oid.SetEncoded(rest, static_cast<uint32_t>(length));
        nlx_fuzz::CheckStatus(status, "SetEncoded");
        if (status != NLX_STATUS_OK)
            return 0;
        std::string text;
        const NLX_Status decoded = oid.ToDottedText(text);
        nlx_fuzz::CheckStatus(decoded, "ToDottedText");
        if (decoded != NLX_STATUS_OK)
            return 0;
        NLX_ObjectIdentifier again;
        const NLX_Status encoded = again.FromDottedText(text);
        // The text form is the narrower (2.Y only for Y below 1000): what it
        // takes must encode as it was received.
        if (encoded != NLX_STATUS_OK)
            return 0;
        if (again != oid)
            std::fprintf(stderr, "%u content octets read as \"%s\", which encodes otherwise\n",
                         static_cast<unsigned>(length), text.c_str());
        nlx_fuzz::Require(again == oid, "the dotted text of an encoding encodes the same");
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(rest), length);
    const NLX_Status status = oid.FromDottedText(text);
    nlx_fuzz::CheckStatus(status, "FromDottedText");
    if (status != NLX_STATUS_OK)
        return 0;
    std::string written;
    nlx_fuzz::Require(oid.ToDottedText(written) == NLX_STATUS_OK, "an identifier writes");
    NLX_ObjectIdentifier again;
    nlx_fuzz::Require(again.FromDottedText(written) == NLX_STATUS_OK && again == oid,
                      "an identifier's text reads back the same");
    return 0;
}
