#pragma once
// Stand-in panels under the seventeen registry names of the controller, for
// the registry's and the host's tests. Each counts what reaches it.

#include <array>
#include <utility>

#include "platform/ui/Template.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"

namespace nlx_test {

inline constexpr int kStandInButton = 1001;
inline constexpr int kStandInCommand = 40001;

class StandInPanel : public NLX_ModelViewDialog {
  public:
    StandInPanel() : NLX_ModelViewDialog(Template()) {
        Commands().On(kStandInCommand, [this] { ++commands; });
    }

    void OnComponentVisible(bool visible) override { lastVisible = visible; }

    int commands = 0;
    int lastVisible = -1;

  private:
    static const ui::DialogTemplate& Template() {
        static constexpr ui::ControlTemplate kControls[] = {
            {kStandInButton, ui::ControlKind::PushButton, L"Press", 0, 0, 0}};
        static const ui::DialogTemplate kTemplate{L"Stand-in", kControls};
        return kTemplate;
    }
};

struct StandInKind {
    const wchar_t* name;
    int32_t titleId;
    int32_t developerOnly;
};

// In registration order.
inline constexpr std::array<StandInKind, 17> kStandInKinds{{
    {L"Dialog_Log", 129, 0},
    {L"Dialog_Lens", 139, 0},
    {L"Dialog_PanTiltPosition", 574, 0},
    {L"Dialog_PanTiltJoystick", 130, 0},
    {L"Dialog_Advanced", 145, 0},
    {L"Dialog_Connect", 131, 0},
    {L"Dialog_Properties", 155, 0},
    {L"Dialog_VideoOutputs", 475, 0},
    {L"Dialog_Install", 157, 0},
    {L"Dialog_Setup", 212, 0},
    {L"Dialog_Tour", 277, 0},
    {L"Dialog_Video", 153, 0},
    {L"Dialog_Status", 354, 0},
    {L"Dialog_Exposure", 184, 0},
    {L"Dialog_VideoSources", 664, 0},
    {L"Dialog_BurnInPresets", 714, 1},
    {L"Dialog_Diagnostics", 719, 1},
}};

// While it lives the registry holds the stand-ins alone, whatever kinds the
// program's registration functions put there before; then the registry is
// as it was.
class StandInRegistry {
  public:
    StandInRegistry() : m_saved(NLX_SwapComponentFactoryMap({})) {
        for (const StandInKind& kind : kStandInKinds)
            NLX_ComponentRegistrar<StandInPanel>(kind.name, kind.titleId, kind.developerOnly);
    }
    ~StandInRegistry() { NLX_SwapComponentFactoryMap(std::move(m_saved)); }
    StandInRegistry(const StandInRegistry&) = delete;
    StandInRegistry& operator=(const StandInRegistry&) = delete;

  private:
    NLX_ComponentFactoryMap m_saved;
};

}  // namespace nlx_test
