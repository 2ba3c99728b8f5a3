// The controller's installs: the built-in set of a model from the program's
// firmware folder, or one file the user chose, checked against the device
// and the model's table; and the newest mainboard or analog file in a folder.

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "flash-image/FlashImage.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

constexpr int32_t kBoxInstallFailed = 193;
constexpr int32_t kBoxNeedsConfiguration = 414;
constexpr int32_t kBoxNoSuchType = 434;
constexpr int32_t kBoxNotAnImage = 435;
constexpr int32_t kBoxNeedsBootLoader = 440;
constexpr int32_t kBoxDeviceNewer = 449;
constexpr int32_t kBoxOtherModel = 522;
constexpr int32_t kBoxNeedsNormalMode = 523;

constexpr uint32_t kInformation = NLX_MB_OK | NLX_MB_ICONINFORMATION;
constexpr uint32_t kError = NLX_MB_OK | NLX_MB_ICONERROR;

constexpr int32_t kTypeBootLoader = 1;
constexpr int32_t kTypeKernel = 2;
constexpr int32_t kTypeApplication = 3;
constexpr int32_t kTypeConfiguration = 5;
constexpr int32_t kTypeMainboard = 7;

// Application and kernel software before this date needs a newer boot
// loader and configuration on the device first.
constexpr const wchar_t* kOldSoftwareDate = L"2011/09/27 00:00:00";

template <class Set>
bool IsOneOf(int32_t value, const Set& set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set) {
    return IsOneOf<std::initializer_list<int32_t>>(value, set);
}

// The models whose chosen files skip the boot loader and configuration dates.
bool SkipsDateRule(int32_t model) {
    return IsOneOf(model, {7, 13, 14, 15, 19, 21, 23, 24, 25, 28, 30, 31, 33});
}

bool IsNormalMode(int32_t mode) {
    return mode == 0 || mode == 3 || mode == 4 || mode == 5;
}

// One model's install rules.
struct InstallModel {
    std::initializer_list<int32_t> models;
    // The built-in images' names are these words with the suffix and
    // ".kvxsw"; null: the one analog file FindInstallFile finds.
    const wchar_t* suffix;
    bool mainboard;       // the built-in set may add the mainboard file
    bool builtInVariant;  // the built-in images' model check takes the variant
    bool chosenImage;     // a chosen file must be an image of the model
    bool chosenVariant;
    // Letters a chosen file needs the device in a normal mode for.
    const wchar_t* normalModeLetters;
    bool refusesMainboard;  // a chosen mainboard file is for another model
};

constexpr InstallModel kInstallModels[] = {
    {{6, 9, 12}, L"", true, false, true, false, L"J", false},
    {{10}, L"", false, false, true, false, L"", true},
    {{22}, L"", true, true, true, true, L"J", false},
    {{7, 13, 14, 15, 21, 23}, nullptr, false, false, false, false, L"", false},
    {{25}, L"Tc", false, false, true, true, L"", false},
    {{28}, L"Qz3", true, false, true, false, L"JA", false},
    {{30}, L"Tc2", false, false, true, true, L"", false},
    {{31}, L"Qz4", true, false, true, false, L"JA", false},
    {{33}, L"Tc3", false, false, true, true, L"", false},
};

const InstallModel* FindInstallModel(int32_t model) {
    for (const InstallModel& row : kInstallModels)
        if (IsOneOf(model, row.models))
            return &row;
    return nullptr;
}

struct BuiltInFile {
    int32_t type;
    const wchar_t* name;
    std::wstring path;
    bool imageCheck;
};

// The letter a file type's item has in an image; 0 for another type.
wchar_t TypeLetter(int32_t type) {
    switch (type) {
        case 1:
            return L'A';
        case 2:
            return L'B';
        case 3:
            return L'C';
        case 7:
            return L'J';
        case 9:
            return L'K';
        case 10:
            return L'R';
        default:
            return 0;
    }
}

int32_t FilterRequirement(bool variant) {
    return variant ? NLX_FLASH_FILTER_REQUIRED : NLX_FLASH_FILTER_OPTIONAL;
}

// ---- the mainboard and analog files

// The board part numbers and the firmware part code of the maker's boards.
constexpr const wchar_t* kBoardPartNumber = L"QB-7210";
constexpr const wchar_t* kAnalogBoardPartNumber = L"QB-4410";
constexpr const wchar_t* kFirmwarePartCode = L"FW318";

// A file name pattern: literal text, "%2s" (a two-character variant), "%u"
// (an unsigned number) and "%c" (one character).
struct FileMask {
    std::vector<int32_t> models;
    std::wstring mask;     // "*" matches any text
    std::wstring pattern;  // of the name, with the fields below
    int32_t fields;        // 4: variant, first, second, character; 2: variant, second
};

const std::vector<FileMask>& FileMasks() {
    static const std::vector<FileMask> masks = [] {
        const std::wstring board = kBoardPartNumber;
        const std::wstring analog = kAnalogBoardPartNumber;
        const std::wstring code = kFirmwarePartCode;
        const std::wstring mainboard = L"%2sMainboard-v05-%u-%u%c";
        const std::wstring boardName = board + L" - %2s-v05-%u-%u%c";
        const std::wstring analogName = analog + L" - %2s-" + code + L"-%u";
        return std::vector<FileMask>{
            {{6}, L"SDMainboard-v05-*.kvxsw", mainboard, 4},
            {{9, 28, 31}, L"HDMainboard-v05-*.kvxsw", mainboard, 4},
            {{12}, L"TIMainboard-v05-*.kvxsw", mainboard, 4},
            {{22}, L"SDMainboard-v05-6*.kvxsw", mainboard, 4},
            {{7}, board + L" - SD-v05-1-*.kvx", boardName, 4},
            {{13}, board + L" - HD-v05-2-*.kvx", boardName, 4},
            {{14}, board + L" - TI-v05-4-*.kvx", boardName, 4},
            {{21}, board + L" - SD-v05-6-*.kvx", boardName, 4},
            {{15}, analog + L" - SD-" + code + L"-*.kvx", analogName, 2},
            {{23}, analog + L" - FX-" + code + L"-*.kvx", analogName, 2},
        };
    }();
    return masks;
}

bool MatchesMask(std::wstring_view name, std::wstring_view mask) {
    if (mask.empty())
        return name.empty();
    if (mask.front() == L'*') {
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchesMask(name.substr(skip), mask.substr(1)))
                return true;
        return false;
    }
    return !name.empty() && name.front() == mask.front() &&
           MatchesMask(name.substr(1), mask.substr(1));
}

struct ParsedName {
    std::wstring variant;
    uint32_t first = 1;
    uint32_t second = 0;
    wchar_t character = 0;  // lower case; 0 for none
};

// Reads the name by the pattern as far as it matches; the fields read.
int32_t ParseName(std::wstring_view name, std::wstring_view pattern, ParsedName& out) {
    int32_t fields = 0;
    std::vector<uint32_t> numbers;
    size_t at = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] != L'%') {
            if (at >= name.size() || name[at] != pattern[p])
                break;
            ++at;
            continue;
        }
        const std::wstring_view field = pattern.substr(p + 1, pattern[p + 1] == L'2' ? 2 : 1);
        p += field.size();
        if (field == L"2s") {
            size_t end = at;
            while (end < name.size() && end - at < 2 && !std::iswspace(name[end])) ++end;
            if (end == at)
                break;
            out.variant = std::wstring(name.substr(at, end - at));
            at = end;
        } else if (field == L"u") {
            uint64_t value = 0;
            size_t end = at;
            while (end < name.size() && name[end] >= L'0' && name[end] <= L'9' &&
                   value <= UINT32_MAX) {
                value = value * 10 + static_cast<uint64_t>(name[end] - L'0');
                ++end;
            }
            if (end == at || value > UINT32_MAX)
                break;
            numbers.push_back(static_cast<uint32_t>(value));
            at = end;
        } else if (field == L"c") {
            if (at >= name.size())
                break;
            const wchar_t c = name[at++];
            const bool letterOrDigit = c < 128 && std::iswalnum(c);
            out.character = letterOrDigit ? static_cast<wchar_t>(std::towlower(c)) : 0;
        } else {
            break;
        }
        ++fields;
    }
    if (numbers.size() == 1)
        out.second = numbers[0];
    if (numbers.size() >= 2) {
        out.first = numbers[0];
        out.second = numbers[1];
    }
    return fields;
}

std::wstring CharacterText(wchar_t c) {
    return c != 0 ? std::wstring(1, c) : std::wstring();
}

// ---- files

// The file's flash image header, read from its start; the file is rewound.
NLX_Status ReadImageHeader(NLX_BufferDiskFile& file, NLX_FlashImageFile& image) {
    NLX_DataEncodingBinaryDefault encoding;
    const NLX_Status status = image.ReadHeader(file, encoding);
    file.SeekRead(NLX_SEEK_BEGIN, 0);
    return status;
}

}  // namespace

NLX_Status NLX_ModelController::FindInstallFile(int32_t cameraModel, const std::wstring& folder,
                                                std::wstring& path) {
    const auto& masks = FileMasks();
    auto row = std::find_if(masks.begin(), masks.end(),
                            [&](const FileMask& m) { return IsOneOf(cameraModel, m.models); });
    if (row == masks.end()) {
        NLX_LOG(NLX_LOG_ERROR, L"Install - Unhandled camera model %d", cameraModel);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_FilePath filter(folder);
    filter.AppendFileName(row->mask);
    NLX_LOG(NLX_LOG_DEV, L"Install - Searching for analog camera software using filter '%S'",
            static_cast<const std::wstring&>(filter));
    std::string bytes;
    NLX_WideToUtf8(folder, bytes);
    std::error_code error;
    std::optional<ParsedName> best;
    std::wstring bestName;
    for (const auto& entry : std::filesystem::directory_iterator(bytes, error)) {
        if (entry.is_directory(error))
            continue;
        std::wstring name;
        if (NLX_Utf8ToWide(entry.path().filename().string(), name, NLX_CONVERT_FAIL) !=
                NLX_STATUS_OK ||
            !MatchesMask(name, row->mask))
            continue;
        ParsedName parsed;
        if (ParseName(name, row->pattern, parsed) != row->fields) {
            NLX_LOG(NLX_LOG_DEV, L"Install - Skipping invalid file name '%S'", name);
            continue;
        }
        NLX_LOG(NLX_LOG_DEV, L"Install - Found valid file name '%S' - %S, %u, %u, %S", name,
                parsed.variant, parsed.first, parsed.second, CharacterText(parsed.character));
        if (!best || parsed.second > best->second ||
            (parsed.second == best->second && parsed.character > best->character)) {
            best = parsed;
            bestName = name;
        }
    }
    if (!best) {
        NLX_LOG(NLX_LOG_ERROR, L"Install - No software files for the camera were found");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_FilePath found(folder);
    found.AppendFileName(bestName);
    path = found;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ModelController::BuiltInFolder(std::wstring& folder) const {
    NLX_FilePath base(m_programFolder);
    if (m_programFolder.empty()) {
        const NLX_Status status = base.SetToFolder(NLX_FOLDER_PROGRAM);
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    NLX_FilePath path = base;
    path.AppendFolder(L"Firmware");
    NLX_FilePath fallback = base;
    fallback.AppendFolder(L"DefaultConfig");
    if (!path.Exists() && fallback.Exists())
        path = fallback;
    path.Normalize();
    folder = path;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ModelController::InstallBuiltIn(NLX_Camera& device,
                                               const NLX_SoftwareInstallRequest& request,
                                               NLX_SoftwareInstallParameters& parameters,
                                               bool& shown) {
    const NLX_Version program;
    if (program < device.GetVersion(NLX_MessageDevice::kBootLoader)) {
        ShowBox(kBoxDeviceNewer, kInformation);
        shown = true;
        return NLX_STATUS_OK;
    }
    std::wstring folder;
    NLX_Status status = BuiltInFolder(folder);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_LOG(NLX_LOG_DEV, L"Install - Loading files from base firmware folder '%S'", folder);

    const int32_t model = device.GetCameraModel();
    const InstallModel* rules = FindInstallModel(model);
    if (rules == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Install - Unhandled camera model %d", model);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::vector<BuiltInFile> files;
    if (rules->suffix != nullptr) {
        auto inFolder = [&](const wchar_t* word) {
            NLX_FilePath path(folder);
            path.AppendFileName(std::wstring(word) + rules->suffix + L".kvxsw");
            return static_cast<std::wstring>(path);
        };
        files.push_back({kTypeBootLoader, L"Boot loader", inFolder(L"BootLoader"), true});
        files.push_back({kTypeApplication, L"Application", inFolder(L"Application"), true});
        files.push_back({kTypeKernel, L"Kernel", inFolder(L"Kernel"), true});
    }
    if (rules->suffix == nullptr || (rules->mainboard && request.includeMainboardFirmware)) {
        std::wstring path;
        status = FindInstallFile(model, folder, path);
        if (status != NLX_STATUS_OK)
            return status;
        if (rules->suffix == nullptr)
            files.push_back({kTypeApplication, L"Application", path, false});
        else
            files.push_back({kTypeMainboard, L"Mainboard firmware", path, true});
    }

    for (const BuiltInFile& entry : files) {
        NLX_LOG(NLX_LOG_DEV, L"Install - %S path is '%S'", std::wstring(entry.name), entry.path);
        NLX_BufferDiskFile file;
        status = file.Open(entry.path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
        if (entry.imageCheck) {
            NLX_FlashImageFile image;
            status = ReadImageHeader(file, image);
            if (status != NLX_STATUS_OK) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"Install - File type %S from '%S' is not a valid KVX software file and "
                        L"cannot be installed.",
                        std::wstring(entry.name), entry.path);
                NLX_LOG(NLX_LOG_ERROR,
                        L"   Please install a newer version of KVX Quendrel and "
                        L"try again.");
                ShowBox(kBoxNotAnImage, kError);
                shown = true;
                return NLX_TRACED(status);
            }
            if (!image.MatchesHardwareFilter(model, FilterRequirement(rules->builtInVariant))) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"Install - File type %S from '%S' was not created for this camera model "
                        L"and cannot be installed.",
                        std::wstring(entry.name), entry.path);
                NLX_LOG(NLX_LOG_ERROR,
                        L"   Please install a newer version of KVX Quendrel and "
                        L"try again.");
                ShowBox(kBoxOtherModel, kError);
                shown = true;
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
        }
        status = parameters.AddFile(entry.type, file);
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    if (request.includeConfiguration) {
        auto configuration = std::unique_ptr<NLX_BufferRam>(new (std::nothrow) NLX_BufferRam);
        if (!configuration)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        status = device.BuildConfigurationImage(*configuration);
        if (status == NLX_STATUS_OK)
            status = parameters.AddFileBuffer(kTypeConfiguration, std::move(configuration));
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ModelController::InstallChosen(NLX_Camera& device,
                                              const NLX_SoftwareInstallRequest& request,
                                              NLX_SoftwareInstallParameters& parameters,
                                              bool& shown) {
    const int32_t model = device.GetCameraModel();
    const int32_t type = request.softwareType;
    if (!SkipsDateRule(model) && type != kTypeBootLoader) {
        NLX_Timestamp oldest;
        oldest.Parse(kOldSoftwareDate, std::wcslen(kOldSoftwareDate), NLX_FORMAT_DATE_TIME);
        const NLX_Version bootLoader = device.GetVersion(NLX_MessageDevice::kBootLoader);
        const NLX_Version configuration = device.GetVersion(NLX_MessageDevice::kConfiguration);
        int32_t refusal = 0;
        if (!bootLoader.IsDateValid() || bootLoader.IsDateBefore(oldest))
            refusal = kBoxNeedsBootLoader;
        else if (!configuration.IsDateValid() || configuration.IsDateBefore(oldest))
            refusal = kBoxNeedsConfiguration;
        else if (NLX_Version() < bootLoader)
            refusal = kBoxDeviceNewer;
        if (refusal != 0) {
            ShowBox(refusal, kInformation);
            shown = true;
            return NLX_STATUS_OK;
        }
    }
    const wchar_t letter = TypeLetter(type);
    if (letter == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"InstallDialog - Unhandled file type %d", type);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    m_model->SetInstallFilePath(&device, type, request.softwareFile);

    NLX_BufferDiskFile file;
    NLX_Status status =
        file.Open(request.softwareFile, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    const InstallModel* rules = FindInstallModel(model);
    if (rules != nullptr && rules->chosenImage) {
        NLX_FlashImageFile image;
        status = ReadImageHeader(file, image);
        int32_t refusal = 0;
        if (status != NLX_STATUS_OK)
            refusal = kBoxNotAnImage;
        else if (image.IndexOfFileType(static_cast<uint32_t>(letter)) < 0)
            refusal = kBoxNoSuchType;
        else if (!image.MatchesHardwareFilter(model, FilterRequirement(rules->chosenVariant)))
            refusal = kBoxOtherModel;
        else if (rules->refusesMainboard && letter == L'J')
            refusal = kBoxOtherModel;
        else if (std::wstring_view(rules->normalModeLetters).find(letter) !=
                     std::wstring_view::npos &&
                 !IsNormalMode(device.GetDeviceMode()))
            refusal = kBoxNeedsNormalMode;
        if (refusal != 0) {
            ShowBox(refusal, kError);
            shown = true;
            return status != NLX_STATUS_OK ? NLX_TRACED(status)
                                           : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    }
    status = parameters.AddFile(type, file);
    return NLX_TRACED(status);
}

NLX_Status NLX_ModelController::InstallSoftware(NLX_Camera* device,
                                                const NLX_SoftwareInstallRequest& request,
                                                NLX_ModelEventSink* originator,
                                                NLX_DeviceReservation& handle) {
    handle = 0;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = m_model->GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK) {
        NLX_ShowStatusErrorId(kBoxInstallFailed, status);
        return NLX_TRACED(status);
    }
    NLX_SoftwareInstallParameters parameters;
    bool shown = false;
    status = request.useBuiltInSoftware ? InstallBuiltIn(*device, request, parameters, shown)
                                        : InstallChosen(*device, request, parameters, shown);
    // A refusal the user was told about ends it here.
    if (status == NLX_STATUS_OK && shown)
        return NLX_STATUS_OK;
    if (status == NLX_STATUS_OK) {
        parameters.SetOption(request.force ? 1 : 0);
        status = StartInstall(device, parameters, originator, handle);
    }
    if (status == NLX_STATUS_OK && request.includeConfiguration)
        status = m_model->SaveBackupIfSupported(device);
    if (status != NLX_STATUS_OK && !shown)
        NLX_ShowStatusErrorId(kBoxInstallFailed, status);
    return NLX_TRACED(status);
}
