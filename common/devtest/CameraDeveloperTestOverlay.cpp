// The overlay tests: privacy zones, text zones (sectors) and ID lines.

#include <iterator>
#include <string>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "devtest/CameraDeveloperTest.h"

namespace {

// Sets up on-screen overlays on the camera: privacy zones, named sectors and ID lines. Both zone
// tests divide half a turn of pan evenly among the zones, drive to each edge and have the camera
// take the limit there, so each move needs its pause before the limit call. The ID line test sends
// a single operation and holds the result for a while. The last two digits of m_test set the
// number of zones, their spacing, or the line and operation.
constexpr int32_t kPan = 0;
constexpr int32_t kGoTo = 3;
constexpr int32_t kSlow = 127;

}  // namespace

NLX_Status DeveloperTestThread::RunPrivacyZoneTest() {
    NLX_LOG(NLX_LOG_INFO, L"This test Creates all the privacy zones evenly spaced out");
    NLX_CameraZoneTable& zones = m_camera->GetZones();
    const int32_t first = zones.firstPrivacyZone.load();
    // The range includes both ends, so a last index one below the first means no zones. The check
    // that follows also protects the division by count.
    const uint32_t count = static_cast<uint32_t>(zones.lastPrivacyZone.load() - first + 1);
    if (count == 0)
        return NLX_STATUS_OK;
    // Eight zones get slots of 2250 each, that is 22.5 degrees.
    const uint32_t w = 18000 / count;
    // 0 means all zones. A test number ending in 03 sets up the first three and returns when i
    // reaches 3.
    const uint32_t limit = m_test % 100;
    for (uint32_t i = 0; i < count; ++i) {
        if (limit != 0 && i == limit)
            return NLX_STATUS_OK;
        const int32_t z = first + static_cast<int32_t>(i);
        NLX_LOG(NLX_LOG_INFO, L"=========== VIDEO ZONE INDEX %d (%d)===========", z, i);
        // The left edge lies a quarter into the slot and the right edge three quarters in. With w
        // = 2250, the first zone runs from 562 to 1687 and the second from 2812 to 3937, so gaps
        // are as wide as zones.
        Axis(kPan, kGoTo, kSlow, static_cast<int32_t>((w >> 2) + i * w));
        if (Pause(4000))
            return Stopped();
        // Only the zone index is passed, so pan has to be standing at the edge by now.
        m_camera->SetZoneLeftLimit(z);
        if (Pause(5000))
            return Stopped();
        Axis(kPan, kGoTo, kSlow, static_cast<int32_t>(((3 * w) >> 2) + i * w));
        if (Pause(4000))
            return Stopped();
        m_camera->SetZoneRightLimit(z);
        if (Pause(5000))
            return Stopped();
        // Zones at odd offsets are enabled and those at even offsets disabled, which leaves both
        // states to compare.
        m_camera->SetPrivacyZoneEnabled(z, (i & 1) != 0);
        if (Pause(5000))
            return Stopped();
    }
    return NLX_STATUS_OK;
}

// The units digit of the test number caps the number of sectors and the tens digit picks the
// spacing. An ending of 13 asks for three sectors with gaps.
NLX_Status DeveloperTestThread::RunTextZoneTest() {
    NLX_LOG(NLX_LOG_INFO, L"This test Creates Text Zones(Sectors).");
    const uint32_t t = m_test % 100;
    const uint32_t u = t % 10;
    const uint32_t spacing = t / 10;
    NLX_CameraZoneTable& zones = m_camera->GetZones();
    const int32_t first = zones.firstSector.load();
    uint32_t count = static_cast<uint32_t>(zones.lastSector.load() - first + 1);
    // A units digit of 0, or one not below the available count, keeps all sectors.
    if (u != 0 && u < count)
        count = u;
    if (count == 0)
        return NLX_STATUS_OK;
    const uint32_t w = 18000 / count;
    NLX_LOG(NLX_LOG_INFO, L"Creating %d zones %d.%02d wide.", count, w / 100, w % 100);
    uint32_t offset = 0;
    // Without a special spacing the span equals w, so each sector ends where the next one starts.
    uint32_t span = (4 * w) >> 2;
    std::wstring line = L"No gaps between Sectors";
    if (spacing == 1) {
        line = L"50% Gap between Sectors";
        // For w = 6000 the sector starts 1500 into its slot and spans 4500 - 1500 = 3000, half the
        // slot.
        offset = w >> 2;
        span = ((3 * w) >> 2) - offset;
    } else if (spacing == 2) {
        line = L"50% overlap between Sectors";
        // One and a half slots: with w = 6000 the span is 9000, reaching 3000 into the next
        // sector.
        span = (6 * w) >> 2;
    }
    NLX_LOG(NLX_LOG_INFO, L"%S", line);
    uint32_t p = offset;
    for (uint32_t i = 0; i < count; ++i, p += w) {
        const int32_t z = first + static_cast<int32_t>(i);
        NLX_LOG(NLX_LOG_INFO, L"=========== Text ZONE INDEX %d (%d)===========", z, i);
        Axis(kPan, kGoTo, kSlow, static_cast<int32_t>(p % 36000));
        if (Pause(4000))
            return Stopped();
        m_camera->SetZoneLeftLimit(z);
        if (Pause(5000))
            return Stopped();
        // Needs no wrap: even the last sector with overlap ends at 27000 or less.
        Axis(kPan, kGoTo, kSlow, static_cast<int32_t>(p + span));
        if (Pause(4000))
            return Stopped();
        m_camera->SetZoneRightLimit(z);
        if (Pause(5000))
            return Stopped();
        m_camera->SetZoneName(z, L"The Zone " + std::to_wstring(z));
        if (Pause(5000))
            return Stopped();
        m_camera->SetSectorEnabled(z, (i & 1) != 0);
        if (Pause(5000))
            return Stopped();
    }
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunIdLineTest() {
    // By case: the log line (the 0-based line as its argument) and the
    // device operation; cases past the table run nothing.
    enum class Operation { kText, kSecondText, kEnable, kBlink, kAtTop };
    struct IdLineCase {
        const wchar_t* log;
        Operation operation;
        // The argument for the enable, blink and top calls; the text rows leave it unused.
        int32_t value;
    };
    static constexpr IdLineCase kCases[] = {
        {L"Setting Line %d to %S", Operation::kText, 0},
        {L"Setting Line %d to %S", Operation::kSecondText, 0},
        {L"Enable Line %d.", Operation::kEnable, 1},
        {L"Disable Line %d.", Operation::kEnable, 0},
        {L"Blink Line %d.", Operation::kBlink, 1},
        {L"No Blink Line %d.", Operation::kBlink, 0},
        {L"All lines to top.", Operation::kAtTop, 1},
        {L"All lines to bottom.", Operation::kAtTop, 0},
    };
    const uint32_t t = m_test % 100;
    const int32_t line = static_cast<int32_t>(t % 5);
    const uint32_t idCase = t / 5;
    NLX_LOG(NLX_LOG_INFO, L"Group of ID Lines Test  Case %d Line %d", idCase, line + 1);
    NLX_Status status = NLX_STATUS_OK;
    // The eight rows cover endings 00 to 39. Higher ones send nothing, but still go through the
    // hold at the end.
    if (idCase >= std::size(kCases)) {
        NLX_LOG(NLX_LOG_INFO, L"No test to run");
    } else {
        const IdLineCase& row = kCases[idCase];
        // The label shows the line counted from 1, while the camera calls take it counted from 0.
        const std::wstring number = std::to_wstring(line + 1);
        switch (row.operation) {
            case Operation::kText:
            case Operation::kSecondText: {
                const std::wstring text =
                    row.operation == Operation::kText
                        ? L"Line Label " + number + L" cool."
                        : L"This is a seconds label for line " + number + L"!!!";
                // Text rows log here because their message needs the finished text as a second
                // argument, while the enable and blink rows pass only the line.
                NLX_HERE.Log(NLX_LOG_INFO, L"Setting Line %d to %S", line, text);
                status = m_camera->SetIdLineText(line, text);
                break;
            }
            case Operation::kEnable:
            case Operation::kBlink: {
                const NLX_FormatArg args[] = {NLX_FormatArg(line)};
                NLX_HERE.LogArgs(NLX_LOG_INFO, row.log, args);
                status = row.operation == Operation::kEnable
                             ? m_camera->SetIdLineEnable(line, row.value)
                             : m_camera->SetIdLineBlink(line, row.value);
                break;
            }
            case Operation::kAtTop:
                // Applies to all lines at once, so the line number from the test is not used.
                NLX_HERE.LogArgs(NLX_LOG_INFO, row.log, {});
                status = m_camera->SetIdLineDisplayAtTop(row.value);
                break;
        }
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Holds the result for 20 s in 4 s pieces, checking for a stop after each.
    for (int i = 0; i < 5; ++i) {
        if (Pause(4000))
            return Stopped();
    }
    return NLX_STATUS_OK;
}
