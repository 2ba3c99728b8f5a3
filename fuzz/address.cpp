// Address texts (network "host:port" with options, serial ports with their
// line settings) and MAC texts: what parses writes a text that parses to the
// same address.

#include <string>

#include "FuzzSupport.h"
#include "core/Address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = nlx_fuzz::Widened(data, size);

    NLX_Address address;
    NLX_Status status = address.ParseText(text, true);
    nlx_fuzz::CheckStatus(status, "NLX_Address::ParseText");
    if (status == NLX_STATUS_OK) {
        NLX_Address again;
        nlx_fuzz::Require(again.ParseText(address.GetText(), true) == NLX_STATUS_OK,
                          "an address's text parses");
        nlx_fuzz::Require(again.GetText() == address.GetText(), "an address's text is stable");
    }

    NLX_MacAddress mac;
    status = mac.Parse(text);
    nlx_fuzz::CheckStatus(status, "NLX_MacAddress::Parse");
    if (status == NLX_STATUS_OK) {
        NLX_MacAddress again;
        nlx_fuzz::Require(again.Parse(mac.ToString()) == NLX_STATUS_OK && again == mac,
                          "a MAC address's text parses to the same bytes");
    }
    return 0;
}
