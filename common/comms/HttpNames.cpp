#include "comms/HttpNames.h"

namespace {

constexpr NLX_HttpNameEntry kMethods[] = {
    {L"OPTIONS", 0}, {L"GET", 1},   {L"HEAD", 2},    {L"POST", 3},  {L"PUT", 4},
    {L"DELETE", 5},  {L"TRACE", 6}, {L"CONNECT", 7}, {nullptr, -1},
};

// The texts are the product's own spellings; peers only read the code.
constexpr NLX_HttpNameEntry kStatus[] = {
    {L"Continue", 100},
    {L"Switching Protocols", 101},
    {L"OK", 200},
    {L"Created", 201},
    {L"Accepted", 202},
    {L"Non-Authorative Information", 203},
    {L"No Content", 204},
    {L"Reset Content", 205},
    {L"Partial Content", 206},
    {L"Multiple Choices", 300},
    {L"Moved Permanently", 301},
    {L"Found", 302},
    {L"See Other", 303},
    {L"Not Modified", 304},
    {L"Use Proxy", 305},
    {L"Temporary Redirect", 307},
    {L"Bad Request", 400},
    {L"Unathorized", 401},
    {L"Payment Required", 402},
    {L"Forbidden", 403},
    {L"Not Found", 404},
    {L"Method Not Allowed", 405},
    {L"Not Acceptable", 406},
    {L"Proxy Authentication Required", 407},
    {L"Request Time-out", 408},
    {L"Conflict", 409},
    {L"Gone", 410},
    {L"Length Required", 411},
    {L"Precondition Failed", 412},
    {L"Request Entity Too Large", 413},
    {L"Request-URI Too Large", 414},
    {L"Unsupported Media Type", 415},
    {L"Requested range not satisfiable", 416},
    {L"Expectation Failed", 417},
    {L"Internal Server Error", 500},
    {L"Not Implemented", 501},
    {L"Bad Gateway", 502},
    {L"Service Unavailable", 503},
    {L"Gateway Time-out", 504},
    {L"HTTP Version not supported", 505},
    {nullptr, -1},
};

constexpr NLX_HttpNameEntry kHeaders[] = {
    {L"Cache-Control", 257},
    {L"Connection", 258},
    {L"Date", 259},
    {L"Pragma", 260},
    {L"Trailer", 261},
    {L"Transfer-Encoding", 262},
    {L"Upgrade", 263},
    {L"Via", 264},
    {L"Warning", 265},
    {L"Cookie", 266},
    {L"Sec-WebSocket-Extensions", 267},
    {L"Sec-WebSocket-Protocol", 268},
    {L"Sec-WebSocket-Version", 269},
    {L"Accept", 513},
    {L"Accept-Charset", 514},
    {L"Accept-Encoding", 515},
    {L"Accept-Language", 516},
    {L"Authorization", 517},
    {L"Expect", 518},
    {L"From", 519},
    {L"Host", 520},
    {L"If-Match", 521},
    {L"If-Modified-Since", 522},
    {L"If-None-Match", 523},
    {L"If-Range", 524},
    {L"If-Unmodified-Since", 525},
    {L"Max-Forwards", 526},
    {L"Proxy-Authorization", 527},
    {L"Range", 528},
    {L"Referer", 529},
    {L"TE", 530},
    {L"User-Agent", 531},
    {L"Origin", 532},
    {L"Sec-WebSocket-Key", 533},
    {L"Accept-Ranges", 769},
    {L"Age", 770},
    {L"ETag", 771},
    {L"Location", 772},
    {L"Proxy-Authenticate", 773},
    {L"Retry-After", 774},
    {L"Server", 775},
    {L"Vary", 776},
    {L"WWW-Authenticate", 777},
    {L"Authentication-Info", 778},
    {L"Refresh", 779},
    {L"Sec-WebSocket-Accept", 780},
    {L"Allow", 1025},
    {L"Content-Encoding", 1026},
    {L"Content-Language", 1027},
    {L"Content-Length", 1028},
    {L"Content-Location", 1029},
    {L"Content-MD5", 1030},
    {L"Content-Range", 1031},
    {L"Content-Type", 1032},
    {L"Content-Disposition", 1033},
    {L"Expires", 1034},
    {L"Last-Modified", 1035},
    {nullptr, -1},
};

constexpr NLX_HttpNameEntry kConnection[] = {
    {L"Keep-Alive", 1},
    {L"close", 2},
    {L"Upgrade", 3},
    {nullptr, 0},
};

constexpr NLX_HttpNameEntry kMediaTypes[] = {
    {L"text/plain", 0},
    {L"text/html", 1},
    {L"text/css", 2},
    {L"text/javascript", 3},
    {L"text/xml", 4},
    {L"application/xml", 5},
    {L"application/xhtml+xml", 6},
    {L"application/json", 7},
    {L"application/sdp", 8},
    {L"application/soap+xml", 9},
    {L"application/x-www-form-urlencoded", 10},
    {L"application/x-rtsp-tunnelled", 11},
    {L"application/octet-stream", 12},
    {L"application/pkcs10", 13},
    {L"application/x-pkcs12", 14},
    {L"application/x-x509-ca-cert", 15},
    {L"multipart/form-data", 16},
    {L"image/png", 17},
    {L"image/gif", 18},
    {L"image/jpeg", 19},
    {L"image/bmp", 20},
    {nullptr, -1},
};

constexpr NLX_HttpNameEntry kMediaTypeParameters[] = {
    {L"charset", 0}, {L"action", 1}, {nullptr, -1}};
constexpr NLX_HttpNameEntry kCharsetParameter[] = {{L"charset", 0}, {nullptr, -1}};
constexpr NLX_HttpNameEntry kCharsets[] = {
    {L"us-ascii", 0}, {L"utf-8", 1}, {L"UTF-8", 1}, {nullptr, -1}};

constexpr NLX_HttpNameEntry kDigestParameters[] = {
    {L"username", 0}, {L"realm", 1}, {L"nonce", 2},    {L"uri", 3},   {L"cnonce", 4},
    {L"nc", 5},       {L"qop", 6},   {L"response", 7}, {nullptr, -1},
};

template <class C>
C Lower(C c) {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c;
}

template <class View>
bool EqualNoCase(View a, View b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

const NLX_HttpNameEntry* NLX_GetHttpMethodTable() {
    return kMethods;
}
const NLX_HttpNameEntry* NLX_GetHttpStatusTable() {
    return kStatus;
}
const NLX_HttpNameEntry* NLX_GetHttpHeaderTable() {
    return kHeaders;
}
const NLX_HttpNameEntry* NLX_GetHttpConnectionTable() {
    return kConnection;
}
const NLX_HttpNameEntry* NLX_GetHttpMediaTypeTable() {
    return kMediaTypes;
}
const NLX_HttpNameEntry* NLX_GetHttpMediaTypeParameterTable() {
    return kMediaTypeParameters;
}
const NLX_HttpNameEntry* NLX_GetHttpCharsetParameterTable() {
    return kCharsetParameter;
}
const NLX_HttpNameEntry* NLX_GetHttpCharsetTable() {
    return kCharsets;
}
const NLX_HttpNameEntry* NLX_GetHttpDigestParameterTable() {
    return kDigestParameters;
}

bool NLX_HttpEqualNoCase(std::wstring_view a, std::wstring_view b) {
    return EqualNoCase(a, b);
}
bool NLX_HttpEqualNoCase(std::string_view a, std::string_view b) {
    return EqualNoCase(a, b);
}

std::wstring NLX_HttpTableName(const NLX_HttpNameEntry* table, int32_t id) {
    for (; table->name; ++table) {
        if (table->id == id)
            return table->name;
    }
    return {};
}

int32_t NLX_HttpTableId(const NLX_HttpNameEntry* table, std::wstring_view name) {
    for (; table->name; ++table) {
        if (name == table->name)
            return table->id;
    }
    return table->id;
}

int32_t NLX_HttpTableIdNoCase(const NLX_HttpNameEntry* table, std::wstring_view name) {
    for (; table->name; ++table) {
        if (EqualNoCase(name, std::wstring_view(table->name)))
            return table->id;
    }
    return table->id;
}

std::wstring NLX_HttpMethodName(int32_t id) {
    return NLX_HttpTableName(kMethods, id);
}
std::wstring NLX_HttpStatusText(int32_t code) {
    return NLX_HttpTableName(kStatus, code);
}
std::wstring NLX_HttpHeaderName(int32_t id) {
    return NLX_HttpTableName(kHeaders, id);
}
std::wstring NLX_HttpConnectionName(int32_t id) {
    return NLX_HttpTableName(kConnection, id);
}
std::wstring NLX_HttpMediaTypeName(int32_t id) {
    return NLX_HttpTableName(kMediaTypes, id);
}
std::wstring NLX_HttpMediaTypeParameterName(int32_t id) {
    return NLX_HttpTableName(kMediaTypeParameters, id);
}
std::wstring NLX_HttpCharsetParameterName(int32_t id) {
    return NLX_HttpTableName(kCharsetParameter, id);
}
std::wstring NLX_HttpCharsetName(int32_t id) {
    return NLX_HttpTableName(kCharsets, id);
}
std::wstring NLX_HttpDigestParameterName(int32_t id) {
    return NLX_HttpTableName(kDigestParameters, id);
}

int32_t NLX_HttpMethodFromName(std::wstring_view name) {
    return NLX_HttpTableId(kMethods, name);
}
int32_t NLX_HttpHeaderFromName(std::wstring_view name) {
    return NLX_HttpTableId(kHeaders, name);
}
int32_t NLX_HttpMediaTypeFromName(std::wstring_view name) {
    return NLX_HttpTableId(kMediaTypes, name);
}
int32_t NLX_HttpCharsetFromName(std::wstring_view name) {
    return NLX_HttpTableId(kCharsets, name);
}
