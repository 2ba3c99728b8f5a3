/*
 * Reads and writes the display grid as XML, and looks up or edits its cells by column and row.
 * NLX_ReadDisplayView checks the root and passes it to the grid's Read, which sends child elements
 * through ReadChild, and a cell's values go through ReadValue; writing takes the same levels in
 * the other direction. In memory a cell's URL holds its password in clear. On writing, a password
 * that NLX_SplitUrlCredentials finds is cut out and stored sealed in an element of its own, and
 * reading joins the two again. A failed Read of the grid leaves it 0 by 0 without cells.
 */
#include "display/config/ConfigDisplay.h"

#include <deque>

#include "comms/UserProtection.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/SplitWideString.h"
#include "core/StringConvert.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// The authority as a span of the URL text: after "scheme://", up to "/",
// "?" or "#".
bool FindAuthority(const std::wstring& url, size_t& begin, size_t& end) {
    const size_t separator = url.find(L"://");
    if (separator == std::wstring::npos)
        return false;
    begin = separator + 3;
    end = url.find_first_of(L"/?#", begin);
    if (end == std::wstring::npos)
        end = url.size();
    return true;
}

// The URL with the password and its ":" taken out ("stored"), and the
// password sealed for the user ("sealed"; empty without a password, or when
// it cannot be sealed: the document then goes without it).
void SealPassword(const std::wstring& url, std::wstring& stored, std::wstring& sealed) {
    // Set first, so that the early returns hand back the URL as it came, with nothing sealed.
    stored = url;
    sealed.clear();
    size_t begin = 0, end = 0;
    if (!FindAuthority(url, begin, end))
        return;
    const std::wstring authority = url.substr(begin, end - begin);
    std::wstring user, password;
    bool hasPassword = false;
    if (!NLX_SplitUrlCredentials(authority, user, password, hasPassword) || !hasPassword)
        return;
    stored = url.substr(0, begin) + user + authority.substr(authority.find(L'@')) + url.substr(end);
    std::string plain, text;
    if (NLX_WideToUtf8(password, plain) != NLX_STATUS_OK ||
        NLX_ProtectForUser(plain, text) != NLX_STATUS_OK ||
        NLX_AsciiToWide(text, sealed, NLX_CONVERT_FAIL) != NLX_STATUS_OK) {
        // The last conversion may have left part of the text. The stored URL has already lost the
        // password, so a failure here does not write it in clear.
        sealed.clear();
        NLX_LOG(NLX_LOG_ERROR, L"A cell's password could not be protected; it is saved without it");
    }
}

// Puts the sealed password back into the URL's user information.
void RestorePassword(std::wstring& url, const std::wstring& sealed) {
    std::string text, plain;
    std::wstring password;
    size_t begin = 0, end = 0;
    // The URL is changed only after these four steps succeed, so a failure keeps it as it was
    // read. FindAuthority also supplies the span used below.
    if (NLX_WideToAscii(sealed, text, NLX_CONVERT_FAIL) != NLX_STATUS_OK ||
        NLX_UnprotectForUser(text, plain) != NLX_STATUS_OK ||
        NLX_Utf8ToWide(plain, password, NLX_CONVERT_FAIL) != NLX_STATUS_OK ||
        !FindAuthority(url, begin, end)) {
        NLX_LOG(NLX_LOG_ERROR,
                L"A cell's password could not be restored; the cell is used without it");
        return;
    }
    const std::wstring authority = url.substr(begin, end - begin);
    const size_t at = authority.find(L'@');
    const std::wstring user = at == std::wstring::npos ? std::wstring() : authority.substr(0, at);
    const std::wstring host = at == std::wstring::npos ? authority : authority.substr(at + 1);
    url = url.substr(0, begin) + user.substr(0, user.find(L':')) + L":" + password + L"@" + host +
          url.substr(end);
}

// 1 to 128 each, and at most 128 cells (64-bit product: no overflow).
bool IsGridAccepted(const NLX_Point& grid) {
    // 16 by 8 makes 128 and passes; 16 by 9 makes 144 and fails, although both sides are within
    // the limit.
    const int64_t limit = NLX_ConfigDisplay::kMaximumCells;
    return grid.x >= 1 && grid.y >= 1 && grid.x <= limit && grid.y <= limit &&
           int64_t{grid.x} * grid.y <= limit;
}

}  // namespace

// Splits "u:p@host" into the user "u" and the password "p". For "u@host" it still returns true,
// with hasPassword false, so a caller that needs a password must test both. The outputs are
// cleared first, and a false return leaves them empty.
bool NLX_SplitUrlCredentials(const std::wstring& authority, std::wstring& user,
                             std::wstring& password, bool& hasPassword) {
    user.clear();
    password.clear();
    hasPassword = false;
    std::deque<std::wstring> parts;
    NLX_SplitWideString(authority, parts, L"@");
    if (parts.size() != 2)
        return false;
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(parts[0], pieces, L":");
    if (pieces.empty())
        return false;
    user = pieces[0];
    hasPassword = pieces.size() > 1;
    if (hasPassword)
        password = pieces[1];
    return true;
}

// ---- an element

NLX_Status NLX_ConfigDisplayElement::Read(NLX_XmlReader& reader, const NLX_Token& start) {
    NLX_TokenViewElement token;
    // Kept aside until the children are read, because the sealed password may come before the URL
    // it belongs to.
    std::wstring sealed;
    bool hasSealed = false;
    const NLX_Status status = NLX_ReadChildElements(
        reader, start, token, [&] { return ReadValue(reader, token, sealed, hasSealed); });
    // A half-read cell is not kept: the fields go back to their defaults, except that the size
    // becomes 0 by 0.
    if (status != NLX_STATUS_OK) {
        *this = NLX_ConfigDisplayElement();
        size = {0, 0};
        return NLX_FAIL(status);
    }
    if (hasSealed)
        RestorePassword(url, sealed);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ConfigDisplayElement::ReadValue(NLX_XmlReader& reader, NLX_TokenViewElement& token,
                                               std::wstring& sealed, bool& hasSealed) {
    namespace id = NLX_TokenViewElementId;
    NLX_Status status = NLX_STATUS_OK;
    switch (token.Id()) {
        case id::location:
            status = token.GetTextPoint(location);
            break;
        case id::size:
            status = token.GetTextPoint(size);
            break;
        case id::url:
            url = token.Text();
            break;
        case id::urlpassword:
            sealed = token.Text();
            hasSealed = true;
            break;
        case id::streamtcp:
            streamTcp = token.IsTextTrue();
            break;
        default:
            // An unknown element is skipped rather than refused, so a document with additional
            // ones still loads. It returns here and does not reach the ReadEndElement that the
            // known values share.
            return token.SkipElement(reader);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return token.ReadEndElement(reader);
}

NLX_Status NLX_ConfigDisplayElement::Write(NLX_XmlWriter& writer) const {
    namespace id = NLX_TokenViewElementId;
    std::wstring stored, sealed;
    SealPassword(url, stored, sealed);
    NLX_TokenViewElement token;
    token.SetWriter(&writer);
    // A step runs only while the status is still good, so the first failure passes through to the
    // return. The password element is left out when nothing was sealed; on reading, hasSealed then
    // stays false and the URL is left alone.
    NLX_Status status = token.SetElement(id::element).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementPoint(id::location, location).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementPoint(id::size, size).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementString(id::url, stored).WriteElement();
    if (status == NLX_STATUS_OK && !sealed.empty())
        status = token.SetElementString(id::urlpassword, sealed).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementBool(id::streamtcp, streamTcp).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- the grid

NLX_Status NLX_ConfigDisplay::Read(NLX_XmlReader& reader, const NLX_Token& start) {
    // Both flags start at false because their elements may be absent. The grid size and the cells
    // are not reset here: NLX_ReadDisplayView calls Clear beforehand, and without that the new
    // cells would be added to the old ones.
    autoplay = false;
    hwaccel = false;
    NLX_TokenView token;
    NLX_Status status =
        NLX_ReadChildElements(reader, start, token, [&] { return ReadChild(reader, token); });
    // The document ended inside the view: an end tag is missing.
    if (status == NLX_STATUS_FILE_END_OF_FILE)
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status != NLX_STATUS_OK) {
        // Cells read before the failure go too. The 0 by 0 size sets this state apart from the 2
        // by 2 grid that Clear gives.
        columns = 0;
        rows = 0;
        elements.clear();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ConfigDisplay::ReadChild(NLX_XmlReader& reader, NLX_TokenView& token) {
    namespace id = NLX_TokenViewId;
    switch (token.Id()) {
        case id::matrix:
            return ReadMatrix(reader, token);
        case id::element: {
            // Read into a local object and added only on success. A second element for the same
            // position is added as well, and Find then returns the first.
            NLX_ConfigDisplayElement element;
            const NLX_Status status = element.Read(reader, token);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            elements.push_back(std::move(element));
            return NLX_STATUS_OK;
        }
        case id::autoplay:
            autoplay = token.IsTextTrue();
            return token.ReadEndElement(reader);
        case id::hwaccel:
            hwaccel = token.IsTextTrue();
            return token.ReadEndElement(reader);
        default:
            return token.SkipElement(reader);
    }
}

NLX_Status NLX_ConfigDisplay::ReadMatrix(NLX_XmlReader& reader, NLX_TokenView& token) {
    NLX_Point grid;
    NLX_Status status = token.GetTextPoint(grid);
    if (status == NLX_STATUS_OK)
        status = token.ReadEndElement(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Checked before the members are set, so a refused size does not reach them. A view without
    // this element keeps the 2 by 2 of Clear.
    if (!IsGridAccepted(grid)) {
        NLX_LOG(NLX_LOG_ERROR, L"A maximum of 128 camera views is supported");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    columns = grid.x;
    rows = grid.y;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ConfigDisplay::Write(NLX_XmlWriter& writer) const {
    namespace id = NLX_TokenViewId;
    NLX_TokenView token;
    token.SetWriter(&writer);
    token.SetElement(id::view);
    // An attribute belongs to the start tag, so it is added before that tag is written.
    NLX_Status status = token.AddPlainAttribute(L"site", site);
    if (status == NLX_STATUS_OK)
        status = token.WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementBool(id::autoplay, autoplay).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementBool(id::hwaccel, hwaccel).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementPoint(id::matrix, {columns, rows}).WriteElement();
    // After a failure the loop still runs to its end but writes no more cells.
    for (const NLX_ConfigDisplayElement& element : elements)
        if (status == NLX_STATUS_OK)
            status = element.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Resets the size and the cells only; site, autoplay and hwaccel keep their values.
void NLX_ConfigDisplay::Clear() {
    columns = 2;
    rows = 2;
    elements.clear();
}

// Searches in order and returns the first cell at the position, or null. The pointer leads into
// the elements, so it should not be held across a change to them.
NLX_ConfigDisplayElement* NLX_ConfigDisplay::Find(int32_t column, int32_t row) {
    for (NLX_ConfigDisplayElement& element : elements)
        if (element.location == NLX_Point{column, row})
            return &element;
    return nullptr;
}

NLX_Status NLX_ConfigDisplay::FindElement(int32_t column, int32_t row, std::wstring& url,
                                          bool& streamTcp) const {
    // The cast lets this const method use Find, which itself modifies nothing.
    const NLX_ConfigDisplayElement* element =
        const_cast<NLX_ConfigDisplay*>(this)->Find(column, row);
    // Both outputs are set even when no cell is found, to an empty URL and false, so no old value
    // stays in them.
    url = element != nullptr ? element->url : std::wstring();
    streamTcp = element != nullptr && element->streamTcp;
    return element != nullptr ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER;
}

// Adds a cell when the position has none, with the default size and without comparing the position
// with the grid. An empty URL does not remove a cell; it stays with no source to show.
NLX_Status NLX_ConfigDisplay::SetElementUrl(int32_t column, int32_t row, const std::wstring& url) {
    if (NLX_ConfigDisplayElement* element = Find(column, row)) {
        element->url = url;
        return NLX_STATUS_OK;
    }
    NLX_ConfigDisplayElement element;
    element.location = {column, row};
    element.url = url;
    elements.push_back(std::move(element));
    return NLX_STATUS_OK;
}

NLX_Status NLX_ConfigDisplay::SetElementStreamTcp(int32_t column, int32_t row, bool streamTcp) {
    NLX_ConfigDisplayElement* element = Find(column, row);
    // Unlike SetElementUrl this adds no cell, so for a new position the URL has to be set first.
    if (element == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    element->streamTcp = streamTcp;
    return NLX_STATUS_OK;
}

// Also true when there are no cells; a single cell with a URL makes it false.
bool NLX_ConfigDisplay::HasNoUrl() const {
    for (const NLX_ConfigDisplayElement& element : elements)
        if (!element.url.empty())
            return false;
    return true;
}

// ---- documents as bytes

NLX_Status NLX_ReadDisplayView(std::string_view document, NLX_ConfigDisplay& config) {
    // The grid's Read relies on this reset, since it adds to the cells it finds.
    config.Clear();
    NLX_XmlReader reader;
    NLX_TokenView root;
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    if (status == NLX_STATUS_OK)
        status = root.ReadNext(reader);
    // The right name is not enough: an end tag or a comment at the root is refused as well.
    if (status == NLX_STATUS_OK &&
        (root.Id() != NLX_TokenViewId::view || root.Element().Kind() == NLX_XML_NODE_END ||
         root.Element().Kind() == NLX_XML_NODE_COMMENT))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status != NLX_STATUS_OK) {
        config.columns = 0;
        config.rows = 0;
        config.elements.clear();
        return NLX_FAIL(status);
    }
    // Taken from the root tag here, because the grid's Read handles child elements and not
    // attributes.
    config.site = root.GetAttribute(L"site");
    status = config.Read(reader, root);
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_WriteDisplayView(const NLX_ConfigDisplay& config, std::string& document) {
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_STANDARD, L"");
    if (status == NLX_STATUS_OK)
        status = config.Write(writer);
    // The document counts as complete only once Close has succeeded, so its status is part of the
    // result.
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
