#include "video/ViaEvent.h"

std::wstring NLX_ViaEventObject::GetClassName() const {
    if (objectClass == L"ped")
        return L"Pedestrian";
    if (objectClass == L"bike")
        return L"Bike";
    if (objectClass != L"veh")
        return L"";
    if (attributes.empty())
        return L"Vehicle";
    const std::wstring& kind = attributes.front().value;
    if (kind == L"car")
        return L"Car";
    if (kind == L"truck")
        return L"Truck";
    if (kind == L"van")
        return L"Van";
    if (kind == L"bus")
        return L"Bus";
    return L"Vehicle";
}

int32_t NLX_ViaEventObject::GetSpeedHundredths() const {
    const double hundredths = speed * 100;
    if (!(hundredths > -2147483648.0 && hundredths < 2147483648.0))
        return 0;
    return static_cast<int32_t>(hundredths);
}

std::wstring NLX_ViaEventObject::GetFirstEntryName() const {
    return entries.empty() ? std::wstring() : entries.front().name;
}

uint32_t NLX_ViaEventObject::GetFirstEntryOccupancy() const {
    if (entries.empty())
        return 0;
    return static_cast<uint32_t>((entries.front().occupancy + 5) / 10);
}
