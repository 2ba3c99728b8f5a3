#pragma once
// The behaviour that the analytics, metadata and PTZ groups share: a list of
// like configurations that always holds at least one. A list read without
// items, or given its camera type, gets a default configuration of index 0.

#include <functional>

#include "deviceprops/DevicePropertiesBase.h"

template <class T, class Tok>
class NLX_DevicePropertiesConfigListT : public NLX_DevicePropertiesObjectListT<T> {
    using List = NLX_DevicePropertiesObjectListT<T>;

  public:
    void SetCameraType(uint32_t type) override {
        List::AddDefaultItemIfEmpty();
        List::SetCameraType(type);
    }

  protected:
    // The list element; 'extra' reads the group's own child elements (every
    // id other than the item's) and may be empty.
    NLX_Status ReadConfigList(NLX_XmlReader& reader, NLX_Token& start, int32_t itemId,
                              const std::function<NLX_Status(NLX_Token&)>& extra) {
        List::ClearItems();
        this->ReadAttributes(start);
        Tok token;
        NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
            if (child.Id() == itemId)
                return List::ReadItem(reader, child);
            if (!extra)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            return extra(child);
        });
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        this->SetModified(false);
        List::AddDefaultItemIfEmpty();
        return NLX_STATUS_OK;
    }

    // The list element: 'fields' writes the group's own fields before the items.
    NLX_Status WriteConfigList(NLX_XmlWriter& writer,
                               const std::function<NLX_Status(NLX_Token&)>& fields) {
        Tok token;
        NLX_Status status = this->WriteElement(token, 0, writer);
        if (status == NLX_STATUS_OK && fields)
            status = fields(token);
        if (status == NLX_STATUS_OK)
            status = List::WriteItems(writer);
        if (status == NLX_STATUS_OK)
            status = token.WriteEndElement();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        this->SetModified(false);
        return NLX_STATUS_OK;
    }
};
