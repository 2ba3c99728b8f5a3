#pragma once
// The message pools of the library's protocols. Each pooled message class
// keeps its released objects in a named NLX_ObjectPool behind one accessor
// of its own, as the HTTP message does (NLX_MessageHttpPool):
//
//   NLX_ObjectPool<NLX_MessageBosch>& NLX_MessageBoschPool() {
//       static NLX_ObjectPool<NLX_MessageBosch> pool(NLX_POOL_BOSCH);
//       return pool;
//   }
//   [[maybe_unused]] static auto& s_pool = NLX_MessageBoschPool();
//
// The second line makes the pool before the program's main code runs, so it
// is destroyed after everything made later: messages released at exit (the
// worker's last completions, a test's environment) still find it. The class
// creator and ReturnToPool then take one line each from the helpers below.

#include <cstdint>

#include "comms/Message.h"
#include "comms/ObjectPool.h"
#include "core/SourceFile.h"

inline constexpr const wchar_t* NLX_POOL_ANALYTICS_VIA = L"MsgAnalyticsVia";
inline constexpr const wchar_t* NLX_POOL_BOSCH = L"MsgBosch";
inline constexpr const wchar_t* NLX_POOL_DIAMOND = L"MsgDiamond";
inline constexpr const wchar_t* NLX_POOL_HTTP = L"MsgHttp";
inline constexpr const wchar_t* NLX_POOL_JAVELIN = L"MsgJavelin";
inline constexpr const wchar_t* NLX_POOL_NVDOT_FAST = L"MsgNvdotFast";
inline constexpr const wchar_t* NLX_POOL_ONVIF = L"MsgOnvif";
inline constexpr const wchar_t* NLX_POOL_PASS_THROUGH = L"MsgPassThru";

// A pooled class's creator (the factory's slot): the most recently returned
// idle object, already reset, or a new one; 101 (traced) with 'out' null
// when none can be made.
template <class T>
NLX_Status NLX_CreatePooledMessage(NLX_ObjectPool<T>& pool, int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    T* message = nullptr;
    const NLX_Status status = pool.Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

// A pooled class's ReturnToPool: the children go first; 104 when ten are
// idle, or the reset's failure (Release then deletes the message).
template <class T>
NLX_Status NLX_ReturnPooledMessage(NLX_ObjectPool<T>& pool, T* message) {
    message->ReleaseAllChildren();
    return pool.Return(message);
}
