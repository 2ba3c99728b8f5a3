#pragma once
// A child group of the configuration that this build does not model yet,
// kept as the nodes it was read from and written back unchanged, so that a
// configuration passed through the program loses nothing. Its id and name
// attributes are read and written like those of every group.

#include <string>
#include <vector>

#include "deviceprops/DevicePropertiesBase.h"

class NLX_DevicePropertiesElementTree : public NLX_DevicePropertiesBase {
  public:
    // The element's name; its default prefixes are those of that element.
    explicit NLX_DevicePropertiesElementTree(const std::wstring& element);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    const std::wstring& GetElementName() const { return m_element; }
    // The nodes inside the element (children, their texts and comments).
    const std::vector<NLX_XmlElement>& GetNodes() const { return m_nodes; }
    const std::wstring& GetText() const { return m_start.Text(); }

  private:
    std::wstring m_element;
    NLX_XmlElement m_start;  // the start tag as read: text and other attributes
    std::vector<NLX_XmlElement> m_nodes;
};
