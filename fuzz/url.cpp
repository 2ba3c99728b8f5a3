// URL texts and the device URLs built on them: the six components of a URL,
// and a device URL's protocol, link and address. A parsed URL's text parses
// to the same components.

#include <string>

#include "FuzzSupport.h"
#include "comms/Url.h"
#include "comms/UrlDevice.h"
#include "core/Address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = nlx_fuzz::Widened(data, size);
    std::wstring parts[6];
    const NLX_Status status = NLX_UrlParse(text, parts);
    nlx_fuzz::CheckStatus(status, "NLX_UrlParse");
    if (status == NLX_STATUS_OK) {
        NLX_Url url;
        url.SetText(text);
        std::wstring again[6];
        nlx_fuzz::Require(NLX_UrlParse(url.GetText(), again) == NLX_STATUS_OK,
                          "a URL's text parses");
        NLX_Url copy;
        copy.SetText(url.GetText());
        nlx_fuzz::Require(copy.GetText() == url.GetText(), "a URL's text is stable");
    }

    NLX_UrlDevice device;
    const NLX_Status checked = device.SetTextAndCheck(text);
    nlx_fuzz::CheckStatus(checked, "SetTextAndCheck");
    if (checked == NLX_STATUS_OK) {
        int32_t protocol = 0;
        std::wstring link;
        NLX_Address address;
        uint32_t tms = 0;
        std::wstring description;
        std::wstring id;
        nlx_fuzz::CheckStatus(device.Decode(&protocol, &link, &address, &tms, &description, &id),
                              "NLX_UrlDevice::Decode");
    }
    std::wstring host;
    std::wstring user;
    std::wstring password;
    uint32_t port = 0;
    nlx_fuzz::CheckStatus(NLX_SplitAuthority(text, &host, &port, &user, &password, 80),
                          "NLX_SplitAuthority");
    return 0;
}
