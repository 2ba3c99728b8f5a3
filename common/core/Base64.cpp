/*
 * Encodes bytes as Base64 and decodes them again, three bytes to four characters, for narrow and
 * wide text. The public functions empty the output, check the input and report failures, while
 * Encode and Decode do the bit work. Wide text goes through a narrow copy in both directions, so
 * there is one encoder and one decoder.
 */
#include "core/Base64.h"

#include "core/SourceFile.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(uint32_t c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void Encode(const uint8_t* bytes, size_t count, std::string& text) {
    text.reserve((count + 2) / 3 * 4);
    // Each turn packs up to three bytes into 24 bits and cuts them into four 6-bit indexes.
    // Missing bytes count as 0 and their characters become "=": the two bytes "Ma" give "TWE=".
    for (size_t i = 0; i < count; i += 3) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (i + 1 < count)
            group |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < count)
            group |= bytes[i + 2];
        text.push_back(kAlphabet[group >> 18 & 63]);
        text.push_back(kAlphabet[group >> 12 & 63]);
        text.push_back(i + 1 < count ? kAlphabet[group >> 6 & 63] : '=');
        text.push_back(i + 2 < count ? kAlphabet[group & 63] : '=');
    }
}

// Checked text (alphabet and "=" only) to bytes.
NLX_Status Decode(const std::string& text, std::string& bytes) {
    size_t end = text.size();
    size_t padding = 0;
    while (end > 0 && text[end - 1] == '=' && padding < 2) --end, ++padding;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        int v = ValueOf(static_cast<unsigned char>(text[i]));
        if (v < 0)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;  // "=" inside the text
        // Old bits may shift out of the top of group, since at most the low 12 are still needed.
        // "TWE=" brings 18 bits: two bytes, "Ma", and 2 leftover bits that are dropped.
        group = group << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>(group >> bits & 0xFF));
        }
    }
    // Six leftover bits cannot make a byte: a text of 4n + 1 characters.
    if (bits >= 6)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    // Padding is optional, but where it stands the length must be a multiple of 4: "TWE" passes
    // and "TWE==" is refused.
    if (padding > 0 && (end + padding) % 4 != 0)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    return NLX_STATUS_OK;
}

bool InAlphabet(uint32_t c) {
    return c == '=' || ValueOf(c) >= 0;
}

}  // namespace

NLX_Status NLX_Base64Encode(const uint8_t* bytes, size_t count, std::string& text) {
    text.clear();
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    Encode(bytes, count, text);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Base64EncodeToWide(const uint8_t* bytes, size_t count, std::wstring& text) {
    text.clear();
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::string narrow;
    Encode(bytes, count, narrow);
    text.assign(narrow.begin(), narrow.end());
    return NLX_STATUS_OK;
}

NLX_Status NLX_Base64Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (char c : text) {
        if (!InAlphabet(static_cast<unsigned char>(c)))
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    NLX_Status status = Decode(text, bytes);
    if (status != NLX_STATUS_OK) {
        // Decode may have written some bytes before it failed.
        bytes.clear();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Base64DecodeWide(const std::wstring& text, std::string& bytes) {
    bytes.clear();
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        // Checked at full width before the cast: U+0141 would otherwise narrow to 0x41, the letter
        // "A".
        if (!InAlphabet(static_cast<uint32_t>(c)))
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        narrow.push_back(static_cast<char>(c));
    }
    NLX_Status status = NLX_Base64Decode(narrow, bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
