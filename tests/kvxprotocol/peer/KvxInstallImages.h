#pragma once
// Versions and flash images for the install tests, made with the library's
// own image writer.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comms/Message.h"
#include "core/Buffer.h"
#include "core/Version.h"
#include "flash-image/FlashImage.h"

namespace kvx_test {

inline NLX_Version MakeVersion(int32_t major, int32_t minor, int32_t build, const wchar_t* date) {
    NLX_Version v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.suffix = NLX_VERSION_SUFFIX_RELEASE;
    const std::wstring text = date;
    v.date = NLX_Timestamp();
    if (!text.empty())
        v.date.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
    return v;
}

// The version as the device answers it: fixed width, with its date or
// short without.
inline std::string VersionText(const NLX_Version& v) {
    std::wstring wide;
    v.ToFixedString(wide, v.IsDateValid() ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION_SHORT);
    return std::string(wide.begin(), wide.end());
}

inline std::string BufferText(NLX_BufferRam& buffer) {
    uint32_t n = 0;
    buffer.GetReadAvailable(n);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), n);
}

// A flash image of one file of the type, promising the version; a child
// version (header item 3) when one is given.
inline std::string Image(uint32_t fileType, const char* name, const std::string& file,
                         const NLX_Version& version, const char* childVersion = nullptr) {
    NLX_FlashImageFile image;
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(file.size());
    buffer->Write(file.data(), count);
    image.AddFile(std::move(buffer), fileType, name);
    image.GetHeader().fileVersion = version;
    if (childVersion)
        image.GetHeader().items.push_back(
            {NLX_FLASH_ITEM_CHILD_VERSION, NLX_Variant(childVersion)});
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    return BufferText(out);
}

inline std::unique_ptr<NLX_BufferRam> ToBuffer(const std::string& bytes) {
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(bytes.size());
    buffer->Write(bytes.data(), count);
    return buffer;
}

// The stages and percents an install reports, in order: each report that
// changes either.
class StageRecorder : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status, int32_t stage, uint32_t, int32_t percent) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_reports.empty() || m_reports.back() != std::pair<int32_t, int32_t>{stage, percent})
            m_reports.emplace_back(stage, percent);
    }
    std::vector<std::pair<int32_t, int32_t>> Reports() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_reports;
    }
    // "stage:percent" pairs, for a failure's message.
    std::string Text() {
        std::string out;
        for (const auto& [stage, percent] : Reports())
            out += std::to_string(stage) + ":" + std::to_string(percent) + " ";
        return out;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<int32_t, int32_t>> m_reports;
};

}  // namespace kvx_test
