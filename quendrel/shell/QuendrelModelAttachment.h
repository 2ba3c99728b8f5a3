#pragma once
// How a window is attached to the model: an attachment is the window's sink
// and holds the model and the model controller it was given. The forwarders
// turn every event into a virtual call of their owner window.

#include "quendrel/shell/ModelEvent.h"

class NLX_ModelController;
class NLX_QuendrelModel;

// Its event operations return 0; OnAttached and OnDetached do nothing. The
// owner subscribes it to the sources it wants in OnAttached and unsubscribes
// it in OnDetached.
class NLX_QuendrelModelAttachment : public NLX_ModelEventSink {
  public:
    NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent&) override { return 0; }
    NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent&) override { return 0; }
    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent&) override { return 0; }
    NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent&) override { return 0; }
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent&) override { return 0; }
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent&) override { return 0; }
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent&) override { return 0; }
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent&) override { return 0; }
    NLX_Status OnLogEvent(NLX_ModelLogEvent&) override { return 0; }
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent&) override { return 0; }
    NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent&) override { return 0; }

    // Detaches from the model attached now (OnDetached), stores the new pair
    // and attaches to a new model that is not null (OnAttached), even when it
    // is the same model. Null detaches.
    virtual void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);
    virtual void OnAttached(NLX_QuendrelModel*) {}
    virtual void OnDetached(NLX_QuendrelModel*) {}

    NLX_QuendrelModel* GetModel() const { return m_model; }
    NLX_ModelController* GetController() const { return m_controller; }

  private:
    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
};

// An attachment that knows its owner (not owned).
template <class Attachment, class Owner>
class NLX_EventSinkForwarderT : public Attachment {
  public:
    explicit NLX_EventSinkForwarderT(Owner* owner) : m_owner(owner) {}
    Owner* GetOwner() const { return m_owner; }

  protected:
    Owner* m_owner;
};

// Each event goes to the owner's operation of the same name, OnAttached to
// its OnModelAttached and OnDetached to its OnModelDetached. An owner
// without such an operation (or one the forwarder cannot reach) gets the
// attachment's default.
template <class Owner>
class NLX_QuendrelModelViewForwarderT
    : public NLX_EventSinkForwarderT<NLX_QuendrelModelAttachment, Owner> {
    using Base = NLX_EventSinkForwarderT<NLX_QuendrelModelAttachment, Owner>;

  public:
    using Base::Base;

#define NLX_FORWARD_MODEL_EVENT(Operation, Event)                                 \
    NLX_Status Operation(Event& event) override {                                 \
        if constexpr (requires(Owner & owner, Event & e) { owner.Operation(e); }) \
            return this->m_owner->Operation(event);                               \
        else                                                                      \
            return Base::Operation(event);                                        \
    }
    NLX_FORWARD_MODEL_EVENT(OnCameraScriptStateEvent, NLX_ModelCameraScriptStateEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraCommDataEvent, NLX_ModelCameraCommDataEvent)
    NLX_FORWARD_MODEL_EVENT(OnLearnStatusEvent, NLX_ModelLearnStatusEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraVideoStateEvent, NLX_ModelCameraVideoStateEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraOpenEvent, NLX_ModelCameraOpenEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraFileStateEvent, NLX_ModelCameraFileStateEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraPropertyEvent, NLX_ModelCameraPropertyEvent)
    NLX_FORWARD_MODEL_EVENT(OnCameraSettingEvent, NLX_ModelCameraSettingEvent)
    NLX_FORWARD_MODEL_EVENT(OnLogEvent, NLX_ModelLogEvent)
    NLX_FORWARD_MODEL_EVENT(OnSettingEvent, NLX_ModelSettingEvent)
    NLX_FORWARD_MODEL_EVENT(OnApplicationEvent, NLX_ModelApplicationEvent)
#undef NLX_FORWARD_MODEL_EVENT

    void OnAttached(NLX_QuendrelModel* model) override {
        if constexpr (requires(Owner & owner) { owner.OnModelAttached(nullptr); })
            this->m_owner->OnModelAttached(model);
    }
    void OnDetached(NLX_QuendrelModel* model) override {
        if constexpr (requires(Owner & owner) { owner.OnModelDetached(nullptr); })
            this->m_owner->OnModelDetached(model);
    }
};
