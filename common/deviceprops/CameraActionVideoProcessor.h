#pragma once
// The set-video-processor action: for a while it changes selected fields of
// the device's video processing (a profile's references, a source, an
// encoder stream, a stream's transmission, the display and a metadata
// stream). Execute hands every enabled part to the camera's owner; Cancel
// hands over the configuration's own values of the same fields.

#include <string>

#include "deviceprops/CameraAction.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/VideoProcessorChangeSet.h"

NLX_VideoProcessorChangeSetParams NLX_GetDefaultVideoProcessorParams();

class NLX_CameraActionSetVideoProcessorParams
    : public NLX_CameraActionSettingT<NLX_VideoProcessorChangeSetParams,
                                      NLX_GetDefaultVideoProcessorParams> {
  public:
    // Reads up to and including its own end tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR; }
    // 0 whatever happens to the parts (102 without a camera).
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    NLX_Status Cancel(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* camera) const override;

    // One part each, as Describe shows it; user name and password are never
    // shown.
    virtual void DescribeProfile(std::wstring& text, const NLX_CameraActionTarget* camera) const;
    virtual void DescribeSource(std::wstring& text, const NLX_CameraActionTarget* camera) const;
    virtual void DescribeEncoder(std::wstring& text, const NLX_CameraActionTarget* camera) const;
    virtual void DescribeStream(std::wstring& text, const NLX_CameraActionTarget* camera) const;
    virtual void DescribeDisplay(std::wstring& text, const NLX_CameraActionTarget* camera) const;
    virtual void DescribeMetadata(std::wstring& text, const NLX_CameraActionTarget* camera) const;

    NLX_VideoProcessorChangeSetParams GetParams() const { return m_setting; }
    void SetParams(const NLX_VideoProcessorChangeSetParams& params) { m_setting = params; }

    // The source part's password is kept protected under a label of this
    // action and the device GUID of the context; every copy of the clear
    // password is overwritten.
    NLX_Status EncodeRtspPassword(const std::wstring& clear, NLX_CredentialsContext& context);
    // The output is cleared first and stays empty on a failure.
    NLX_Status DecodeRtspPassword(std::wstring& clear, NLX_CredentialsContext& context) const;

    // Hands every enabled part to the camera, in the order profile, source,
    // encoder, stream, display, metadata; a source password is decoded in a
    // copy and handed over empty when it cannot be.
    static void ApplyChangeSet(const NLX_VideoProcessorChangeSetParams& changes,
                               NLX_CameraActionTarget& camera);
    // The configured values of exactly the fields this action changes.
    void Revert(NLX_CameraActionTarget& camera) const;
};
