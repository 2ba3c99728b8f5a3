#include "comms/CameraCommParams.h"

#include "core/SourceFile.h"
#include "core/StringConvert.h"

const NLX_Address NLX_CameraCommParams::GetAddress() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_address;
}

void NLX_CameraCommParams::SetAddress(const NLX_Address& address) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_address = address;
}

const NLX_Address NLX_CameraCommParams::GetLocalAddress() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_localAddress;
}

void NLX_CameraCommParams::SetLocalAddress(const NLX_Address& address) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_localAddress = address;
}

void NLX_CameraCommParams::SetLoginUser(const NLX_User* user, const NLX_CredentialsContext& key) {
    std::unique_ptr<NLX_User> copy = user ? user->Clone() : nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    m_loginUser = std::move(copy);
    m_loginKey = key;
}

NLX_Status NLX_CameraCommParams::GetLoginCredentials(std::wstring& user,
                                                     std::wstring& password) const {
    user.clear();
    password.clear();
    std::string plain;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_loginUser)
            return NLX_STATUS_NOT_FOUND;
        user = m_loginUser->GetUserNameWide();
        if (m_loginUser->GetPassword(NLX_PASSWORD_ONVIF_PKCS7, m_loginKey, plain) !=
            NLX_STATUS_OK) {
            NLX_SecureClearString(plain);
            return NLX_STATUS_NOT_FOUND;
        }
    }
    const NLX_Status status = NLX_Utf8ToWide(plain, password, NLX_CONVERT_FAIL);
    NLX_SecureClearString(plain);
    if (status != NLX_STATUS_OK) {
        NLX_SecureClearString(password);
        return NLX_STATUS_NOT_FOUND;
    }
    return NLX_STATUS_OK;
}

void NLX_CameraCommParams::SetResponseTimeouts(uint32_t first, uint32_t second) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_timeout1.store(first);
    m_timeout2.store(second);
}

uint32_t NLX_CameraCommParams::GetResponseTimeoutSum() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_timeout1.load() + m_timeout2.load();
}

NLX_CommSnapshot NLX_CameraCommParams::Snapshot() const {
    std::lock_guard<std::mutex> guard(m_lock);
    NLX_CommSnapshot s;
    s.destination = m_address;
    s.localAddress = m_localAddress;
    s.sendInterval = m_sendInterval.load();
    s.timeout1 = m_timeout1.load();
    s.timeout2 = m_timeout2.load();
    s.responsesEnabled = m_responsesEnabled.load();
    return s;
}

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
