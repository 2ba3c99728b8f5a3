// The camera element of configuration documents, its product-line element
// and the boot strings written with it.

#include <gtest/gtest.h>

#include <fstream>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraModels.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "flash-image/FlashImage.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenTables.h"

namespace {

constexpr auto kKvx = static_cast<NLX_eMessageProtocol>(0);

// The model picks the class: 25, 28, 30, 31 and 33 get NLX_CameraQuillarborII, and any other
// number, even an unknown one such as 7, gets NLX_CameraQuillarbor. Models 28 and 30 thus share a
// class, although the tests below expect different product-line elements from them.
std::unique_ptr<NLX_Camera> MakeCamera(int32_t model) {
    std::unique_ptr<NLX_Camera> camera;
    if (model == 25 || model == 28 || model == 30 || model == 31 || model == 33)
        camera = std::make_unique<NLX_CameraQuillarborII>(kKvx);
    else
        camera = std::make_unique<NLX_CameraQuillarbor>(kKvx);
    camera->SetCameraModel(model, false);
    NLX_DeviceProperties& p = *camera->GetDeviceProperties();
    // The address text carries a port, which the kernel argument leaves out.
    p.EditAddress(false).SetIpv4(0xC0A80132);
    p.EditAddress(false).SetPort(5000);
    p.EditGateway(false).SetIpv4(0xC0A80101);
    p.EditNetmask(false).SetIpv4(0xFFFFFF00);
    return camera;
}

std::string Write(NLX_Camera& camera) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    // An ASSERT macro returns from a void function, so it cannot stand in this one, which returns
    // a string. After a failed write the caller still gets whatever text was produced.
    EXPECT_EQ(camera.WriteConfiguration(writer), NLX_STATUS_OK);
    writer.Close();
    return out;
}

// Reads the first token before handing over, because ReadConfiguration is given the token it
// starts on. The first status that is not OK is returned, so a test sees a failure to open or
// tokenize the text as well as a refusal by the camera.
NLX_Status Read(NLX_Camera& camera, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    NLX_TokenConfig token;
    if (status == NLX_STATUS_OK)
        status = token.ReadNext(reader);
    return status == NLX_STATUS_OK ? camera.ReadConfiguration(reader, token) : status;
}

class CameraConfigurationTest : public nlx_test::LogTest {};

TEST_F(CameraConfigurationTest, BootArgumentsByModel) {
    const std::wstring video =
        L" video=davincifb:vid0=OFF:vid1=OFF:osd0=720x480x8,4050K dm365_imp.oper_mode=0 "
        L"davinci_capture.device_type=1 vpfe_capture.cont_bufsize=0";
    const std::wstring model = L" kvxmodel=${kvxmodel} kvxhwopt=${kvxhwopt} kvxbm=${kvxbm}";
    // The texts are compared whole, so doubled and leading blanks count. DHCP turns the address
    // part into ip=off, and a silent console moves to "console= quiet loglevel=0" behind the
    // initrd argument. Only the rows for models 6, 9 and 10 carry the mem= and video parts; model
    // 9 has 128M where the other two have 76M, and model 10 uses ttyS1.
    struct Case {
        int32_t model;
        bool console;
        bool dhcp;
        std::wstring text;
    } cases[] = {
        {6, true, false,
         L"console=ttyS0,115200n8 ip=192.168.1.50:192.168.1.1:192.168.1.1:255.255.255.0 "
         L"root=/dev/ram0 rw initrd=0x84000000,10M  mem=76M" +
             video + model},
        {6, false, true,
         L" ip=off root=/dev/ram0 rw initrd=0x84000000,10M console= quiet loglevel=0  mem=76M" +
             video + model},
        {9, false, false,
         L" ip=192.168.1.50:192.168.1.1:192.168.1.1:255.255.255.0 root=/dev/ram0 rw "
         L"initrd=0x84000000,10M console= quiet loglevel=0  mem=128M" +
             video + model},
        {9, true, true,
         L"console=ttyS0,115200n8 ip=off root=/dev/ram0 rw initrd=0x84000000,10M  mem=128M" +
             video + model},
        {10, true, true,
         L"console=ttyS1,115200n8 ip=off root=/dev/ram0 rw initrd=0x84000000,10M  mem=76M" + video +
             model},
        {28, true, false,
         L"console=ttyS0,115200n8  ${cbootargs} root=/dev/ram0 rw initrd=${ramdisk_addr_r},256M " +
             model},
        {28, false, true,
         L" ip=off ${cbootargs} root=/dev/ram0 rw initrd=${ramdisk_addr_r},256M console= quiet "
         L"loglevel=0 " +
             model},
        {30, false, false,
         L"  ${cbootargs} root=/dev/ram0 rw initrd=${ramdisk_addr_r},256M console= quiet "
         L"loglevel=0 " +
             model},
        {30, true, true,
         L"console=ttyS0,115200n8 ip=off ${cbootargs} root=/dev/ram0 rw "
         L"initrd=${ramdisk_addr_r},256M " +
             model},
    };
    for (const Case& c : cases) {
        std::unique_ptr<NLX_Camera> camera = MakeCamera(c.model);
        std::wstring text;
        ASSERT_EQ(camera->BuildBootArguments(text, c.console, c.dhcp), NLX_STATUS_OK);
        EXPECT_EQ(text, c.text) << c.model << " console " << c.console << " dhcp " << c.dhcp;
    }
}

TEST_F(CameraConfigurationTest, UnknownModelBootsWithTheDefaultMemory) {
    std::unique_ptr<NLX_Camera> camera = MakeCamera(7);
    std::wstring text;
    ASSERT_EQ(camera->BuildBootArguments(text, false, true), NLX_STATUS_OK);
    // The blanks on both sides make the search match 76M as a complete argument.
    EXPECT_NE(text.find(L" mem=76M "), std::wstring::npos);
    EXPECT_TRUE(log.Contains(L"Unknown hardware model '7'; using mem size 76, VPFE buffer size 0"));
}

TEST_F(CameraConfigurationTest, BootLogoOffAddsNoLogo) {
    std::unique_ptr<NLX_Camera> camera = MakeCamera(9);
    NLX_DeviceProperties& p = *camera->GetDeviceProperties();
    ASSERT_EQ(p.ResetChild(NLX_DeviceProperties::kVideo), NLX_STATUS_OK);
    std::wstring text;
    camera->BuildBootArguments(text, true, true);
    EXPECT_EQ(text.find(L"logo.nologo"), std::wstring::npos);
    p.GetVideo()->SetBootLogo(0);
    camera->BuildBootArguments(text, true, true);
    // The argument has to come last, directly behind the kvxbm part, and it appears once the boot
    // logo is set to 0.
    EXPECT_TRUE(text.ends_with(L"kvxbm=${kvxbm} logo.nologo"));
}

// Writing has a side effect on the camera: it stores the boot command and arguments in the device
// properties, and the test looks for them there as well as in the text. A null command in a row
// means that the command is not checked for that model.
TEST_F(CameraConfigurationTest, WritingFillsTheBootStrings) {
    struct Case {
        int32_t model;
        const char* element;
        const wchar_t* command;
    } cases[] = {
        {6, "<quillarbor>",
         L"setenv readu 'kvxfile read uimage'; setenv readr 'kvxfile read ramdisk'; setenv bootmm "
         L"'bootm 0x80700000'; run readu readr bootmm"},
        {28, "<quillarborii>",
         L"setenv readu 'kvxfile read uimage'; setenv readr 'kvxfile read ramdisk'; setenv bootmm "
         L"'bootm 0xA6000000 - $fdt_addr'; run readu readr bootmm"},
        {30, "<trevo>", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<NLX_Camera> camera = MakeCamera(c.model);
        const std::string out = Write(*camera);
        EXPECT_TRUE(out.starts_with(c.element)) << out.substr(0, 40);
        EXPECT_NE(out.find("<camera>"), std::string::npos);
        const NLX_DeviceProperties& p = *camera->GetDeviceProperties();
        if (c.command) {
            EXPECT_EQ(p.GetBootCommand(), c.command);
        }
        std::wstring console;
        camera->BuildBootArguments(console, true, false);
        // The stored console arguments must equal what the builder returns for console on and DHCP
        // off, so both paths have to stay in step.
        EXPECT_EQ(p.GetBootArgsConsole(), console);
        EXPECT_NE(out.find("<ubootargsnoconsole>"), std::string::npos);
    }
}

TEST_F(CameraConfigurationTest, OptionBitOneLeavesTheBootStringsOut) {
    // The option is global to the process. Resetting it in a destructor also covers an early
    // return from the test; otherwise later tests would run without boot strings.
    struct OptionOn {
        OptionOn() { NLX_SetGlobalOption(NLX_GLOBAL_OPTION_NO_BOOT_STRINGS, true); }
        ~OptionOn() { NLX_SetGlobalOption(NLX_GLOBAL_OPTION_NO_BOOT_STRINGS, false); }
    } on;
    std::unique_ptr<NLX_Camera> camera = MakeCamera(6);
    // A marker value: it must survive the write unchanged, and since "uboot" may not occur in the
    // output, it must not be written either.
    camera->GetDeviceProperties()->EditBootCommand(false) = L"kept";
    const std::string out = Write(*camera);
    EXPECT_EQ(out.find("uboot"), std::string::npos);
    EXPECT_EQ(camera->GetDeviceProperties()->GetBootCommand(), L"kept");
    EXPECT_TRUE(camera->GetDeviceProperties()->GetBootArgsConsole().empty());
}

// Model 33 accepts what model 30 wrote, while 28 refuses it despite having the same C++ class, and
// so does 9. The unchanged name "Tunnel" shows that a refused document leaves that property as it
// was.
TEST_F(CameraConfigurationTest, ReadsBackIntoItsOwnProductLineOnly) {
    std::unique_ptr<NLX_Camera> source = MakeCamera(30);
    source->GetDeviceProperties()->SetDeviceName(L"Bridge 4");
    const std::string out = Write(*source);

    std::unique_ptr<NLX_Camera> same = MakeCamera(33);
    ASSERT_EQ(Read(*same, out), NLX_STATUS_OK);
    EXPECT_EQ(same->GetDeviceProperties()->GetDeviceName(), L"Bridge 4");

    log.ExpectErrors();
    for (int32_t model : {28, 9}) {
        std::unique_ptr<NLX_Camera> other = MakeCamera(model);
        other->GetDeviceProperties()->SetDeviceName(L"Tunnel");
        EXPECT_EQ(Read(*other, out), NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL) << model;
        EXPECT_EQ(other->GetDeviceProperties()->GetDeviceName(), L"Tunnel") << model;
    }
}

// The outer element fits model 6 in all three texts, so the refusal comes from what is nested: an
// unknown property, a camera inside a camera, and another product line's element. The status is
// therefore the one for a bad format and not the one for a wrong model.
TEST_F(CameraConfigurationTest, CameraElementTakesOnlyItsProperties) {
    log.ExpectErrors();
    for (const char* text : {"<quillarbor><camera><bogus>1</bogus></camera></quillarbor>",
                             "<quillarbor><camera><camera></camera></camera></quillarbor>",
                             "<quillarbor><trevo></trevo></quillarbor>"}) {
        std::unique_ptr<NLX_Camera> camera = MakeCamera(6);
        EXPECT_EQ(Read(*camera, text), NLX_STATUS_FILE_INVALID_FORMAT) << text;
    }
}

TEST_F(CameraConfigurationTest, ConfigurationImageHoldsWellFormedXml) {
    std::unique_ptr<NLX_Camera> camera = MakeCamera(28);
    // The name holds markup characters and a non-ASCII letter, so the XML is well formed only if
    // the writer escapes and encodes them.
    camera->GetDeviceProperties()->SetDeviceName(L"Ramp <east> & \u00E9");
    NLX_BufferRam image;
    ASSERT_EQ(camera->BuildConfigurationImage(image), NLX_STATUS_OK);
    NLX_FlashImageFile file;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(file.Read(image, encoding), NLX_STATUS_OK);
    NLX_BufferRam* payload = nullptr;
    ASSERT_EQ(file.GetFileBuffer(NLX_KMFTID_CONFIGURATION, payload), NLX_STATUS_OK);
    uint32_t end = 0;
    // The write position is used as the payload's length, both for the file and for the string
    // below.
    payload->GetWritePosition(end);
    nlx_test::TempFolder folder;
    const std::string path = folder / "config.xml";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before xmllint opens it; a named stream would have to be closed first.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload->GetData()), end);
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}), 0);
    const std::string xml(reinterpret_cast<const char*>(payload->GetData()), end);
    EXPECT_NE(xml.find("<quillarborii>"), std::string::npos);
    EXPECT_NE(xml.find("<ubootcommand>"), std::string::npos);
}

}  // namespace
