#include "comms/CameraCommParams.h"

#include "core/SourceFile.h"

bool NLX_CameraCommParams::BeginRequest(int32_t& token) {
    token = 0;
    if (m_runLock.Wait(0) != NLX_STATUS_OK)
        return false;
    std::lock_guard<std::mutex> guard(m_tokenLock);
    if (++m_tokenCounter == 0)  // 0 means "no run"
        ++m_tokenCounter;
    if (m_tokenCounter < 0)
        m_tokenCounter = 1;
    m_currentToken.store(m_tokenCounter);
    token = m_tokenCounter;
    return true;
}

bool NLX_CameraCommParams::IsCurrentRequest(int32_t token) {
    const int32_t current = m_currentToken.load();
    if (current != 0)
        return token == current;
    if (token == 0)
        return true;
    NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
    return false;
}

NLX_Status NLX_CameraCommParams::EndRequest(int32_t token) {
    {
        std::lock_guard<std::mutex> guard(m_tokenLock);
        if (token == 0 || token != m_currentToken.load())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        m_currentToken.store(0);
    }
    return m_runLock.Release(1);
}
