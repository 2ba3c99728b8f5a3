#pragma once
// The analytics unit's operations of several exchanges (protocol 22): the
// defaults and model gets, the preset save, the stream and events URL sets
// (which read the unit's configuration, change only what needs changing and
// write it back whole) and the wait for the unit to come up.

#include <json/value.h>

#include <cstdint>
#include <string>

#include "camera/MessageSequenceSteps.h"
#include "core/Version.h"

class NLX_Camera;
class NLX_MessageAnalyticsVia;

NLX_Status NLX_CreateMessageSequenceAnalyticsVia(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceAnalyticsVia : public NLX_MessageSequenceSteps {
  protected:
    // A request of protocol 22; 'out' is null on failure (traced).
    NLX_Status Create(int32_t id, NLX_MessageAnalyticsVia*& out);
    // Starts the request as the next child; the sequence's trace is cleared.
    NLX_Status Send(NLX_MessageAnalyticsVia* child);
    // Creates and starts a request with unsigned arguments.
    NLX_Status SendIds(int32_t id, std::initializer_list<uint32_t> args);
    // A copy of the JSON document the last child answered at 'index'; 102
    // without one.
    NLX_Status ChildDocument(size_t index, Json::Value& out) const;
};

class NLX_MessageSequenceAnalyticsViaDefaultsGet : public NLX_MessageSequenceAnalyticsVia {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceAnalyticsViaModelGet : public NLX_MessageSequenceAnalyticsVia {
  public:
    NLX_MessageSequenceAnalyticsViaModelGet();
    NLX_Status RunStep() override;

  private:
    NLX_Status Answer();

    int32_t m_model = -1;
    NLX_Version m_version;
    std::wstring m_versionText;
    std::wstring m_tag;
};

class NLX_MessageSequenceAnalyticsViaPresetSave : public NLX_MessageSequenceAnalyticsVia {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status KeepActiveAreas();
    NLX_Status SendAreas(uint32_t preset, bool withKept);

    int32_t m_active = -1;
    int32_t m_target = -1;
    Json::Value m_areas;  // the active preset's element
};

// What the stream and events URL sets share: the URL to set, the current
// one, the configuration document and whether it changed.
class NLX_MessageSequenceAnalyticsViaUrlSet : public NLX_MessageSequenceAnalyticsVia {
  protected:
    // The words of one URL set: the configuration's read id and path, the
    // set's trace, the restart that takes a changed configuration in, and
    // the step an unchanged one goes on after.
    struct Words {
        int32_t configGet;
        const wchar_t* path;
        const wchar_t* setTrace;
        const wchar_t* restartPath;
        const wchar_t* restartTrace;
        int32_t unchanged;
    };
    // Steps 1 to 7: the new URL, the configuration read, completed and
    // written back, the restart and its answer. 'goOn' tells the caller to
    // run its next step; otherwise the step ends with the result.
    NLX_Status RunUrlStep(int32_t step, const Words& words, bool& goOn);
    static constexpr int32_t kLastUrlStep = 7;
    // The document's changes for the new URL.
    virtual void Complete() = 0;

    NLX_Status ReadNewUrl();
    NLX_Status KeepConfiguration();
    NLX_Status SendConfiguration(const wchar_t* path, const wchar_t* trace);
    NLX_Status SendPlain(uint32_t method, const wchar_t* path, const wchar_t* trace,
                         NLX_MessageAnalyticsVia** made = nullptr);

    std::wstring m_newUrl;
    std::string m_newUrlNarrow;
    std::wstring m_currentUrl;
    Json::Value m_document{Json::objectValue};
    bool m_changed = false;
};

class NLX_MessageSequenceAnalyticsViaStreamUrlSet : public NLX_MessageSequenceAnalyticsViaUrlSet {
  public:
    NLX_Status RunStep() override;

    static constexpr uint32_t kRestartLimitMs = 30000;

  private:
    void Complete() override;
    // 0 to query again, 1 when done, or the failure.
    NLX_Status AfterQuery(bool& again);

    int32_t m_attempt = 1;
};

class NLX_MessageSequenceAnalyticsViaEventsUrlSet : public NLX_MessageSequenceAnalyticsViaUrlSet {
  public:
    NLX_Status RunStep() override;

  private:
    void Complete() override;
};

class NLX_MessageSequenceAnalyticsViaReadyGet : public NLX_MessageSequenceAnalyticsVia {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Query(bool last);
    NLX_Status AfterQuery(bool& again);

    int32_t m_attempt = 1;
    NLX_Status m_lastFailure = NLX_STATUS_OK;
    uint32_t m_limitMs = 0;
};
