/*
 * Keeps one program-wide registry of panel kinds, which registration, lookup and swapping share.
 */
#include "quendrel/uiframework/ComponentFactoryMap.h"

namespace {

NLX_ComponentFactoryMap& Registry() {
    // Built on first use, so no static initialization order matters.
    static NLX_ComponentFactoryMap registry;
    return registry;
}

}  // namespace

const NLX_ComponentFactoryMap& NLX_GetComponentFactoryMap() {
    return Registry();
}

NLX_Status NLX_RegisterComponent(NLX_ComponentFactoryEntry entry) {
    // Copied out, since the entry holding it is moved in the same call.
    std::wstring name = entry.name;
    Registry().try_emplace(std::move(name), std::move(entry));
    return NLX_STATUS_OK;
}

NLX_ComponentFactoryMap NLX_SwapComponentFactoryMap(NLX_ComponentFactoryMap map) {
    Registry().swap(map);
    return map;
}

const NLX_ComponentFactoryEntry* NLX_FindComponentEntry(const std::wstring& name) {
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : &found->second;
}
