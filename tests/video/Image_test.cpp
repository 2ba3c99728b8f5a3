/*
 * Checks the reading of BMP files, pixel access, stretched copying and the XML form of images. The
 * BMP tests take two routes: files that ImageMagick's convert makes from small PPM pictures, and
 * headers built byte by byte in MakeBmp, usually with one field then spoiled. The results are
 * compared with known formats, pixels, statuses or logged messages. The convert program must be on
 * the search path, or the test that uses it fails.
 */
#include "video/Image.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenTables.h"

namespace {

NLX_Color Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return NLX_Color::FromChannels(r, g, b, a);
}

// Runs a program with an argument vector (no shell); true on exit code 0.
bool RunProgram(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        // execvp needs a list that ends in a null pointer. The pointers borrow the strings of
        // args, which stay alive until the program is replaced.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves without running the exit handlers or
        // flushing the buffers inherited from the test process, and 127 makes the parent see a
        // failure.
        _exit(127);
    }
    int status = 0;
    // A failed fork gives -1, and a program killed by a signal does not satisfy WIFEXITED; both
    // count as failure.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Lowest byte first, as BMP stores its numbers: 1000 becomes E8 03 00 00. The vector must already
// hold at + 4 bytes.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The same picture stored top-down: the height negated, the rows reversed.
std::vector<uint8_t> TopDown(std::vector<uint8_t> bmp, size_t pixelStart, size_t pitch, int rows) {
    int32_t height = 0;
    // Offset 22 holds the height: 2 becomes -2, stored as FE FF FF FF.
    std::memcpy(&height, &bmp[22], 4);
    PutLe32(bmp, 22, static_cast<uint32_t>(-height));
    // Rows are taken from a copy, because writing row 0 in place would destroy the source of the
    // last row.
    std::vector<uint8_t> copy(bmp.begin() + pixelStart, bmp.end());
    for (int r = 0; r < rows; ++r)
        std::memcpy(&bmp[pixelStart + r * pitch], &copy[(rows - 1 - r) * pitch], pitch);
    return bmp;
}

class BmpTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        // 3 x 2: red green blue / white black grey
        std::ofstream(folder / "a.ppm") << "P3\n3 2\n255\n255 0 0 0 255 0 0 0 255\n"
                                           "255 255 255 0 0 0 128 128 128\n";
        std::ofstream(folder / "m.ppm") << "P3\n3 2\n255\n0 0 0 255 255 255 0 0 0\n"
                                           "255 255 255 255 255 255 0 0 0\n";
        // Twenty colours are too many for a 4-bit palette, which forces the 8-bit format. Red
        // rises by 12 per pixel, so no two pixels are equal; the last one is 228, 27, 191.
        std::ofstream many(folder / "g.ppm");
        many << "P3\n5 4\n255\n";
        for (int i = 0; i < 20; ++i)
            many << i * 12 << ' ' << 255 - i * 12 << ' ' << i * 37 % 256 << '\n';
    }
    std::vector<uint8_t> Convert(const std::string& input, const std::vector<std::string>& options,
                                 const std::string& name) {
        // The options stand before the output name so that they apply to the picture being
        // written. The BMP3: prefix asks for the version 3 header, the 40-byte kind that MakeBmp
        // also builds.
        std::vector<std::string> args = {"convert", folder / input, "-compress", "None"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("BMP3:" + (folder / name));
        EXPECT_TRUE(RunProgram(args)) << name;
        return ReadFile(folder / name);
    }
    nlx_test::TempFolder folder;
};

TEST_F(BmpTest, ImageMagickFilesReadToTheirPixels) {
    const std::vector<NLX_Color> colours = {Rgb(255, 0, 0),     Rgb(0, 255, 0), Rgb(0, 0, 255),
                                            Rgb(255, 255, 255), Rgb(0, 0, 0),   Rgb(128, 128, 128)};
    struct Case {
        std::vector<std::string> options;
        NLX_PixelFormat format;
        int32_t pitch;
        uint32_t alpha;
    };
    // Rows are padded to four bytes: three pixels take 9 bytes at 24 bits and become 12, take 2
    // bytes at 4 bits and become 4, and fill 12 exactly at 32 bits. An alpha of 50% is 127.5,
    // expected as 128.
    const std::vector<Case> cases = {
        {{}, NLX_PF_BGR_888, 12, 255},
        {{"-type", "Palette"}, NLX_PF_PALETTIZED_RGB_4, 4, 255},
        {{"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel", "-define",
          "bmp3:alpha=true"},
         NLX_PF_ARGB_8888,
         12,
         128},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = Convert("a.ppm", c.options, "a.bmp");
        for (bool topDown : {false, true}) {
            std::vector<uint8_t> bytes = file;
            // The two rows are the last bytes of the file, so they start two pitches before its
            // end. The same pixels must come out whichever way the rows are stored.
            if (topDown)
                bytes = TopDown(bytes, bytes.size() - 2 * c.pitch, c.pitch, 2);
            NLX_Bitmap bitmap;
            ASSERT_EQ(bitmap.ReadBmp(bytes.data(), bytes.size()), 0) << c.format;
            EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
            EXPECT_EQ(bitmap.GetPitch(0), c.pitch);
            for (int i = 0; i < 6; ++i) {
                NLX_Color expected = colours[i];
                expected.SetAlpha(c.alpha);
                EXPECT_EQ(bitmap.GetPixel(i % 3, i / 3), expected)
                    << "format " << c.format << " pixel " << i << (topDown ? " top-down" : "");
            }
        }
    }

    const std::vector<uint8_t> mono = Convert("m.ppm", {"-type", "Bilevel"}, "m.bmp");
    // The same object is read into again below in another format, so a second read must fully
    // replace the first picture.
    NLX_Bitmap bitmap;
    ASSERT_EQ(bitmap.ReadBmp(mono.data(), mono.size()), 0);
    EXPECT_EQ(bitmap.GetPixelFormat(), NLX_PF_MONOCHROME_1);
    const int white[6] = {0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.GetPixel(i % 3, i / 3), white[i] ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) << i;

    const std::vector<uint8_t> many = Convert("g.ppm", {"-type", "Palette"}, "g.bmp");
    ASSERT_EQ(bitmap.ReadBmp(many.data(), many.size()), 0);
    EXPECT_EQ(bitmap.GetPixelFormat(), NLX_PF_PALETTIZED_RGB_8);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bitmap.GetPixel(i % 5, i / 5), Rgb(i * 12, 255 - i * 12, i * 37 % 256)) << i;

    // and from the file itself
    NLX_Bitmap fromFile;
    std::wstring path;
    for (char ch : folder / "g.bmp") path += static_cast<wchar_t>(ch);
    ASSERT_EQ(fromFile.ReadBmp(path), 0);
    EXPECT_EQ(fromFile.GetPixel(4, 3), bitmap.GetPixel(4, 3));
}

// A minimal file: headers, a palette of the given entries and the pixels.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t colorsUsed,
                             size_t paletteBytes, size_t pixelBytes) {
    // 54 is the 14-byte file header plus the 40-byte information header. Fields not set here stay
    // 0, which means no compression and no stated image size. colorsUsed is not checked against
    // paletteBytes, so a test can make the two disagree.
    std::vector<uint8_t> b(54 + paletteBytes + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b, 2, static_cast<uint32_t>(b.size()));
    PutLe32(b, 10, static_cast<uint32_t>(54 + paletteBytes));
    PutLe32(b, 14, 40);
    PutLe32(b, 18, static_cast<uint32_t>(width));
    PutLe32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    PutLe32(b, 46, colorsUsed);
    return b;
}

TEST_F(BmpTest, DamagedFilesGiveTheirErrors) {
    log.ExpectErrors();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        NLX_Status status;
        const wchar_t* text;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"short", std::vector<uint8_t>(53, 0), 602, L"Bitmap file does not contain headers"});
    // A 3 x 2 picture at 24 bits has two rows of 12 bytes, so the whole file is 78 bytes. A fresh
    // one is made before each change, so that a case carries a single wrong field.
    auto bad = MakeBmp(3, 2, 24, 0, 0, 24);
    bad[0] = 'X';
    cases.push_back({"type", bad, 602, L"Bitmap file header does not specify correct file type"});
    bad = MakeBmp(3, 2, 24, 0, 0, 24);
    PutLe32(bad, 2, static_cast<uint32_t>(bad.size() + 1));
    cases.push_back({"size", bad, 602, L"Bitmap file header does not specify correct file size"});
    bad = MakeBmp(3, 2, 24, 0, 0, 24);
    PutLe32(bad, 10, 1000);
    cases.push_back(
        {"offset", bad, 602, L"Bitmap file header does not specify correct file bitmap offset"});
    bad = MakeBmp(3, 2, 24, 0, 0, 24);
    PutLe32(bad, 14, 124);
    cases.push_back(
        {"info", bad, 602, L"Bitmap header does not specify correct bitmap information size"});
    bad = MakeBmp(3, 2, 24, 0, 0, 24);
    PutLe32(bad, 30, 1);
    cases.push_back({"rle", bad, 602, L"Bitmap header specifies unsupported compression: 1"});
    // 40000 is refused for its size alone, while the width of 32766 further down passes that check
    // and fails on its absent bytes.
    cases.push_back({"huge", MakeBmp(40000, 2, 24, 0, 0, 0), 602,
                     L"Bitmap header specifies very large image (40000 x 2)"});
    cases.push_back({"negative width", MakeBmp(-3, 2, 24, 0, 0, 0), 602, L"very large image"});
    cases.push_back({"16 bits", MakeBmp(3, 2, 16, 0, 0, 12), 602,
                     L"Bitmap header specifies unsupported bits per pixel: 16"});
    // All 17 entries are present, 68 bytes, but 4 bits can address only 16. With no text given,
    // only the status and the empty bitmap are checked.
    cases.push_back({"colours", MakeBmp(3, 2, 4, 17, 68, 8), 602, nullptr});
    // a colour count whose byte count wraps round in 32 bits
    cases.push_back({"wrapping colours", MakeBmp(3, 2, 24, 0x40000001, 4, 24), 100,
                     L"Bitmap buffer not allocated properly"});
    bad = MakeBmp(3, 2, 24, 0, 0, 24);
    PutLe32(bad, 34, 25);
    cases.push_back(
        {"image size", bad, 602, L"Bitmap header specifies invalid image size: 25 (24 expected)"});
    cases.push_back({"short pixels", MakeBmp(3, 2, 24, 0, 0, 20), 100,
                     L"Bitmap buffer not allocated properly: 20 (24 expected)"});
    // header sizes of 4 GB in a file of 54 bytes: refused before any image is made
    cases.push_back({"sizes past the file", MakeBmp(32766, 32766, 32, 0, 0, 0), 100,
                     L"Bitmap buffer not allocated properly: 0 (4294443024 expected)"});
    for (const Case& c : cases) {
        // Without this a message from an earlier case could satisfy Contains.
        log.Clear();
        NLX_Bitmap bitmap;
        EXPECT_EQ(bitmap.ReadBmp(c.bytes.data(), c.bytes.size()), c.status) << c.what;
        if (c.text) {
            EXPECT_TRUE(log.Contains(c.text)) << c.what;
        }
        // A failed read must leave no picture behind, whichever check refused it.
        EXPECT_EQ(bitmap.GetPlane(0), nullptr) << c.what;
    }
}

TEST_F(BmpTest, PaletteAlphaAndTheMakersMark) {
    // 256 colours, 16 used, alpha bytes 0 in the file
    auto bytes = MakeBmp(1, 1, 8, 16, 64, 4);
    // An entry is stored as blue, green, red and a fourth byte, so + 2 sets red; entry 3 gets 3 *
    // 16 = 48.
    for (int i = 0; i < 16; ++i) bytes[54 + i * 4 + 2] = static_cast<uint8_t>(i * 16);
    NLX_Bitmap bitmap;
    ASSERT_EQ(bitmap.ReadBmp(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(bitmap.GetPaletteEntry(3), Rgb(48, 0, 0));
    // Entries past the 16 in the file come out as opaque black.
    EXPECT_EQ(bitmap.GetPaletteEntry(200), Rgb(0, 0, 0));
    // Copies the three letters and their closing zero into bytes 6 to 9, the reserved part of the
    // file header. The stored alpha of 0 is then kept, where the read above gave 255.
    std::memcpy(&bytes[6], "KVX", 4);
    ASSERT_EQ(bitmap.ReadBmp(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(bitmap.GetPaletteEntry(3), Rgb(48, 0, 0, 0)) << "the mark keeps the stored alpha";
}

class ImageTest : public nlx_test::LogTest {};

TEST_F(ImageTest, PixelsInEveryFormat) {
    const NLX_Color colour = Rgb(10, 200, 30);
    for (NLX_PixelFormat f :
         {NLX_PF_INTENSITY_8, NLX_PF_BGR_888, NLX_PF_ABGR_8888, NLX_PF_ARGB_8888,
          NLX_PF_YUV_420_SEMI, NLX_PF_NV12, NLX_PF_YUV_420_PLANAR}) {
        NLX_Image image;
        ASSERT_EQ(image.Create(10, 10, f, 0, nullptr, nullptr), 0);
        image.SetPixel(3, 4, colour);
        const NLX_Color c = image.GetPixel(3, 4);
        if (f == NLX_PF_INTENSITY_8) {
            // The plain mean, (10 + 200 + 30) / 3 = 80, not a weighted brightness.
            EXPECT_EQ(c, Rgb(80, 80, 80));
        } else {
            // YUV keeps the colour within rounding
            EXPECT_NEAR(c.GetRed(), 10.0, f >= NLX_PF_YUV_420_SEMI ? 3 : 0) << f;
            // The tolerance is chosen by enum order, so it relies on the YUV formats in the list
            // having values from NLX_PF_YUV_420_SEMI upwards and the RGB ones lying below.
            EXPECT_NEAR(c.GetGreen(), 200.0, f >= NLX_PF_YUV_420_SEMI ? 3 : 0) << f;
            EXPECT_NEAR(c.GetBlue(), 30.0, f >= NLX_PF_YUV_420_SEMI ? 3 : 0) << f;
        }
        EXPECT_EQ(image.GetPixel(-5, 4), image.GetPixel(0, 4)) << "clamped";
    }
    const NLX_Yuv white = NLX_RgbToYuv(Rgb(255, 255, 255));
    const NLX_Yuv black = NLX_RgbToYuv(Rgb(0, 0, 0));
    // Full range: brightness runs from 0 to 255, and 128 is the neutral value of u and v.
    EXPECT_EQ((std::vector<int>{white.y, white.u, white.v}), (std::vector<int>{255, 128, 128}));
    EXPECT_EQ((std::vector<int>{black.y, black.u, black.v}), (std::vector<int>{0, 128, 128}));

    NLX_Image palette;
    ASSERT_EQ(palette.Create(8, 2, NLX_PF_PALETTIZED_RGB_2, 0, nullptr, nullptr), 0);
    for (int i = 0; i < 4; ++i) palette.SetPaletteEntry(i, Rgb(i * 50, 0, 0));
    palette.SetPixel(5, 1, Rgb(150, 0, 0));
    // Four pixels share a byte, the first in the lowest bits. Pixel 5 is therefore in byte 1 of
    // the row, shifted by 2, and red 150 is palette entry 3.
    EXPECT_EQ(palette.GetPlane(0)[palette.GetPitch(0) + 1], 3 << 2);
    palette.SetPixel(5, 1, Rgb(1, 2, 3));
    EXPECT_EQ(palette.GetPixel(5, 1), Rgb(150, 0, 0))
        << "a colour outside the palette writes nothing";
}

TEST_F(ImageTest, StretchBlitCopiesOrSmooths) {
    NLX_Image source, target;
    ASSERT_EQ(source.Create(3, 3, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    source.Fill(Rgb(0, 0, 0));
    source.SetPixel(1, 1, Rgb(180, 180, 180));
    ASSERT_EQ(target.Create(4, 3, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    target.StretchBlit(0, 0, 3, 3, source, 0, 0, 3, 3, 255);
    EXPECT_EQ(target.GetPixel(1, 1), Rgb(180, 180, 180));
    // Only the target x differs from the call above, yet the result is now smoothed: 180 * 60 /
    // 100 = 108, with the other 40 parts falling on black neighbours.
    target.StretchBlit(1, 0, 3, 3, source, 0, 0, 3, 3, 255);
    // centre weight 60 of 100: 108
    EXPECT_EQ(target.GetPixel(2, 1).GetRed(), 108u);
}

TEST_F(ImageTest, XmlRoundTripAndDamagedXml) {
    NLX_Bitmap bitmap;
    ASSERT_EQ(bitmap.Create(5, 3, NLX_PF_PALETTIZED_RGB_4, 0, nullptr, nullptr), 0);
    for (int i = 0; i < 16; ++i) bitmap.SetPaletteEntry(i, Rgb(i, 2 * i, 3 * i));
    // The 15 pixels use 15 different palette entries, so a shifted or swapped index shows up in
    // the copy.
    for (int i = 0; i < 15; ++i) bitmap.SetPixel(i % 5, i / 5, Rgb(i, 2 * i, 3 * i));
    std::string xml;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&xml, NLX_XML_FORM_BARE, L""), 0);
    ASSERT_EQ(bitmap.WriteXml(writer), 0);
    ASSERT_EQ(writer.Close(), 0);
    EXPECT_NE(xml.find("<pixelformat>Palettized_RGB_4</pixelformat>"), std::string::npos);

    // EXPECT is used because gtest's ASSERT macros return without a value, which a lambda
    // returning a status does not allow.
    auto read = [](const std::string& text, NLX_Bitmap& out) {
        NLX_XmlReader reader;
        EXPECT_EQ(reader.Open(text, NLX_XML_FORM_STANDARD), 0);
        NLX_TokenImageBitmap token;
        EXPECT_EQ(token.ReadNext(reader), 0);
        return out.ReadXml(reader, token);
    };
    NLX_Bitmap copy;
    ASSERT_EQ(read(xml, copy), 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(copy.GetPixel(i % 5, i / 5), bitmap.GetPixel(i % 5, i / 5));

    log.ExpectErrors();
    const std::string head =
        "<bitmap><image><width>5</width><height>1</height>"
        "<pixelformat>Palettized_RGB_4</pixelformat>";
    // Sixteen entries of eight hex digits make 128. The 2048 digits used below would be 256
    // entries, more than 4 bits can address.
    const std::string palette16 = "<palette>" + std::string(128, '0') + "</palette>";
    // Five pixels at 4 bits are 20 bits, padded to 4 bytes, so one row is eight hex digits. The
    // height is 1, so a second scan is one too many. A scan that comes with no size or format
    // before it is refused as well.
    const std::vector<std::pair<std::string, NLX_Status>> cases = {
        {head + palette16 + "<scan>00000000</scan></image></bitmap>", 0},
        {head + "<palette>" + std::string(2048, '0') +
             "</palette><scan>00000000</scan></image></bitmap>",
         602},
        {head + palette16 + "<scan>0000</scan></image></bitmap>", 602},  // shorter than a row
        {head + palette16 + "<scan>00000000</scan><scan>00000000</scan></image></bitmap>", 602},
        {head + "<scan>00000000</scan></image></bitmap>", 602},  // palette missing
        {head + palette16 + "<colorkey>0</colorkey></image></bitmap>", 602},
        {"<bitmap><image><scan>00</scan></image></bitmap>", 602},
    };
    for (const auto& [text, status] : cases) {
        NLX_Bitmap damaged;
        // Prints what follows the common head. The last case is shorter than head, and substr
        // throws when it starts past the end, so that text is printed from its beginning.
        EXPECT_EQ(read(text, damaged), status)
            << text.substr(head.size() < text.size() ? head.size() : 0, 60);
    }
}

}  // namespace
