#pragma once
// The fixed choices of the exposure settings that every model offers: the
// shutter speeds (the denominator of 1/x, 0 automatic) and the day/night
// modes.

#include "quendrel/uiframework/ModelViewComboBox.h"

inline constexpr NLX_ValueText NLX_ShutterSpeedChoices[] = {
    {0, L"Auto"},      {2, L"1/2"},       {4, L"1/4"},         {8, L"1/8"},
    {15, L"1/15"},     {30, L"1/30"},     {60, L"1/60"},       {120, L"1/120"},
    {180, L"1/180"},   {250, L"1/250"},   {500, L"1/500"},     {1000, L"1/1000"},
    {2000, L"1/2000"}, {4000, L"1/4000"}, {10000, L"1/10000"}, {30000, L"1/30000"},
};
inline constexpr NLX_ValueText NLX_DayNightChoices[] = {{0, L"Auto"}, {1, L"Day"}, {2, L"Night"}};
