// A server's WWW-Authenticate challenge: parsed, then answered by the
// digest client as a request would be (the answer's parameters are the
// challenge's, so odd texts travel into the Authorization value).

#include <string>

#include "FuzzSupport.h"
#include "comms/HttpAuth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = nlx_fuzz::Widened(data, size);
    NLX_HttpChallenge challenge;
    const NLX_Status status = challenge.Parse(text);
    nlx_fuzz::CheckStatus(status, "NLX_HttpChallenge::Parse");
    if (status != NLX_STATUS_OK)
        return 0;
    NLX_HttpDigestClient client;
    client.SetCredentials(L"user", L"secret", false);
    if (client.SetChallenge(challenge) != NLX_STATUS_OK)
        return 0;
    std::wstring value;
    nlx_fuzz::CheckStatus(client.BuildAuthorization(L"GET", L"/onvif/device_service", value),
                          "NLX_HttpDigestClient::BuildAuthorization");
    return 0;
}
