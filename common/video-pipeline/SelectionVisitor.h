#pragma once
// Operations on every selected overlay object of the editing scene are
// written as visitors: for each selected element in selection order,
// VisitAny first, then VisitText or VisitImage by the object's type. An
// operation that clears goOn ends the visit after the current call.

#include <cstdint>

class NLX_VideoOverlayObject;
class NLX_VideoOverlayObjectImage;
class NLX_VideoOverlayObjectText;
class NLX_VideoSceneElementOverlay;

struct NLX_SelectionContext {
    int32_t index = 0;  // of the element in the visit
    NLX_VideoSceneElementOverlay* element = nullptr;
    bool goOn = true;
};

class NLX_SelectionVisitor {
  public:
    virtual ~NLX_SelectionVisitor() = default;
    virtual void VisitImage(NLX_SelectionContext&, NLX_VideoOverlayObjectImage&) {}
    virtual void VisitText(NLX_SelectionContext&, NLX_VideoOverlayObjectText&) {}
    virtual void VisitAny(NLX_SelectionContext&, NLX_VideoOverlayObject&) {}
};

// Lays each element out again after its text, font or picture changed.
class NLX_AutoSize : public NLX_SelectionVisitor {
  public:
    void VisitAny(NLX_SelectionContext& context, NLX_VideoOverlayObject& object) override;
};
