#pragma once
// The state of keys and mouse buttons by virtual-key code, as GetKeyState
// answers it: bit 15 while held, bit 0 toggled by every press. The Qt form
// watches the application's events; X11's autorepeat pairs of release and
// press are ignored. Tests install a settable stand-in.

#include <QObject>
#include <cstdint>
#include <map>

namespace ui {

namespace vk {
inline constexpr int kLeftButton = 0x01;
inline constexpr int kRightButton = 0x02;
inline constexpr int kMiddleButton = 0x04;
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;
inline constexpr int kNext = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kF1 = 0x70;
inline constexpr int kOemPlus = 0xBB;   // the main keyboard's = and + key
inline constexpr int kOemMinus = 0xBD;  // and its - and _ key
}  // namespace vk

inline constexpr int16_t kKeyDown = static_cast<int16_t>(0x8000);
inline constexpr int16_t kKeyToggled = 0x0001;

class KeyState {
  public:
    virtual ~KeyState() = default;
    virtual int16_t GetKeyState(int virtualKey) const = 0;
};

// The virtual-key code of a Qt key (letters and digits as their upper-case
// characters), or 0.
int VirtualKeyOf(int qtKey, bool keypad = false);

// Installs itself as the application's event filter and as the key state
// for its lifetime.
class QtKeyState : public QObject, public KeyState {
  public:
    QtKeyState();
    ~QtKeyState() override;
    int16_t GetKeyState(int virtualKey) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Press(int virtualKey);
    void Release(int virtualKey);

    std::map<int, int16_t> m_state;
    KeyState* m_previous;
};

// The installed key state; without one every key is up.
int16_t GetKeyState(int virtualKey);
KeyState* SetKeyState(KeyState* state);

}  // namespace ui
