#pragma once
// Helpers of the device property tests: writing a group to a bare document,
// reading a group from text, and a small PTZ list of our own to exercise the
// base and the list template.

#include <memory>
#include <new>
#include <string>

#include "deviceprops/DevicePropertiesBase.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

inline std::string WriteGroup(NLX_DevicePropertiesBase& group, NLX_Status* result = nullptr) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    NLX_Status status = group.Write(writer);
    if (result)
        *result = status;
    writer.Close();
    return out;
}

// Reads the document's first element into the group with token class Tok.
template <class Tok>
NLX_Status ReadGroup(NLX_DevicePropertiesBase& group, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    Tok token;
    status = token.ReadNext(reader);
    if (status != 0)
        return status;
    return group.Read(reader, token);
}

class TestPtzConfig : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesBase* Clone() const override {
        return new (std::nothrow) TestPtzConfig(*this);
    }
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override {
        ReadAttributes(start);
        NLX_TokenPtzConfiguration token;
        NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
            if (child.Id() != 1)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            NLX_Status s = child.GetTextInt(panSpeed);
            return s != 0 ? s : child.ReadEndElement(reader);
        });
        if (status == 0)
            SetModified(false);
        return status;
    }
    NLX_Status Write(NLX_XmlWriter& writer) override {
        NLX_TokenPtzConfiguration token;
        NLX_Status status = WriteElement(token, 0, writer);
        if (status == 0)
            status = NLX_WriteValueElement(token.SetElementInt(1, panSpeed));
        if (status == 0)
            status = token.WriteEndElement();
        if (status == 0)
            SetModified(false);
        return status;
    }
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return NLX_DefaultPrefixesForElement(L"ptzconfiguration");
    }
    int32_t panSpeed = 0;
};

class TestPtz : public NLX_DevicePropertiesObjectListT<TestPtzConfig> {
  public:
    NLX_DevicePropertiesBase* Clone() const override { return new (std::nothrow) TestPtz(*this); }
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override {
        return ReadList<NLX_TokenPtz>(reader, start, 1);
    }
    NLX_Status Write(NLX_XmlWriter& writer) override { return WriteList<NLX_TokenPtz>(writer); }
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return NLX_DefaultPrefixesForElement(L"ptz");
    }
};

}  // namespace nlx_test
