#pragma once
// The send-e-mail action: a short plain-text mail through an SMTP server of
// the device's servers group. Subject and message are templates with the
// keywords of the video overlay text; the mail is handed to the msmtp mail
// client.

#include <string>

#include "deviceprops/CameraAction.h"

// The action's five texts in their stored order.
struct NLX_EmailTexts {
    std::wstring serverId;
    std::wstring from;
    std::wstring to;
    std::wstring subject;
    std::wstring message;
    bool operator==(const NLX_EmailTexts&) const = default;
};

class NLX_CameraActionSendEmail : public NLX_CameraAction {
  public:
    // Reads up to and including its own end tag; a child that is missing
    // keeps its text.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_SEND_EMAIL; }
    // Not built yet: 400.
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    // Only logs: a mail that is being handed over is not taken back.
    NLX_Status Cancel(NLX_CameraActionParameters& parameters) override;
    // Shows the stored subject template.
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;

    NLX_Status SetFields(const std::wstring& serverId, const std::wstring& from,
                         const std::wstring& to, const std::wstring& subject,
                         const std::wstring& message);
    void GetFields(NLX_EmailTexts& texts) const { texts = m_texts; }

  private:
    NLX_EmailTexts m_texts;
};
