#pragma once
// The video objects of a camera's configuration by id, as device scripts
// name them; null without a configuration, a video group or such an object.

#include <string>

class NLX_Camera;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoProfile;
class NLX_DevicePropertiesVideoSource;
class NLX_DevicePropertiesVideoStreaming;

NLX_DevicePropertiesVideoOutput* NLX_FindCameraVideoOutput(const std::wstring& id,
                                                           NLX_Camera* camera);
NLX_DevicePropertiesVideoStreaming* NLX_FindCameraVideoStream(const std::wstring& id,
                                                              NLX_Camera* camera);
NLX_DevicePropertiesVideoProfile* NLX_FindCameraVideoProfile(const std::wstring& id,
                                                             NLX_Camera* camera);
NLX_DevicePropertiesVideoSource* NLX_FindCameraVideoSource(const std::wstring& id,
                                                           NLX_Camera* camera);
