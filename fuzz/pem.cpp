// Certificates and private keys as a user imports them: bit 0 of the first
// byte picks a certificate (chain) or a PKCS #8 key, bit 1 PEM text or DER.
// What was read writes PEM text that reads again.

#include <string>

#include "FuzzSupport.h"
#include "comms/Pkcs8Key.h"
#include "comms/X509Certificate.h"

namespace {

template <class T>
void RoundTrip(const uint8_t* data, size_t size, bool der) {
    T object;
    NLX_Status status = NLX_STATUS_OK;
    if (der)
        status = object.Parse(data, size, NLX_KEY_FORMAT_DER);
    else
        status = object.ParseText(nlx_fuzz::Widened(data, size));
    nlx_fuzz::CheckStatus(status, "Parse");
    if (status != NLX_STATUS_OK)
        return;
    std::wstring pem;
    nlx_fuzz::Require(object.WritePemText(pem) == NLX_STATUS_OK, "what was read writes");
    T again;
    nlx_fuzz::Require(again.ParseText(pem) == NLX_STATUS_OK, "written PEM reads again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool der = (data[0] & 2) != 0;
    if (data[0] & 1)
        RoundTrip<NLX_Pkcs8Key>(data + 1, size - 1, der);
    else
        RoundTrip<NLX_X509Certificate>(data + 1, size - 1, der);
    return 0;
}
