/*
 * Fakes that surround a video stage under test, taking the places of the status scene, the owner's
 * callback and the following stage. The stage calls their overrides, and the ones that record copy
 * values into members under the object's own mutex. The getters return copies made under that same
 * mutex, so a test can read while the stage still reports from another thread. Clear empties the
 * records between steps of a test.
 */
#pragma once
// What the live-video stage tests watch: every status text a stage shows,
// the owner's reports with their times, and an output stage that records the
// frames and formats it is given.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "video-pipeline/VideoComponent.h"

namespace nlx_test {

// Scene and text in one object, so what a stage writes to its status text is at hand when the
// scene's ShowElementFor is called. Text and colour are only pending until that call records them
// with a duration.
class RecordingStatusScene : public NLX_VideoStatusScene, public NLX_VideoStatusText {
  public:
    struct Shown {
        std::wstring text;
        uint32_t hideAfterMs;
        NLX_Color color;
    };
    // Hands out this same object on each call, so several status texts would share one pending
    // text and colour. The scene must outlive the stage's use of the text.
    NLX_Status CreateStatusText(NLX_VideoComponent*, NLX_VideoStatusText*& text) override {
        text = this;
        return NLX_STATUS_OK;
    }
    NLX_Status ShowElementFor(NLX_VideoStatusText*, uint32_t ms) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.push_back({m_text, ms, m_color});
        return NLX_STATUS_OK;
    }
    void Invalidate() override {}
    NLX_Status RemoveStatusTexts() override { return NLX_STATUS_OK; }
    void SetFontHeight(int32_t) override {}
    void SetArea(const NLX_VideoRect&) override {}
    void SetText(const std::wstring& text) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text = text;
    }
    void SetColor(NLX_Color color) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_color = color;
    }
    NLX_Status UpdateLayout() override { return NLX_STATUS_OK; }
    void SetVisible(bool) override {}

    // Drops only the history. The pending text and colour stay, so a ShowElementFor without a new
    // SetText records the old text again.
    void Clear() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.clear();
    }
    std::vector<Shown> ShownTexts() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_shown;
    }
    // True when some shown text starts with the fragment.
    bool HasShown(const std::wstring& start) const { return FindShown(start).has_value(); }
    // The colour of the last text shown that starts with the fragment.
    NLX_Color ShownColor(const std::wstring& start) const {
        const std::optional<Shown> shown = FindShown(start);
        // A default colour stands for no match, so check HasShown first where that colour could
        // also be a real one.
        return shown ? shown->color : NLX_Color();
    }

  private:
    std::optional<Shown> FindShown(const std::wstring& start) const {
        std::lock_guard<std::mutex> hold(m_lock);
        // Newest first, so a text shown twice yields its latest colour. rfind at position 0 tests
        // only the start: "Lost" finds "Lost signal" but not "Signal Lost".
        for (auto s = m_shown.rbegin(); s != m_shown.rend(); ++s)
            if (s->text.rfind(start, 0) == 0)
                return *s;
        return std::nullopt;
    }

    mutable std::mutex m_lock;
    std::wstring m_text;
    NLX_Color m_color;
    std::vector<Shown> m_shown;
};

class RecordingCallback : public NLX_VideoStateCallback {
  public:
    struct Report {
        char kind;  // 'c' connection, 'b' decoded bytes, 'e' error
        int32_t value;
        std::chrono::steady_clock::time_point at;
    };
    void OnConnectionChanged(void*, NLX_VideoComponent*, int32_t value) override {
        Add('c', value);
    }
    void OnDecodedBytes(void*, NLX_VideoComponent*, int32_t value) override { Add('b', value); }
    void OnError(void*, NLX_VideoComponent*, int32_t status) override { Add('e', status); }
    void OnOtherReport(void*, NLX_VideoComponent*, int32_t) override {}

    std::vector<Report> Of(char kind) const {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<Report> found;
        for (const Report& r : m_reports)
            if (r.kind == kind)
                found.push_back(r);
        return found;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.clear();
    }
    // Of takes the lock, so this method must not hold it as well: std::mutex is not recursive.
    bool Has(char kind, int32_t value) const {
        for (const Report& r : Of(kind))
            if (r.value == value)
                return true;
        return false;
    }

  private:
    // The time is taken under the lock, so reports are stored in time order even when they come
    // from several threads.
    void Add(char kind, int32_t value) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.push_back({kind, value, std::chrono::steady_clock::now()});
    }
    mutable std::mutex m_lock;
    std::vector<Report> m_reports;
};

// The next stage: keeps each frame's picture type and length, and the
// formats it was told.
class RecordingStage : public NLX_VideoComponent {
  public:
    RecordingStage() : NLX_VideoComponent(nullptr) {}
    struct Received {
        int32_t pictureType;
        uint32_t length;
    };
    NLX_Status QueueFrame(NLX_VideoComponent*, NLX_VideoFrame* frame) override {
        if (frame == nullptr)
            return NLX_STATUS_OK;
        std::lock_guard<std::mutex> hold(m_lock);
        // Copies two values instead of keeping the pointer, so the record does not depend on the
        // frame living on after the call.
        m_frames.push_back({frame->GetPictureType(), frame->GetDataLength()});
        return NLX_STATUS_OK;
    }
    NLX_Status SetInputFormat(NLX_VideoComponent*,
                              const NLX_VideoComponentFormat& format) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_formats.push_back(format);
        return NLX_STATUS_OK;
    }
    std::vector<Received> Frames() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_frames;
    }
    size_t FrameCount() const { return Frames().size(); }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_frames.clear();
        m_formats.clear();
    }
    bool HasKeyFrame() const {
        for (const Received& r : Frames())
            if (r.pictureType == NLX_PICTURE_KEY)
                return true;
        return false;
    }
    std::vector<NLX_VideoComponentFormat> Formats() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_formats;
    }

  private:
    mutable std::mutex m_lock;
    std::vector<Received> m_frames;
    std::vector<NLX_VideoComponentFormat> m_formats;
};

}  // namespace nlx_test
