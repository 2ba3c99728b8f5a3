#include "core/SettingsProfile.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include "core/Format.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "platform/system/SettingsStore.h"

namespace {

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    NLX_WideToUtf8(text, out);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring out;
    NLX_Utf8ToWide(text, out, NLX_CONVERT_REPLACE_SILENT);
    return out;
}

std::atomic<NLX_SettingsProfile*> g_current{nullptr};

constexpr wchar_t kSoftwareDate[] = L"SoftwareDate";

// A file name must not leave the folder.
std::string FileNamePart(const std::wstring& name) {
    std::string out = ToUtf8(name);
    for (char& c : out) {
        if (c == '/')
            c = '_';
    }
    if (out == "." || out == "..")
        out = "_";
    return out;
}

bool ReadDigits(const std::wstring& text, size_t at, size_t count, int32_t& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
    }
    return true;
}

// "YYYY/MM/DD hh:mm:ss" with one separator of any kind between the fields.
bool ParseDateTime19(const std::wstring& text, NLX_Timestamp& t) {
    if (text.size() != 19)
        return false;
    t = NLX_Timestamp();
    t.millisecond = 0;
    if (!ReadDigits(text, 0, 4, t.year) || !ReadDigits(text, 5, 2, t.month) ||
        !ReadDigits(text, 8, 2, t.day) || !ReadDigits(text, 11, 2, t.hour) ||
        !ReadDigits(text, 14, 2, t.minute) || !ReadDigits(text, 17, 2, t.second)) {
        return false;
    }
    return t.IsDateValid() && t.hour < 24 && t.minute < 60 && t.second < 60;
}

bool IsValidTime(const NLX_Timestamp& t) {
    return t.IsDateValid() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second < 60;
}

bool SameSecond(const NLX_Timestamp& a, const NLX_Timestamp& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

}  // namespace

NLX_SettingsProfile::NLX_SettingsProfile(std::wstring registryKey, std::wstring profileName,
                                         std::string configHome)
    : m_registryKey(std::move(registryKey)), m_profileName(std::move(profileName)) {
    if (configHome.empty())
        configHome = NLX_SettingsStore::ConfigHome();
    m_store = std::make_unique<NLX_SettingsStore>(configHome + "/" + FileNamePart(m_registryKey) +
                                                  "/" + FileNamePart(m_profileName) + ".ini");
}

NLX_SettingsProfile::~NLX_SettingsProfile() {
    NLX_SettingsProfile* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

NLX_SettingsProfile* NLX_SettingsProfile::Current() {
    return g_current.load(std::memory_order_acquire);
}

void NLX_SettingsProfile::SetCurrent(NLX_SettingsProfile* profile) {
    g_current.store(profile, std::memory_order_release);
}

const std::string& NLX_SettingsProfile::GetPath() const {
    return m_store->GetPath();
}

NLX_Status NLX_SettingsProfile::Open() {
    int error = m_store->Load();
    m_unread = error != 0;
    if (error != 0) {
        std::wstring reason;
        NLX_GetSystemErrorText(error, reason);
        NLX_LOG(NLX_LOG_ERROR, L"The settings file '%s' could not be read: %S", GetPath(), reason);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingsProfile::Commit() {
    if (m_unread) {
        // Saving now would put this run's values over the ones the file holds.
        NLX_LOG(NLX_LOG_ERROR, L"The settings file '%s' was not read and is not overwritten",
                GetPath());
        return NLX_FAIL(NLX_STATUS_FILE_COMMIT_FAILURE);
    }
    int error = m_store->Save();
    if (error != 0) {
        std::wstring reason;
        NLX_GetSystemErrorText(error, reason);
        NLX_LOG(NLX_LOG_ERROR, L"The settings file '%s' could not be saved: %S", GetPath(), reason);
        return NLX_FAIL(NLX_STATUS_FILE_COMMIT_FAILURE);
    }
    return NLX_STATUS_OK;
}

int32_t NLX_SettingsProfile::ReadInt(const std::wstring& section, const std::wstring& key,
                                     int32_t defaultValue) const {
    std::string text;
    if (!m_store->Get(ToUtf8(section), ToUtf8(key), text))
        return defaultValue;
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return value;
}

std::wstring NLX_SettingsProfile::ReadString(const std::wstring& section, const std::wstring& key,
                                             const std::wstring& defaultValue) const {
    std::string text;
    if (!m_store->Get(ToUtf8(section), ToUtf8(key), text))
        return defaultValue;
    return FromUtf8(text);
}

void NLX_SettingsProfile::WriteInt(const std::wstring& section, const std::wstring& key,
                                   int32_t value) {
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof(digits), value);
    (void)error;
    m_store->Set(ToUtf8(section), ToUtf8(key), std::string(digits, end));
}

void NLX_SettingsProfile::WriteString(const std::wstring& section, const std::wstring& key,
                                      const std::wstring& value) {
    m_store->Set(ToUtf8(section), ToUtf8(key), ToUtf8(value));
}

void NLX_SettingsProfile::DeleteAll() {
    if (m_registryKey.empty() || m_profileName.empty())
        return;
    m_store->Clear();
}

std::wstring NLX_MakeProfileName(const std::wstring& application, int32_t major, int32_t minor) {
    return NLX_Format(L"%S %d.%d", application, major, minor);
}

NLX_Timestamp NLX_ParseBuildDate(const char* date, const char* time) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    NLX_Timestamp t;
    if (date == nullptr || time == nullptr || std::strlen(date) != 11 || std::strlen(time) != 8)
        return t;
    int32_t month = 0;
    for (int m = 0; m < 12; ++m) {
        if (std::strncmp(date, kMonths[m], 3) == 0)
            month = m + 1;
    }
    std::wstring d(date, date + 11), h(time, time + 8);
    if (d[4] == L' ')
        d[4] = L'0';
    NLX_Timestamp parsed;
    int32_t day = 0, year = 0;
    if (month == 0 || !ReadDigits(d, 4, 2, day) || !ReadDigits(d, 7, 4, year) ||
        !ReadDigits(h, 0, 2, parsed.hour) || !ReadDigits(h, 3, 2, parsed.minute) ||
        !ReadDigits(h, 6, 2, parsed.second)) {
        return t;
    }
    parsed.year = year;
    parsed.month = month;
    parsed.day = day;
    parsed.millisecond = 0;
    return IsValidTime(parsed) ? parsed : t;
}

NLX_Status NLX_SetupSettingsProfile(NLX_SettingsProfile& profile, NLX_ProgramSettings& settings,
                                    const NLX_Timestamp& buildDate) {
    NLX_Status opened = profile.Open();
    if (opened != NLX_STATUS_OK) {
        if (settings.GetSerializer() != nullptr)
            settings.Load();
        NLX_LOG(NLX_LOG_ERROR, L"The program runs on its default settings; '%s' is left as it was",
                profile.GetPath());
        return NLX_FAIL(opened);
    }
    NLX_Timestamp stored;
    std::wstring text = profile.ReadString(L"", kSoftwareDate, L"");
    if (ParseDateTime19(text, stored) && IsValidTime(buildDate) && !SameSecond(stored, buildDate)) {
        profile.DeleteAll();
    }
    if (settings.GetSerializer() != nullptr)
        settings.Load();
    if (IsValidTime(buildDate)) {
        profile.WriteString(
            L"", kSoftwareDate,
            NLX_Format(L"%04d/%02d/%02d %02d:%02d:%02d", buildDate.year, buildDate.month,
                       buildDate.day, buildDate.hour, buildDate.minute, buildDate.second));
    }
    NLX_Status status = profile.Commit();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
