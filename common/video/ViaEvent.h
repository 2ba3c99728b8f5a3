#pragma once
// The analytics unit's event records as the overlay fields read them: an
// event with its detected objects, each with a class, attributes, a speed
// and the zones (entries) it occupies.

#include <cstdint>
#include <string>
#include <vector>

struct NLX_ViaEventAttribute {
    std::wstring name;
    std::wstring value;
};

struct NLX_ViaEventEntry {
    std::wstring name;
    uint64_t occupancy = 0;  // thousandths
};

class NLX_ViaEventObject {
  public:
    // "Pedestrian", "Bike", or for vehicles the kind that the first
    // attribute names ("Car", "Truck", "Van", "Bus", else "Vehicle"); empty
    // for another class.
    std::wstring GetClassName() const;
    int32_t GetSpeedHundredths() const;
    std::wstring GetFirstEntryName() const;
    // The first entry's occupancy rounded to hundredths; 0 without entries.
    uint32_t GetFirstEntryOccupancy() const;

    std::wstring identifier;
    std::wstring objectClass;  // "veh", "ped", "bike"
    std::vector<NLX_ViaEventAttribute> attributes;
    double speed = 0;
    std::vector<NLX_ViaEventAttribute> secondList;
    std::vector<NLX_ViaEventEntry> entries;
};

struct NLX_ViaEventData {
    std::wstring texts[3];
    int32_t numbers[3] = {0, 0, 0};
    std::vector<NLX_ViaEventObject> objects;
};
