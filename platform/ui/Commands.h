#pragma once
// Command routing: a command id travels through command targets in the order
// their owner gives until one handles it. The same route answers update
// requests (enable, check, radio, text) for menu items and tool-bar buttons.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QAction;

namespace ui {

// Ids from here up are the system's (window menu, MDI); they stay enabled
// without a handler.
inline constexpr int kFirstSystemCommand = 0xF000;

class CommandUpdate {
  public:
    explicit CommandUpdate(int id) : m_id(id) {}
    int Id() const { return m_id; }

    void Enable(bool enable = true) { enabled = enable; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int state = 1) { check = state; }
    void SetRadio(bool on = true) { radio = on; }
    void SetText(std::wstring_view value) { text = std::wstring(value); }

    std::optional<bool> enabled;
    std::optional<int> check;
    std::optional<bool> radio;
    std::optional<std::wstring> text;

  private:
    int m_id;
};

class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    // Without an update: runs the command. With one: fills it. True when the
    // target has a handler for the id.
    virtual bool OnCmdMsg(int id, CommandUpdate* update) = 0;
};

// Offers the id to each target in turn; true at the first that handles it.
bool RouteCommand(std::span<CommandTarget* const> targets, int id, CommandUpdate* update);

// A target with handlers by id. A command handler alone also answers the
// update request (the item is then enabled).
class CommandMap : public CommandTarget {
  public:
    void On(int id, std::function<void()> handler) { m_commands[id] = std::move(handler); }
    void OnUpdate(int id, std::function<void(CommandUpdate&)> handler) {
        m_updates[id] = std::move(handler);
    }
    bool OnCmdMsg(int id, CommandUpdate* update) override;

  private:
    std::map<int, std::function<void()>> m_commands;
    std::map<int, std::function<void(CommandUpdate&)>> m_updates;
};

// Runs the update pass of one action through the target: without a handler an
// id below kFirstSystemCommand is disabled.
void UpdateAction(QAction& action, int id, CommandTarget& target);

}  // namespace ui
