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

// File names of the hand-over, in the folder NLX_FOLDER_MAIL_PRIVATE; each
// mail inserts a part of its own before the extension.
inline constexpr const wchar_t* NLX_EMAIL_MESSAGE_FILE = L"CameraActionEmail.txt";
inline constexpr const wchar_t* NLX_EMAIL_SETTINGS_FILE = L".msmtprc";
inline constexpr uint32_t NLX_EMAIL_DEFAULT_PORT = 25;

class NLX_CameraActionSendEmail : public NLX_CameraAction {
  public:
    // Reads up to and including its own end tag; a child that is missing
    // keeps its text.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_SEND_EMAIL; }
    // Finds the mail server (an "smtp" entry of the camera's servers group
    // with the server id), composes subject and message from the camera's
    // values and the trigger, and posts the mail to the mail thread
    // (NLX_MailOutbox): 0 once it is queued. The mail's end is logged by
    // Send. The port of the server URL is used, else 25.
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    // Only logs: a mail that is being handed over is not taken back.
    NLX_Status Cancel(NLX_CameraActionParameters& parameters) override;
    // Shows the stored subject template.
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;

    NLX_Status SetFields(const std::wstring& serverId, const std::wstring& from,
                         const std::wstring& to, const std::wstring& subject,
                         const std::wstring& message);
    void GetFields(NLX_EmailTexts& texts) const { texts = m_texts; }

    // Hands the composed texts to the mail client (the settings' program,
    // trust file and longest wait) and waits for it: a client settings file
    // and a message file of the mail's own (owner only) in the user's
    // private mail folder, the client started with an argument vector and
    // the message as its standard input. The envelope sender is the
    // address of the From text. 0 once the client exits with status 0; 105
    // for a text that cannot go into the settings or a header, a client
    // that fails or had to be stopped. Neither file outlives the call. The
    // password is never logged. Any thread; mails at the same time do not
    // meet.
    NLX_Status Send(const std::wstring& host, uint32_t port, const std::wstring& userName,
                    const std::wstring& password, const NLX_EmailTexts& texts);
    // Send on the mail thread, with copies of the texts: 0 once queued.
    static NLX_Status Post(const std::wstring& host, uint32_t port, const std::wstring& userName,
                           const std::wstring& password, const NLX_EmailTexts& texts);
    // 0 once every mail posted until now has been handed over, else 203.
    static NLX_Status WaitForMails(int milliseconds);

  private:
    NLX_EmailTexts m_texts;
};
