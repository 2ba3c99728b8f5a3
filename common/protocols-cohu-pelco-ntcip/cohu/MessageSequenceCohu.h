#pragma once
// The Cohu operations of more than one exchange: the sequence factory, camera
// power, image stabilisation and tours. Most of their commands go out as raw
// command texts (NLX_MESSID_COHU_RAW_COMMAND).

#include <cstdint>
#include <string>

#include "protocols-cohu-pelco-ntcip/MessageSequenceCohuPelco.h"

class NLX_Camera;

// The factory's creator for the Cohu sequence identifiers it serves; 200 for
// any other.
NLX_Status NLX_CreateMessageSequenceCohu(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceCohu : public NLX_MessageSequenceCohuPelco {
  protected:
    // A command text and the child's trace.
    NLX_Status MakeCommand(const std::string& text, const wchar_t* trace, NLX_Message*& out);
    // The finished child's response value 'index' as an integer.
    NLX_Status ChildValue(size_t index, int32_t& value) const;
};

// The model: the unit's address query (direct, then broadcast), then its
// version text, which names the model and its firmware. An answer from
// another address ends with 304 and that address as the sequence's own.
class NLX_MessageSequenceCohuModelGet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

    using Identity = NLX_ModelIdentity;
    // The model a version reply names (8 with an invalid version when none).
    static Identity Identify(const std::wstring& versionText);

  private:
    NLX_Status MakeAddressQuery(bool broadcast, int32_t expected, NLX_Message*& child);
    // The version reply; true when it was a late address answer instead
    // (the query starts again at the broadcast form).
    bool ReadVersion(int32_t step, NLX_Status& status);
    NLX_Status Decide(int32_t step);

    Identity m_identity;
    uint32_t m_reported = 0;
    NLX_Status m_broadcastStatus = NLX_STATUS_OK;
    NLX_Status m_lastStatus = NLX_STATUS_OK;
    bool m_collision = false;
    bool m_collisionSeen = false;
    uint32_t m_firstCollision = 0;
    bool m_restarted = false;
};

// The Cohu defaults into the camera: ranges, the settings a Cohu unit
// cannot read marked read or cleared, presets, zones and ID lines.
class NLX_MessageSequenceCohuDefaultsGet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;
    static NLX_Status ApplyDefaults(NLX_Camera& camera);

    // The settings marked read (unless a feature, -1: always) and those
    // cleared unless a feature, by their read message. Data, for the tests.
    struct ReadRule {
        int32_t messageId;
        int32_t feature;
    };
    static const ReadRule kMarkedRead[];
    static const size_t kMarkedReadCount;
    static const ReadRule kClearedUnlessSupported[];
    static const size_t kClearedUnlessSupportedCount;

  private:
    static void ApplyPresetNames(NLX_Camera& camera);
    static void ApplyZones(NLX_Camera& camera);
    static void ApplyIdLines(NLX_Camera& camera);
};

// Argument 0: 1 on, 2 off, 3 power cycle.
class NLX_MessageSequenceCohuCameraPowerSet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_current = 0;
    int32_t m_requested = 0;
};

// The response value: 0 off, 1 on at 10 Hz, 2 on at 5 Hz.
class NLX_MessageSequenceCohuImageStabilizationGet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = -1;
    int32_t m_frequency = -1;
};

class NLX_MessageSequenceCohuImageStabilizationSet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_value = -1;
};

inline constexpr uint32_t NLX_COHU_TOUR_ENTRIES = 32;

struct NLX_CohuTourEntry {
    int32_t preset;
    int32_t dwell;
};

// Argument 0 the tour; the response: the tour, then (preset, dwell) of each
// entry in use.
class NLX_MessageSequenceCohuTourGet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status ReadColumn(bool presets);

    uint32_t m_tour = 0;
    NLX_CohuTourEntry m_entries[NLX_COHU_TOUR_ENTRIES] = {};
};

// Arguments: the tour, then (preset, dwell) pairs.
class NLX_MessageSequenceCohuTourSet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status ReadTour();
    char TourCharacter() const;

    uint32_t m_tour = 0;
    uint32_t m_count = 0;
    NLX_CohuTourEntry m_entries[NLX_COHU_TOUR_ENTRIES] = {};
};
