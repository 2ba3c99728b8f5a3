#pragma once
// The read loop of the plain values that configuration groups hold (password
// policies, schedules, idle conditions): they have no id or name and are not
// groups, but read their children the way groups do.

#include <functional>

#include "core/SourceFile.h"
#include "xml/Token.h"

// Takes the nodes after the start tag with the value's token until the end
// tag of entry 0 and hands each known child to 'child', which reads it up to
// its end tag. A nested start tag of entry 0, a stray end tag and a name the
// table does not hold give 602. An empty start element has no children;
// comments are passed over.
inline NLX_Status NLX_ReadValueChildren(NLX_XmlReader& reader, const NLX_Token& start,
                                        NLX_Token& token,
                                        const std::function<NLX_Status(NLX_Token&)>& child) {
    if (start.IsEmptyElement())
        return NLX_STATUS_OK;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (token.Id() == 0 && kind == NLX_XML_NODE_END)
            return NLX_STATUS_OK;
        if (token.Id() <= 0 || kind == NLX_XML_NODE_END)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = child(token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

// Writes the token's current element whole.
inline NLX_Status NLX_WriteValueElement(NLX_Token& token) {
    NLX_Status status = token.WriteElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
