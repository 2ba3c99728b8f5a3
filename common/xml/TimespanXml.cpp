#include "xml/TimespanXml.h"

#include "core/SourceFile.h"
#include "xml/TokenTables.h"

NLX_Status NLX_ReadTimespanUnitValue(NLX_TimespanUnitValue& span, NLX_Token& parent) {
    NLX_TokenTimespanUnitValue names;
    uint32_t value = 0;
    NLX_Status status = parent.GetTextUInt(value);
    if (status != 0)
        return NLX_FAIL(status);
    int32_t units = NLX_TIMESPAN_NONE;
    parent.GetAttributeEnum(names.GetNameById(NLX_TokenTimespanUnitValueId::units), nullptr, units,
                            NLX_TimespanUnitNames);
    span.Clear();
    if (units != NLX_TIMESPAN_NONE) {
        status = span.SetUnits(units);
        if (status != 0)
            return NLX_FAIL(status);
    }
    if (value != 0) {
        status = span.SetValue(value);
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

NLX_Status NLX_WriteTimespanUnitValue(const NLX_TimespanUnitValue& span, NLX_XmlWriter& writer,
                                      NLX_Token& parent) {
    NLX_TokenTimespanUnitValue names;
    parent.SetWriter(&writer);
    std::wstring name = parent.Element().Name();
    parent.SetElementName(name);
    parent.Element().SetText(std::to_wstring(span.GetValue()));
    NLX_Status status =
        parent.AddAttributeEnum(names.GetNameById(NLX_TokenTimespanUnitValueId::units), nullptr,
                                span.GetUnits(), NLX_TimespanUnitNames);
    if (status != 0)
        return NLX_FAIL(status);
    status = parent.WriteElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
