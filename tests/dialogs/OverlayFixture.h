#pragma once
// A camera whose video configuration comes from fixtures/overlays.kvxstreams:
// sources C1, N1 and the 2 x 1 grid Q1 "Quad"; the unicast stream S1, the
// multicast stream S2 and the display D1; profiles P1 (S1), P2 (S2) and P3
// (S1 again); four text overlay objects.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "support/TestSourceDir.h"

namespace nlx_test {

inline std::unique_ptr<NLX_Camera> OverlayFixtureCamera(int32_t model = 25) {
    auto camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
    camera->SetCameraModel(model, true);
    std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/overlays.kvxstreams",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    NLX_ConfigSavedDevice content(camera.get(), NLX_CONFIG_KIND_STREAMS);
    EXPECT_EQ(NLX_ReadConfigDocument(text.str(), content), 0);
    return camera;
}

}  // namespace nlx_test
