#pragma once
// Small helpers the camera shares with the panels and the protocols: range
// mapping and scaling, and the axis-command test.

#include <cstdint>

class NLX_DeviceProperties;
class NLX_DevicePropertiesAccessControl;
class NLX_User;
struct NLX_Timestamp;

// As NLX_MapRange (CameraParameters.h); 'remainder' gets the remainder of
// the rounding division (0 where no division is made).
int32_t NLX_MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax,
                     int32_t& remainder);
// |value| scaled from [0, range) onto [0, scale), rounded; scale at or
// beyond the range; the sign kept. Range and scale below 1 count as 1.
int32_t NLX_ScaleMagnitude(int32_t value, int32_t range, int32_t scale);
// (value - inMin) / (inMax - inMin) x (outMax - outMin) + outMin, truncated
// toward zero; outMin when the input range is within FLT_EPSILON of empty.
int32_t NLX_MapFloatToRange(float value, float inMin, float inMax, int32_t outMin, int32_t outMax);
// An integer onto a float range, linearly; outMin for an empty input range.
float NLX_MapIntToFloatRange(int32_t value, int32_t inMin, int32_t inMax, float outMin,
                             float outMax);
// a + (value - from) / (to - from) x (b - a); a for an empty span.
float NLX_InterpolateFloat(float value, float from, float to, float a, float b);
// Axis commands that move to a position: 1, 2, 3 and 5.
bool NLX_IsPositionCommand(int32_t command);

// The periodic PTZ initialisation of the behaviour group; both outputs are
// left as they are without the group.
void NLX_ReadPeriodicPtzInit(const NLX_DeviceProperties* properties, bool& enabled,
                             NLX_Timestamp& time);

// The device account of a configuration: the first user whose passwords are
// bound to a realm, else the last user; null without users.
const NLX_User* NLX_ChooseDeviceAccount(const NLX_DevicePropertiesAccessControl& access);
