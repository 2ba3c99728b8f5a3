/*
 * Converts device zoom positions to magnifications (x100) and back, and maps IR correction,
 * brightness and video format values onto registers for several lens families. Constructors load a
 * family's tables through SetTables. Conversions take the tables from TableOwner, which lets one
 * object convert with another's, and end in LookUp and NLX_MapRange, which interpolate between
 * neighbouring pairs. Conversions from a device position, and both reversed ones, first run
 * FixZoomSpan, so they need the zoom range to have been read. The tables are read and rewritten
 * under the owner's m_tableLock.
 */
#include "camera/CameraParameters.h"

#include <cstdlib>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Both columns rise, which LookUp relies on to search in either direction. FixZoomSpan later
// overwrites the last position, 65535, with the span read from the device; a span of 7400 makes
// the last pair {7400, 2300}.
constexpr NLX_ZoomPair kBaseOptical[] = {{0, 100},     {1200, 130},  {1772, 160},  {2780, 200},
                                         {3668, 270},  {4328, 350},  {4876, 450},  {5104, 500},
                                         {5504, 620},  {5764, 800},  {6136, 900},  {6480, 1110},
                                         {6712, 1290}, {6912, 1480}, {7084, 1700}, {7200, 1910},
                                         {7256, 2050}, {7292, 2130}, {65535, 2300}};
// With a single pair one of LookUp's two end checks always matches, so each position gives 2300
// and each magnification gives 65535.
constexpr NLX_ZoomPair kBaseDigital[] = {{65535, 2300}};

constexpr NLX_ZoomPair k654ROptical[] = {
    {0, 100},     {1988, 150},  {3140, 200},  {3916, 250},  {4484, 300},  {5276, 400},
    {5816, 500},  {6216, 600},  {6788, 800},  {7192, 1000}, {7708, 1350}, {7936, 1500},
    {8084, 1700}, {8256, 1900}, {8400, 2100}, {8592, 2450}, {8688, 2700}, {8760, 2950},
    {8812, 3200}, {8836, 3350}, {65535, 3500}};

constexpr NLX_ZoomPair kDisc220Optical[] = {
    {0, 100},     {1944, 200},  {2784, 300},  {3280, 400},  {3624, 500},
    {3888, 600},  {4096, 700},  {4272, 800},  {4416, 900},  {4544, 1000},
    {4656, 1100}, {4752, 1200}, {4832, 1300}, {4896, 1400}, {4960, 1500},
    {5008, 1600}, {5048, 1700}, {5080, 1800}, {5104, 1900}, {65535, 2000}};

// The last pair equals the first pair of kSonyDigital, so the magnification does not jump where
// digital zoom takes over at 16384.
constexpr NLX_ZoomPair kSonyOptical[] = {
    {0, 100},      {5793, 200},   {8291, 300},   {9768, 400},   {10781, 500},  {11539, 600},
    {12141, 700},  {12641, 800},  {13069, 900},  {13446, 1000}, {13783, 1100}, {14089, 1200},
    {14368, 1300}, {14624, 1400}, {14858, 1500}, {15069, 1600}, {15260, 1700}, {15430, 1800},
    {15580, 1900}, {15712, 2000}, {15828, 2100}, {15929, 2200}, {16016, 2300}, {16092, 2400},
    {16158, 2500}, {16215, 2600}, {16266, 2700}, {16310, 2800}, {16348, 2900}, {16384, 3000}};
// Continues kSonyOptical. Position 20480 lies halfway between 16384 and 24576 and gives 4500,
// halfway between 3000 and 6000.
constexpr NLX_ZoomPair kSonyDigital[] = {
    {16384, 3000},  {24576, 6000},  {27264, 9000},  {28672, 12000}, {29440, 15000}, {30016, 18000},
    {30400, 21000}, {30720, 24000}, {30912, 27000}, {31104, 30000}, {31232, 33000}, {31424, 36000}};

// DISC220 video output format -> register.
constexpr int32_t kDisc220Formats[][2] = {{12, 0},  {0, 1},  {8, 2},   {13, 3},
                                          {17, 16}, {1, 17}, {10, 18}, {18, 19},
                                          {15, 48}, {2, 49}, {9, 50},  {16, 51}};

// One direction of a table look-up; 'key' picks the input side of a pair.
template <class Key, class Out>
NLX_Status LookUp(const std::vector<NLX_ZoomPair>& table, int32_t input, int32_t& output, Key key,
                  Out out) {
    if (table.empty()) {
        output = 0;
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Input at or past either end gets that end pair's output; nothing is extrapolated.
    if (input >= key(table.back())) {
        output = out(table.back());
        return NLX_STATUS_OK;
    }
    if (input <= key(table.front())) {
        output = out(table.front());
        return NLX_STATUS_OK;
    }
    // Finds the first pair at or above the input and interpolates from the pair before it. For
    // position 600 in kBaseOptical that is {0, 100} to {1200, 130}, which gives 115. Starting at 1
    // keeps table[i - 1] valid.
    for (size_t i = 1; i < table.size(); ++i) {
        if (key(table[i]) >= input) {
            output = NLX_MapRange(input, key(table[i - 1]), key(table[i]), out(table[i - 1]),
                                  out(table[i]));
            return NLX_STATUS_OK;
        }
    }
    output = out(table.back());
    return NLX_STATUS_OK;
}

NLX_Status PositionToMagnification(const std::vector<NLX_ZoomPair>& table, int32_t position,
                                   int32_t& out) {
    return LookUp(
        table, position, out, [](const NLX_ZoomPair& p) { return p.position; },
        [](const NLX_ZoomPair& p) { return p.magnification; });
}

NLX_Status MagnificationToPosition(const std::vector<NLX_ZoomPair>& table, int32_t magnification,
                                   int32_t& out) {
    return LookUp(
        table, magnification, out, [](const NLX_ZoomPair& p) { return p.magnification; },
        [](const NLX_ZoomPair& p) { return p.position; });
}

// Three IR correction types onto their registers.
NLX_Status IrToRegister(const int32_t (&registers)[3], int32_t type, int32_t& reg) {
    if (type < 0 || type > 2) {
        reg = 0;
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    reg = registers[type];
    return NLX_STATUS_OK;
}

// Searches for the register value and returns its index as the type. An unknown register also sets
// type 0, which is a valid type, so only the status tells the two apart.
NLX_Status IrFromRegister(const int32_t (&registers)[3], int32_t reg, int32_t& type) {
    for (int32_t i = 0; i < 3; ++i) {
        if (registers[i] == reg) {
            type = i;
            return NLX_STATUS_OK;
        }
    }
    type = 0;
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

constexpr int32_t k654RIrRegisters[3] = {224, 226, 225};
constexpr int32_t kDisc220IrRegisters[3] = {0, 194, 193};

}  // namespace

int32_t NLX_MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin,
                     int32_t toMax) {
    if (fromMin == fromMax)
        return 0;
    if (fromMin == toMin && fromMax == toMax)
        return value;
    if (value <= fromMin)
        return toMin;
    if (value >= fromMax)
        return toMax;
    // 64-bit arithmetic, since the product of two 32-bit ranges can exceed 32 bits.
    const int64_t span = static_cast<int64_t>(fromMax) - fromMin;
    const int64_t scaled =
        (static_cast<int64_t>(toMax) - toMin) * (static_cast<int64_t>(value) - fromMin) + span / 2;
    return static_cast<int32_t>(toMin + scaled / span);
}

NLX_CameraParameters::NLX_CameraParameters() {
    // Nothing has been read from the device yet.
    for (NLX_CameraAxis& axis : m_axes) axis.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    for (NLX_CameraSettingRecord* record : {&autoFocus, &autoIris, &irCorrectionType})
        record->readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    m_axes[kZoom].position = 100;
    digitalZoomMaximum.value = 100;
    digitalZoomMaximum.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    digitalZoomMaximumRange.Set(100, 1200);
    panRange.Set(0, 35999);
    tiltRange.Set(0, 35999);
    maximumAgcRange.Set(0, 255);
    exposureCompensationRange.readState = 0;
    // Default tables. A derived constructor runs later and may replace them with its own SetTables
    // call; the 454R keeps these.
    SetTables(kBaseOptical, kBaseDigital);
}

// Replaces both tables under one lock, so a conversion never sees the optical table of one family
// with the digital table of another. The constant arrays are copied because FixZoomSpan writes
// into the optical one.
void NLX_CameraParameters::SetTables(std::span<const NLX_ZoomPair> optical,
                                     std::span<const NLX_ZoomPair> digital) {
    std::lock_guard<std::mutex> hold(m_tableLock);
    m_optical.assign(optical.begin(), optical.end());
    m_digital.assign(digital.begin(), digital.end());
}

NLX_Status NLX_CameraParameters::GetZoomTable(std::vector<NLX_ZoomPair>& pairs) const {
    std::lock_guard<std::mutex> hold(m_tableLock);
    pairs = m_optical;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraParameters::GetDigitalZoomTable(std::vector<NLX_ZoomPair>& pairs) const {
    std::lock_guard<std::mutex> hold(m_tableLock);
    pairs = m_digital;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraParameters::ToVideoFormatRegister(int32_t, int32_t& reg) const {
    reg = 0;
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// Reports -1 because 0 is a real format in kDisc220Formats.
NLX_Status NLX_CameraParameters::FromVideoFormatRegister(int32_t, int32_t& format) const {
    format = -1;
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// The base ignores the camera type and leaves the brightness and exposure compensation ranges as
// they are.
NLX_Status NLX_CameraParameters::ApplyCameraType(int32_t) {
    irisRange.Set(0, 0);
    gainRange.Set(0, 0);
    return NLX_STATUS_OK;
}

// Sets the last optical position to the distance between the device's wide and tele ends. Its lock
// is released on return, so callers can then take the same non-recursive mutex.
NLX_Status NLX_CameraParameters::FixZoomSpan() {
    // Until the range has been read, its read state is returned as the status, and callers pass it
    // on without converting.
    const int32_t state = zoomRangeReadState.load();
    if (state != NLX_STATUS_OK)
        return state;
    NLX_CameraParameters* owner = TableOwner();
    if (owner == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The ends are 16-bit values, so the casts restore their sign: 65000 becomes -536, and with a
    // tele end of 464 the span is 1000.
    const int32_t wide = static_cast<int16_t>(zoomWidePosition.load());
    const int32_t tele = static_cast<int16_t>(zoomTelePosition.load());
    const int32_t span = std::abs(tele - wide);
    std::lock_guard<std::mutex> hold(owner->m_tableLock);
    if (!owner->m_optical.empty() && owner->m_optical.back().position != span)
        owner->m_optical.back().position = span;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraParameters::DevicePositionToMagnification(int32_t position,
                                                               int32_t& magnification) {
    NLX_Status status = FixZoomSpan();
    if (status != NLX_STATUS_OK)
        return status;
    // The owner needs no null test here: FixZoomSpan fails when there is none.
    const NLX_CameraParameters* owner = TableOwnerConst();
    std::lock_guard<std::mutex> hold(owner->m_tableLock);
    if (owner->m_optical.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // Positions up to and including the optical end use the optical table, those beyond it the
    // digital one. This must follow the span fix, since the last pair is the dividing line.
    const bool digital = position > owner->m_optical.back().position;
    status = PositionToMagnification(digital ? owner->m_digital : owner->m_optical, position,
                                     magnification);
    return status;
}

// Does not run FixZoomSpan, so it uses the tables as they stand and has to test the owner itself.
// With the Sony tables 4500 is above 3000, goes to the digital table and gives position 20480.
NLX_Status NLX_CameraParameters::MagnificationToDevicePosition(int32_t magnification,
                                                               int32_t& position) const {
    const NLX_CameraParameters* owner = TableOwnerConst();
    if (owner == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::lock_guard<std::mutex> hold(owner->m_tableLock);
    if (owner->m_optical.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const bool digital = magnification > owner->m_optical.back().magnification;
    // An empty digital table is traced inside and gives position 0.
    MagnificationToPosition(digital ? owner->m_digital : owner->m_optical, magnification, position);
    return NLX_STATUS_OK;
}

// Turns a count-down position into the distance from the wide end, then looks that up. Only the
// optical table is used, so a distance beyond the span gives the optical maximum.
NLX_Status NLX_CameraParameters::ReversedPositionToMagnification(int32_t position,
                                                                 int32_t& magnification) {
    NLX_Status status = FixZoomSpan();
    if (status != NLX_STATUS_OK)
        return status;
    // With the wide end at 16384, position 10591 becomes 5793, which the Sony table gives as 200.
    // The mask keeps the difference in 16 bits when the count wraps: wide end 0 and position 65036
    // give 500.
    const int32_t reversed = (zoomWidePosition.load() - position) & 0xFFFF;
    const NLX_CameraParameters* owner = TableOwnerConst();
    std::lock_guard<std::mutex> hold(owner->m_tableLock);
    status = PositionToMagnification(owner->m_optical, reversed, magnification);
    return status;
}

// Inverse of ReversedPositionToMagnification: in the Sony table 200 gives 5793, and a wide end of
// 16384 makes that 10591. On failure position is left untouched.
NLX_Status NLX_CameraParameters::MagnificationToReversedPosition(int32_t magnification,
                                                                 int32_t& position) {
    NLX_Status status = FixZoomSpan();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_CameraParameters* owner = TableOwnerConst();
    int32_t tablePosition = 0;
    {
        std::lock_guard<std::mutex> hold(owner->m_tableLock);
        status = MagnificationToPosition(owner->m_optical, magnification, tablePosition);
    }
    if (status != NLX_STATUS_OK)
        return status;
    position = (zoomWidePosition.load() - tablePosition) & 0xFFFF;
    return NLX_STATUS_OK;
}

// ---- Hitachi 454R

NLX_CameraParametersHitachi454R::NLX_CameraParametersHitachi454R() = default;

// Uses the DISC220 register set; the DISC220 class inherits this conversion and its inverse from
// here.
NLX_Status NLX_CameraParametersHitachi454R::ToIrTypeRegister(int32_t type, int32_t& reg) const {
    return IrToRegister(kDisc220IrRegisters, type, reg);
}

NLX_Status NLX_CameraParametersHitachi454R::FromIrTypeRegister(int32_t reg, int32_t& type) const {
    return IrFromRegister(kDisc220IrRegisters, reg, type);
}

// A fixed offset without clamping: 100 becomes 9 and anything below 91 becomes negative.
// FromBrightnessRegister adds the same 91, so the two must change together.
NLX_Status NLX_CameraParametersHitachi454R::ToBrightnessRegister(int32_t brightness,
                                                                 int32_t& reg) const {
    reg = brightness - 91;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraParametersHitachi454R::FromBrightnessRegister(int32_t reg,
                                                                   int32_t& brightness) const {
    brightness = reg + 91;
    return NLX_STATUS_OK;
}

// ---- Hitachi 654R

NLX_CameraParametersHitachi654R::NLX_CameraParametersHitachi654R() {
    SetTables(k654ROptical, kBaseDigital);
}

NLX_Status NLX_CameraParametersHitachi654R::ToIrTypeRegister(int32_t type, int32_t& reg) const {
    return IrToRegister(k654RIrRegisters, type, reg);
}

NLX_Status NLX_CameraParametersHitachi654R::FromIrTypeRegister(int32_t reg, int32_t& type) const {
    return IrFromRegister(k654RIrRegisters, reg, type);
}

NLX_Status NLX_CameraParametersHitachi654R::ToBrightnessRegister(int32_t brightness,
                                                                 int32_t& reg) const {
    reg = brightness - 116;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraParametersHitachi654R::FromBrightnessRegister(int32_t reg,
                                                                   int32_t& brightness) const {
    brightness = reg + 116;
    return NLX_STATUS_OK;
}

// ---- Hitachi DISC220

NLX_CameraParametersHitachiDisc220::NLX_CameraParametersHitachiDisc220() {
    SetTables(kDisc220Optical, kBaseDigital);
}

// Scans the rows for the format, so format 8 gives register 2. Unlike the base version it leaves
// reg untouched when nothing matches.
NLX_Status NLX_CameraParametersHitachiDisc220::ToVideoFormatRegister(int32_t format,
                                                                     int32_t& reg) const {
    for (const auto& row : kDisc220Formats) {
        if (row[0] == format) {
            reg = row[1];
            return NLX_STATUS_OK;
        }
    }
    NLX_LOG(NLX_LOG_ERROR, L"Invalid video output format %d", format);
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// Reads the same table the other way. Each register appears in one row only, so the match is
// unambiguous; a new row must keep both columns free of duplicates.
NLX_Status NLX_CameraParametersHitachiDisc220::FromVideoFormatRegister(int32_t reg,
                                                                       int32_t& format) const {
    for (const auto& row : kDisc220Formats) {
        if (row[1] == reg) {
            format = row[0];
            return NLX_STATUS_OK;
        }
    }
    NLX_LOG(NLX_LOG_ERROR, L"Invalid video output format register %d", reg);
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// ---- Sony: no register conversions of these kinds

NLX_CameraParametersSony::NLX_CameraParametersSony() {
    SetTables(kSonyOptical, kSonyDigital);
}

// Fails without writing the output, as do the three methods after it, so callers must test the
// status before using the value.
NLX_Status NLX_CameraParametersSony::ToIrTypeRegister(int32_t, int32_t&) const {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_CameraParametersSony::FromIrTypeRegister(int32_t, int32_t&) const {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_CameraParametersSony::ToBrightnessRegister(int32_t, int32_t&) const {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_CameraParametersSony::FromBrightnessRegister(int32_t, int32_t&) const {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// ---- Quillarbor

NLX_Status NLX_CameraParametersQuillarbor::ApplyCameraType(int32_t cameraType) {
    const bool smallBlock = cameraType == 13 || cameraType == 14;
    // The model picks the group and the camera type only refines it. Set changes the limits but
    // not a range's read state.
    switch (model.load()) {
        case 6:
        case 7:
        case 10:
        case 15:
        case 21:
        case 22:
            if (smallBlock) {
                irisRange.Set(0, 17);
                gainRange.Set(0, 15);
                brightnessRange.Set(0, 31);
            } else {
                // The iris range starts at 1 here and ends at 100 on model 15, at 97 on the other
                // models of the group.
                irisRange.Set(1, model.load() == 15 ? 100 : 97);
                gainRange.Set(0, 0);
                brightnessRange.Set(0, 0);
            }
            exposureCompensationRange.Set(0, 14);
            break;
        case 9:
        case 13:
        case 28:
        case 31:
            irisRange.Set(0, 17);
            gainRange.Set(0, 15);
            brightnessRange.Set(0, 31);
            exposureCompensationRange.Set(0, cameraType == 18 || cameraType == 19 ? 20 : 14);
            break;
        // Exposure compensation is not set for this model, so it keeps its earlier range.
        case 23:
            irisRange.Set(0, 0);
            gainRange.Set(0, 0);
            brightnessRange.Set(0, 0);
            break;
        default:
            irisRange.Set(0, 0);
            gainRange.Set(0, 0);
            brightnessRange.Set(0, 0);
            exposureCompensationRange.Set(0, 14);
            break;
    }
    return NLX_STATUS_OK;
}

// ---- Quillarbor II

NLX_CameraParametersQuillarborII::NLX_CameraParametersQuillarborII()
    : m_sony(std::make_unique<NLX_CameraParametersSony>()) {}

// This object's own tables are still those of the 654R, which conversions bypass through
// TableOwner. Asking the Sony block returns the table that is really used, including its span
// fix-up.
NLX_Status NLX_CameraParametersQuillarborII::GetZoomTable(std::vector<NLX_ZoomPair>& pairs) const {
    if (!m_sony)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return m_sony->GetZoomTable(pairs);
}

NLX_Status NLX_CameraParametersQuillarborII::GetDigitalZoomTable(
    std::vector<NLX_ZoomPair>& pairs) const {
    if (!m_sony)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return m_sony->GetDigitalZoomTable(pairs);
}
