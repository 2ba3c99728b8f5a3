#pragma once
// A small static control drawn as a coloured lamp: steady, or lit for a time
// after which timer 1 returns it to steady grey.

#include <cstdint>

#include "core/Color.h"
#include "core/Status.h"
#include "platform/ui/Statics.h"
#include "platform/ui/Timers.h"

class NLX_Image;

class NLX_LedWindow : public ui::StaticText, public ui::TimerTarget {
  public:
    enum State : int32_t {
        kUnused = 0,  // dark grey, before the first use
        kGreen = 1,
        kSteady = 2,  // grey
        kRed = 3,
    };
    static constexpr uintptr_t kTimerId = 1;

    NLX_LedWindow(ui::Window* owner, int id, QWidget* parent);

    // Lit for the time, then grey; a repeated flash restarts the time.
    void FlashGreen(uint32_t milliseconds);
    void FlashRed(uint32_t milliseconds);
    // Lit until changed; a lamp already in the colour keeps its timer.
    void SetGreen();
    void SetRed();
    void SetSteady();
    // A lit lamp falls back to grey after the new time; a grey one is left.
    void RestartTimer(uint32_t milliseconds);

    int32_t GetState() const { return m_state; }
    // The colour of a state (0xAABBGGRR).
    static NLX_Color StateColor(int32_t state);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void OnTimerDue(uintptr_t id) override;

  private:
    void Flash(int32_t state, uint32_t milliseconds);
    void SetLit(int32_t state);

    int32_t m_state = kUnused;
};

// Makes the child window a square of the smaller of its width and height, at
// the same top-left corner in its parent, and repaints it.
void NLX_MakeWindowSquare(QWidget* window);

// Replaces the bitmap with a 16 x 16, 32-bit picture of a lamp of the colour
// (the ellipse from (3, 3) to (13, 13)) on the background colour.
NLX_Status NLX_DrawLedBitmap(const NLX_Color& lamp, const NLX_Color& background, NLX_Image& bitmap);
