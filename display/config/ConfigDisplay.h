#pragma once
// The grid the display program shows, the "view" of its document: columns
// and rows, two display-wide choices and the cells with the URL each takes
// its video from (an RTSP URL, or else a local media file). The URL in memory
// is the full one; the document keeps a cell's password only sealed for the
// current user, beside the URL without it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "xml/Token.h"
#include "xml/TokenTables.h"

class NLX_XmlReader;
class NLX_XmlWriter;

class NLX_ConfigDisplayElement {
  public:
    // The token stands on the element's start; reads up to its end tag. On
    // failure the element is reset to (0, 0), (0, 0), no URL, false.
    NLX_Status Read(NLX_XmlReader& reader, const NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;

    NLX_Point location;    // column, row of the top-left cell
    NLX_Point size{1, 1};  // columns, rows spanned
    std::wstring url;
    bool streamTcp = false;  // RTSP interleaved on the RTSP connection

  private:
    NLX_Status ReadValue(NLX_XmlReader& reader, NLX_TokenViewElement& token, std::wstring& sealed,
                         bool& hasSealed);
};

class NLX_ConfigDisplay {
  public:
    static constexpr int32_t kMaximumCells = 128;

    // The token stands on the "view" start (its "site" already taken).
    // Failures leave a 0 x 0 grid without elements.
    NLX_Status Read(NLX_XmlReader& reader, const NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;
    // Columns and rows 2, no elements.
    void Clear();

    // The first element at the location: 0, or 200 with an empty URL and false.
    NLX_Status FindElement(int32_t column, int32_t row, std::wstring& url, bool& streamTcp) const;
    // Sets the URL of the element there, or appends one there of size (1, 1).
    NLX_Status SetElementUrl(int32_t column, int32_t row, const std::wstring& url);
    // 200 (traced) when no element is there.
    NLX_Status SetElementStreamTcp(int32_t column, int32_t row, bool streamTcp);
    bool HasNoUrl() const;

    std::wstring site = L"mainwindow";
    int32_t columns = 2;
    int32_t rows = 2;
    bool autoplay = false;
    bool hwaccel = false;
    std::vector<NLX_ConfigDisplayElement> elements;

  private:
    NLX_Status ReadChild(NLX_XmlReader& reader, NLX_TokenView& token);
    NLX_Status ReadMatrix(NLX_XmlReader& reader, NLX_TokenView& token);
    NLX_ConfigDisplayElement* Find(int32_t column, int32_t row);
};

// A document whose root is "view" (its "site" is kept) into a cleared grid, as bytes: the entry
// point of the reader for outside input.
NLX_Status NLX_ReadDisplayView(std::string_view document, NLX_ConfigDisplay& config);
NLX_Status NLX_WriteDisplayView(const NLX_ConfigDisplay& config, std::string& document);

// The credentials of a URL's user information: the authority split at "@"
// must give exactly two parts; the first, split at ":", gives the user name
// and (when there is a second piece) the password. False without them.
bool NLX_SplitUrlCredentials(const std::wstring& authority, std::wstring& user,
                             std::wstring& sealed, bool& hasSealed);
