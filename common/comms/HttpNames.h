#pragma once
// The HTTP vocabulary: constant tables that map names to small ids. Messages
// store ids and look the texts up when they write or parse.

#include <cstdint>
#include <string>
#include <string_view>

struct NLX_HttpNameEntry {
    const wchar_t* name;  // null ends the table; that entry's id answers a failed lookup
    int32_t id;
};

const NLX_HttpNameEntry* NLX_GetHttpMethodTable();
const NLX_HttpNameEntry* NLX_GetHttpStatusTable();
const NLX_HttpNameEntry* NLX_GetHttpHeaderTable();
const NLX_HttpNameEntry* NLX_GetHttpConnectionTable();
const NLX_HttpNameEntry* NLX_GetHttpMediaTypeTable();
const NLX_HttpNameEntry* NLX_GetHttpMediaTypeParameterTable();
const NLX_HttpNameEntry* NLX_GetHttpCharsetParameterTable();
const NLX_HttpNameEntry* NLX_GetHttpCharsetTable();
const NLX_HttpNameEntry* NLX_GetHttpDigestParameterTable();

// The name of the first entry with the id; empty when no entry has it.
std::wstring NLX_HttpTableName(const NLX_HttpNameEntry* table, int32_t id);
// The id of the first entry whose name equals the text exactly, else the end
// entry's id. The no-case form compares ASCII letters without regard to case,
// as HTTP wants for received header names and tokens.
int32_t NLX_HttpTableId(const NLX_HttpNameEntry* table, std::wstring_view name);
int32_t NLX_HttpTableIdNoCase(const NLX_HttpNameEntry* table, std::wstring_view name);

std::wstring NLX_HttpMethodName(int32_t id);
std::wstring NLX_HttpStatusText(int32_t code);
std::wstring NLX_HttpHeaderName(int32_t id);
std::wstring NLX_HttpConnectionName(int32_t id);
std::wstring NLX_HttpMediaTypeName(int32_t id);
std::wstring NLX_HttpMediaTypeParameterName(int32_t id);
std::wstring NLX_HttpCharsetParameterName(int32_t id);
std::wstring NLX_HttpCharsetName(int32_t id);
std::wstring NLX_HttpDigestParameterName(int32_t id);

int32_t NLX_HttpMethodFromName(std::wstring_view name);
int32_t NLX_HttpHeaderFromName(std::wstring_view name);
int32_t NLX_HttpMediaTypeFromName(std::wstring_view name);
int32_t NLX_HttpCharsetFromName(std::wstring_view name);

// ASCII case-insensitive equality (HTTP tokens).
bool NLX_HttpEqualNoCase(std::wstring_view a, std::wstring_view b);
bool NLX_HttpEqualNoCase(std::string_view a, std::string_view b);

// Ids the messages act on.
enum NLX_HttpMethod : int32_t {
    NLX_HTTP_OPTIONS = 0,
    NLX_HTTP_GET = 1,
    NLX_HTTP_HEAD = 2,
    NLX_HTTP_POST = 3,
    NLX_HTTP_PUT = 4,
    NLX_HTTP_DELETE = 5,
    NLX_HTTP_TRACE = 6,
    NLX_HTTP_CONNECT = 7,
};

enum NLX_HttpHeaderId : int32_t {
    NLX_HTTP_HEADER_CONNECTION = 258,
    NLX_HTTP_HEADER_TRANSFER_ENCODING = 262,
    NLX_HTTP_HEADER_COOKIE = 266,
    NLX_HTTP_HEADER_AUTHORIZATION = 517,
    NLX_HTTP_HEADER_HOST = 520,
    NLX_HTTP_HEADER_PROXY_AUTHORIZATION = 527,
    NLX_HTTP_HEADER_USER_AGENT = 531,
    NLX_HTTP_HEADER_WWW_AUTHENTICATE = 777,
    NLX_HTTP_HEADER_CONTENT_LENGTH = 1028,
    NLX_HTTP_HEADER_CONTENT_TYPE = 1032,
};

enum NLX_HttpMediaTypeId : int32_t {
    NLX_HTTP_MEDIA_TEXT_PLAIN = 0,
    NLX_HTTP_MEDIA_TEXT_XML = 4,
    NLX_HTTP_MEDIA_JSON = 7,
    NLX_HTTP_MEDIA_SOAP_XML = 9,
    NLX_HTTP_MEDIA_FORM = 10,
    NLX_HTTP_MEDIA_RTSP_TUNNELLED = 11,
    NLX_HTTP_MEDIA_OCTET_STREAM = 12,
    NLX_HTTP_MEDIA_IMAGE_PNG = 17,
    NLX_HTTP_MEDIA_IMAGE_BMP = 20,
};
