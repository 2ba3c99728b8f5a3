#pragma once
// The grid turned into video: one source per distinct URL in the pipeline
// (an RTSP source with its decoder, or a file source), all feeding one
// multi-channel output, and every cell registered with the scene. Runs on
// the user-interface thread; nothing is started.

#include "core/Status.h"

class NLX_ConfigDisplay;
class NLX_ConfigDisplayElement;
class NLX_VideoComponent;
class NLX_VideoPipeline;
class NLX_VideoSceneMultiChannel;

// The RTSP source's receive buffer.
inline constexpr uint32_t NLX_CELL_RECEIVE_BUFFER_BYTES = 0x40000;

// Shuts the pipeline down first (the sources built before go); on a failure
// the pipeline is shut down again and the cells registered so far stay.
NLX_Status ApplyDisplayConfiguration(const NLX_ConfigDisplay& configuration,
                                     NLX_VideoPipeline& pipeline,
                                     NLX_VideoSceneMultiChannel& scene);
// The element's source, connected to the output; 'source' is the component
// whose frames the scene matches to the cells (the decoder of an RTSP
// source).
NLX_Status CreateCellSource(const NLX_ConfigDisplayElement& element, NLX_VideoPipeline& pipeline,
                            NLX_VideoComponent& output, NLX_VideoComponent*& source);
