#pragma once
// The XML form of a stored time span: the count as element text, the unit
// name in the attribute "units" (left out when the units are unset).

#include "core/Timestamp.h"
#include "xml/Token.h"

// The parent token holds the span's element, as read or as set for writing.
NLX_Status NLX_ReadTimespanUnitValue(NLX_TimespanUnitValue& span, NLX_Token& parent);
NLX_Status NLX_WriteTimespanUnitValue(const NLX_TimespanUnitValue& span, NLX_XmlWriter& writer,
                                      NLX_Token& parent);
