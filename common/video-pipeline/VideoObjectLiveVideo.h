#pragma once
// The live picture of a scene: holds the frame the output handed over and
// draws it over the video viewport, from a texture (a projected quad) or a
// surface (stretched). Until a frame arrives it shows a frame of its own
// from the scene's allocator.

#include "core/Lock.h"
#include "video-pipeline/VideoFrame.h"
#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoObjectLiveVideo : public NLX_VideoSceneElement {
  public:
    NLX_VideoObjectLiveVideo() = default;
    ~NLX_VideoObjectLiveVideo() override;

    // Without an allocator, or one that lends textures, the texture size is
    // rounded up to powers of two.
    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoFrameAllocator* allocator);
    void SetArea(const NLX_VideoRect& area) override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

    // Takes a reference to the frame (on the output's thread).
    NLX_Status SetFrame(NLX_VideoFrame* frame);
    // Releases the frame; the next frame makes the own frame again.
    void ClearFrame();
    // A new own frame showing the previous picture.
    NLX_Status RestoreDeviceResources();

    NLX_VideoFrame* GetFrame();
    const NLX_VideoFormatInfo& GetTextureFormat() const { return m_textureFormat; }
    bool IsResetPending();

  private:
    NLX_Status RecreateFrame(bool keepPicture);
    void ReleaseFrameLocked();
    NLX_Status DrawQuad(NLX_VideoDevice& device, NLX_Texture* texture);

    NLX_VideoFrameAllocator* m_allocator = nullptr;
    NLX_VideoFrame* m_frame = nullptr;
    NLX_VideoFormatInfo m_textureFormat;
    NLX_Lock m_lock;
    NLX_VideoVertex m_quad[4];
    bool m_resetPending = false;
};
