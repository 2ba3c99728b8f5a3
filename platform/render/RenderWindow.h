#pragma once
// What the render layer needs of a window: where it is, how large its client
// area is, a repaint request, and the present target that receives each
// presented picture. The host window implements it over its Qt widget;
// tests capture the pictures.

#include <cstdint>

#include "platform/render/RenderTypes.h"

// One presented picture: 32-bit BGRA rows of the window's client size. The
// bytes are valid during the call only.
struct NLX_RenderPicture {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class NLX_RenderWindow {
  public:
    virtual ~NLX_RenderWindow() = default;

    // The client area's size in pixels.
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
    // The window's place on the virtual desktop (which screen holds it).
    virtual NLX_RenderRect GetDesktopRect() const = 0;
    // Asks for a repaint of the whole client area.
    virtual void Invalidate(bool erase) = 0;
    // The present target: called on the presenting thread.
    virtual void ShowPicture(const NLX_RenderPicture& picture) = 0;
};
