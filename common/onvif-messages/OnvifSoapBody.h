#pragma once
// The SOAP bodies of the ONVIF services and of the notification consumer:
// one slot per element of the body's table (slot i holds the element of id
// i), one Create per slot, the selected index, Read of exactly one element
// and Write of the selected one. Failures are traced with the source-file
// object "OnvifSoapBody".

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "onvif-messages/OnvifDeviceMessages.h"
#include "onvif-messages/OnvifMediaMessages.h"
#include "onvif-messages/OnvifPtzMessages.h"
#include "soap/SoapDocument.h"
#include "soap/WsNotification.h"

const NLX_SourceFile& NLX_OnvifSoapBodySource();

// No element selected.
inline constexpr int32_t NLX_ONVIF_BODY_NONE = -1;

class NLX_OnvifSoapBody : public NLX_SoapBody {
  public:
    // The body table's entry i names the element of slot i.
    NLX_OnvifSoapBody(const NLX_TokenEntry* table, size_t slots);
    // Deletes the slots' elements from the top slot down.
    ~NLX_OnvifSoapBody() override;
    NLX_OnvifSoapBody(const NLX_OnvifSoapBody&) = delete;
    NLX_OnvifSoapBody& operator=(const NLX_OnvifSoapBody&) = delete;

    // Comments before the element are passed over. 2001 (traced) for an
    // element that is not in the table, or no element; 2000 for a SOAP
    // fault, which Fault() then holds (slots and selection unchanged). A
    // failing element stays in its slot, partly read and selected.
    NLX_Status Read(NLX_XmlReader& reader) override;
    // Writes the selected element; nothing for none selected. A selected
    // slot left empty by a failed Create writes nothing and gives 201.
    NLX_Status Write(NLX_XmlWriter& writer) override;

    // A new element with its defaults in the slot (the old one deleted),
    // selected; 101 with the slot empty and the selection kept when none
    // can be made.
    NLX_Status Create(int32_t slot);
    NLX_SoapType* Slot(int32_t slot) const;
    size_t SlotCount() const { return m_slots.size(); }
    int32_t Selected() const { return m_selected; }
    // The fault of the last Read that returned 2000, else null.
    const NLX_SoapFault* Fault() const { return m_fault.get(); }

  protected:
    template <class T>
    T* SlotAs(int32_t slot) const {
        return static_cast<T*>(Slot(slot));
    }

  private:
    // A new default element for the slot; null when no memory is left.
    virtual std::unique_ptr<NLX_SoapType> NewElement(int32_t slot) const = 0;
    NLX_Status ReadFault(NLX_XmlReader& reader, NLX_Token& token);

    const NLX_TokenEntry* m_table;
    std::vector<std::unique_ptr<NLX_SoapType>> m_slots;
    int32_t m_selected = NLX_ONVIF_BODY_NONE;
    std::unique_ptr<NLX_SoapFault> m_fault;
};

// The device service's body: 180 slots, in the order of DeviceBody.inc.
class NLX_SoapBodyOnvifDeviceMsg : public NLX_OnvifSoapBody {
  public:
    NLX_SoapBodyOnvifDeviceMsg();
    // The element class of each slot.
    static std::span<const NLX_OnvifTypeInfo* const> Classes();

#define NLX_ONVIF_DEVICE_SLOT(id, name)              \
    NLX_Status Create##name() {                      \
        return Create(id);                           \
    }                                                \
    NLX_OnvifDeviceMsg##name* name() const {         \
        return SlotAs<NLX_OnvifDeviceMsg##name>(id); \
    }
    NLX_ONVIF_DEVICE_BODY(NLX_ONVIF_DEVICE_SLOT)
#undef NLX_ONVIF_DEVICE_SLOT

  private:
    std::unique_ptr<NLX_SoapType> NewElement(int32_t slot) const override;
};

// The media service's body: 158 slots, in the order of MediaBody.inc.
class NLX_SoapBodyOnvifMediaMsg : public NLX_OnvifSoapBody {
  public:
    NLX_SoapBodyOnvifMediaMsg();
    // The element class of each slot.
    static std::span<const NLX_OnvifTypeInfo* const> Classes();

#define NLX_ONVIF_MEDIA_SLOT(id, name)              \
    NLX_Status Create##name() {                     \
        return Create(id);                          \
    }                                               \
    NLX_OnvifMediaMsg##name* name() const {         \
        return SlotAs<NLX_OnvifMediaMsg##name>(id); \
    }
    NLX_ONVIF_MEDIA_BODY(NLX_ONVIF_MEDIA_SLOT)
#undef NLX_ONVIF_MEDIA_SLOT

  private:
    std::unique_ptr<NLX_SoapType> NewElement(int32_t slot) const override;
};

// The PTZ service's body: 38 slots, in the order of PtzBody.inc.
class NLX_SoapBodyOnvifPTZMsg : public NLX_OnvifSoapBody {
  public:
    NLX_SoapBodyOnvifPTZMsg();
    // The element class of each slot.
    static std::span<const NLX_OnvifTypeInfo* const> Classes();

#define NLX_ONVIF_PTZ_SLOT(id, name)              \
    NLX_Status Create##name() {                   \
        return Create(id);                        \
    }                                             \
    NLX_OnvifPTZMsg##name* name() const {         \
        return SlotAs<NLX_OnvifPTZMsg##name>(id); \
    }
    NLX_ONVIF_PTZ_BODY(NLX_ONVIF_PTZ_SLOT)
#undef NLX_ONVIF_PTZ_SLOT

  private:
    std::unique_ptr<NLX_SoapType> NewElement(int32_t slot) const override;
};

// The body by which a device delivers notifications: its one slot is the
// WS-BaseNotification Notify.
class NLX_SoapBodyNotificationConsumerBinding : public NLX_OnvifSoapBody {
  public:
    NLX_SoapBodyNotificationConsumerBinding();

    NLX_Status CreateNotify() { return Create(NLX_TokenNotificationConsumerBindingId::Notify); }
    NLX_WsnBaseNotify* Notify() const {
        return SlotAs<NLX_WsnBaseNotify>(NLX_TokenNotificationConsumerBindingId::Notify);
    }

  private:
    std::unique_ptr<NLX_SoapType> NewElement(int32_t slot) const override;
};
