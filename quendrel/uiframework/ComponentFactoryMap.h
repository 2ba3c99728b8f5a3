#pragma once
// The component registry: panel kinds by name, in key order (the order of
// the host's menu and its command ids). Each panel library registers its
// kinds from one function that the program's start-up calls, before anything
// else uses the registry.

#include <map>
#include <memory>
#include <string>

#include "core/Status.h"
#include "quendrel/uiframework/Component.h"

using NLX_ComponentCreateFn = NLX_Status (*)(const NLX_ComponentDescriptor& descriptor,
                                             std::unique_ptr<NLX_Component>& component);

struct NLX_ComponentFactoryEntry {
    std::wstring name;
    int32_t titleStringId = 0;
    int32_t developerOnly = 0;
    NLX_ComponentCreateFn create = nullptr;
};

// Keys compare code unit by code unit: case-sensitive.
using NLX_ComponentFactoryMap = std::map<std::wstring, NLX_ComponentFactoryEntry>;

// The program's registry.
const NLX_ComponentFactoryMap& NLX_GetComponentFactoryMap();
// An existing name keeps its first entry. Returns 0.
NLX_Status NLX_RegisterComponent(NLX_ComponentFactoryEntry entry);
// Puts the map in place of the registry and returns the registry as it was,
// so that tests can stand in for the program's kinds and put them back.
NLX_ComponentFactoryMap NLX_SwapComponentFactoryMap(NLX_ComponentFactoryMap map);
// The entry of the exact name; null when none.
const NLX_ComponentFactoryEntry* NLX_FindComponentEntry(const std::wstring& name);
