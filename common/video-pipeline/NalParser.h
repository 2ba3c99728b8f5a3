#pragma once
// Walks the NAL units of an H.264 or H.265 byte stream in Annex-B form (units
// after the start codes 00 00 01 or 00 00 00 01) and classifies each unit by
// its type.

#include <cstddef>
#include <cstdint>

#include "core/Status.h"

class NLX_NalParser {
  public:
    virtual ~NLX_NalParser() = default;

    // SEI and parameter sets.
    virtual bool IsParameterSetOrSei() const = 0;
    // Coded picture data.
    virtual bool IsSlice() const = 0;
    virtual bool IsKnownType() const = 0;
    // A slice of a key (IDR) picture.
    virtual bool IsKeySlice() const = 0;

    void Init(const uint8_t* data, size_t length);
    // 0 at the next unit, 104 at the end of the data, 105 when no further
    // start code exists.
    NLX_Status Next();
    // Whether the picture's first slice is a key slice.
    bool StartsWithKeySlice(const uint8_t* data, size_t length);

    int32_t GetType() const { return m_type; }
    size_t GetUnitStart() const { return m_unitStart; }
    size_t GetStartCodeLength() const { return m_startCodeLength; }

  protected:
    NLX_NalParser(uint8_t mask, int shift) : m_mask(mask), m_shift(shift) {}

  private:
    // The next start code from the position: its offset and length, or
    // (length, 0) when there is none.
    void FindStartCode(size_t from, size_t& offset, size_t& codeLength) const;

    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_position = 0;
    size_t m_unitStart = 0;
    size_t m_unitLength = 0;
    size_t m_startCodeLength = 0;
    bool m_endFound = false;
    int32_t m_type = kInvalidType;
    uint8_t m_mask;
    int m_shift;

  protected:
    static constexpr int32_t kInvalidType = -1;
    // The type as unsigned, so that the invalid type compares above all.
    uint32_t Type() const { return static_cast<uint32_t>(m_type); }
};

class NLX_NalParserH264 : public NLX_NalParser {
  public:
    NLX_NalParserH264() : NLX_NalParser(0x1F, 0) {}
    bool IsParameterSetOrSei() const override { return Type() >= 6 && Type() <= 8; }
    bool IsSlice() const override { return Type() >= 1 && Type() <= 5; }
    bool IsKnownType() const override { return Type() >= 1 && Type() <= 12; }
    bool IsKeySlice() const override { return Type() == 5; }
};

class NLX_NalParserH265 : public NLX_NalParser {
  public:
    NLX_NalParserH265() : NLX_NalParser(0x7E, 1) {}
    bool IsParameterSetOrSei() const override {
        return (Type() >= 32 && Type() <= 34) || Type() == 39;
    }
    bool IsSlice() const override { return Type() < 32; }
    bool IsKnownType() const override { return Type() < 48; }
    bool IsKeySlice() const override { return Type() == 19 || Type() == 20; }
};
