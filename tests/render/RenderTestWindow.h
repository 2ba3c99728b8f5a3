#pragma once
// A window for the render device tests: a fixed place and client size, a
// count of repaint requests, and the last picture presented to it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/render/RenderWindow.h"

namespace nlx_test {

class RenderTestWindow : public NLX_RenderWindow {
  public:
    RenderTestWindow(NLX_RenderRect desktop, int32_t width, int32_t height)
        : m_desktop(desktop), m_width(width), m_height(height) {}

    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = m_width;
        height = m_height;
    }
    NLX_RenderRect GetDesktopRect() const override { return m_desktop; }
    void Invalidate(bool erase) override {
        ++m_invalidations;
        if (erase)
            ++m_erasing;
    }
    void ShowPicture(const NLX_RenderPicture& picture) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pictureWidth = picture.width;
        m_pictureHeight = picture.height;
        m_picture.clear();
        for (int32_t y = 0; y < picture.height; ++y) {
            const uint8_t* row = picture.bits + static_cast<size_t>(y) * picture.pitch;
            m_picture.insert(m_picture.end(), row, row + picture.width * 4);
        }
        ++m_presented;
    }

    int Invalidations() const { return m_invalidations; }
    int ErasingInvalidations() const { return m_erasing; }
    int Presented() const { return m_presented; }
    // 0xAARRGGBB of a presented pixel.
    uint32_t PixelAt(int32_t x, int32_t y) const {
        std::lock_guard<std::mutex> guard(m_lock);
        const uint8_t* p = &m_picture[(static_cast<size_t>(y) * m_pictureWidth + x) * 4];
        return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    int32_t PictureWidth() const { return m_pictureWidth; }
    int32_t PictureHeight() const { return m_pictureHeight; }

  private:
    NLX_RenderRect m_desktop;
    int32_t m_width;
    int32_t m_height;
    std::atomic<int> m_invalidations{0};
    std::atomic<int> m_erasing{0};
    std::atomic<int> m_presented{0};
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_picture;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
};

}  // namespace nlx_test
