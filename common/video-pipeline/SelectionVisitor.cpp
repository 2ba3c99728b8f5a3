#include "video-pipeline/SelectionVisitor.h"

#include "video-pipeline/VideoSceneElementOverlay.h"

void NLX_AutoSize::VisitAny(NLX_SelectionContext& context, NLX_VideoOverlayObject&) {
    if (context.element != nullptr)
        context.element->UpdateLayout();
}
