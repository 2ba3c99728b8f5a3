#pragma once
// The first stage of a live-video chain.

#include "video-pipeline/VideoComponent.h"

// Marks a stage as the chain's source.
class NLX_VideoSource : public NLX_VideoComponent {
  public:
    using NLX_VideoComponent::NLX_VideoComponent;
};
