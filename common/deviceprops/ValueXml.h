#pragma once
// The one read loop of the configuration: every group and every plain value
// that groups hold (password policies, schedules, idle conditions) reads its
// children through it, and writes each value element through the writer
// below.

#include <functional>

#include "core/SourceFile.h"
#include "xml/Token.h"

// How an element's children deviate from the common form.
struct NLX_ReadChildrenRules {
    // The end tag that closes the element; empty: the end tag of entry 0.
    std::function<bool(const NLX_Token&)> isEnd;
    // Elements the table does not hold go to the child handler too (which
    // may pass them over) instead of failing.
    bool passUnknown = false;
};

// Takes the nodes after the start tag with the value's token until the end
// tag of entry 0 and hands each known child to 'child', which reads it up to
// its end tag. A nested start tag of entry 0, a stray end tag and a name the
// table does not hold give 602. An empty start element has no children;
// comments are passed over.
inline NLX_Status NLX_ReadValueChildren(NLX_XmlReader& reader, const NLX_Token& start,
                                        NLX_Token& token,
                                        const std::function<NLX_Status(NLX_Token&)>& child,
                                        const NLX_ReadChildrenRules& rules = {}) {
    if (start.IsEmptyElement())
        return NLX_STATUS_OK;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && (rules.isEnd ? rules.isEnd(token) : token.Id() == 0))
            return NLX_STATUS_OK;
        const bool unknown = token.Id() < 0;
        if (kind == NLX_XML_NODE_END || token.Id() == 0 || (unknown && !rules.passUnknown))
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
