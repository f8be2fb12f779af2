#include "params/CParamFile.h"

#include "app/CModulePath.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "params/CProfileText.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <new>

namespace {

// Byte limits, each including the terminator (IsValidPath's convention).
constexpr std::size_t kNameLimit = 32;          // section and key: 31 bytes
constexpr std::size_t kDefaultTextLimit = 4096; // default text: 4095 bytes
constexpr std::size_t kOperationLimit = 80;     // operation name in an error text: 79 bytes

constexpr std::size_t kMaxParameters = 256;
// Element keys carry three digits (key000 to key999). A longer list would go on with four-digit
// keys that the uninstaller does not expect, so it is refused instead.
constexpr std::size_t kMaxListElements = 1000;
// A written text holds at most 4095 bytes between its quotes, the bound of a default text; a
// longer one is refused rather than cut short.
constexpr std::size_t kMaxTextBytes = 4095;

constexpr int kNotFindParameter = 1;
constexpr int kIllegalValue = 3;
constexpr int kParameterSaveError = 4;
constexpr int kOverSectionLength = 6;
constexpr int kOverKeyLength = 7;
constexpr int kOverDefaultValueLength = 8;
constexpr int kOverMaxParameterCount = 9;
constexpr int kAlreadyAddedParameter = 10;
constexpr int kNotAgreeLimiter = 11;
constexpr int kNotAgreeLimiterAndDefault = 12;
constexpr int kIllegalParameterType = 13;
constexpr int kNeedOfMemory = 14;
constexpr int kIllegalArrayData = 15;

bool FitsInValue(const std::string& text) {
    return text.size() <= kMaxTextBytes;
}
bool FitsInValue(std::int32_t) {
    return true;
}

// The file as the profile functions name it: a bare file name means a file in the Windows
// folder, any other path is used as it is.
bool ProfilePath(const std::string& path, std::string& file) {
    if (MbsFindChar(path, '\\') != std::string::npos ||
        MbsFindChar(path, '/') != std::string::npos) {
        file = path;
        return true;
    }
    std::string folder;
    if (!WindowsFolderPath(folder))
        return false;
    AddBackslash(folder);
    file = folder + path;
    return true;
}

// The file's bytes; "" for a file that is not there yet. Its size is not limited: the file may
// be one that the user keeps.
bool ReadProfile(const std::string& path, std::string& bytes) {
    if (ReadWholeFile(path, MAXDWORD, bytes))
        return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

CParamFile::CParamFile(const char* path) {
    try {
        filePath_ = IsValidPath(path, kPathLimit) ? std::string(path) : MakeDefaultFileName();
    } catch (const std::bad_alloc&) {
        SetErrorMessage(kNeedOfMemory, "CParamFile", accumulate_);
    }
}

CParamFile::~CParamFile() = default;

std::string CParamFile::MakeDefaultFileName() {
    CModulePath module;
    return MakeDefaultFileName(module);
}

std::string CParamFile::MakeDefaultFileName(const CModulePath& module) {
    std::string folder;
    std::string fileName;
    if (module.GetFolder() != nullptr && module.GetFileName() != nullptr &&
        *module.GetFileName() != '\0') {
        folder = module.GetFolder();
        fileName = module.GetFileName();
    } else {
        // The command line can name no program at all (a parent may pass anything); the
        // loader's own record of the executable does not depend on it.
        std::string full;
        if (!ModuleFilePath(nullptr, full))
            return std::string();
        std::size_t lastBackslash = MbsFindLastChar(full, '\\');
        if (lastBackslash == std::string::npos)
            return std::string();
        folder = full.substr(0, lastBackslash);
        fileName = full.substr(lastBackslash + 1);
    }

    std::size_t dot = MbsFindChar(fileName, '.');
    if (dot != std::string::npos)
        fileName.erase(dot);
    fileName += ".ini";

    // A current directory at a drive root is reported with its backslash (C:\).
    std::string path = folder;
    if (path.empty())
        path = "\\";
    else
        AddBackslash(path);
    return path + fileName;
}

const ParamEntry* CParamFile::GetParameter(std::size_t index) const {
    return index < parameters_.size() ? &parameters_[index] : nullptr;
}

bool CParamFile::AddParameter(const char* section, const char* key, int type,
                              const char* defaultText, std::int32_t defaultInt,
                              std::int32_t lowerLimit, std::int32_t upperLimit) {
    static const char kOperation[] = "AddParameter";
    auto refuse = [&](int code) {
        SetErrorMessage(code, kOperation, accumulate_);
        return false;
    };

    if (!IsValidPath(section, kNameLimit))
        return refuse(kOverSectionLength);
    if (!IsValidPath(key, kNameLimit))
        return refuse(kOverKeyLength);
    if (type < ParamString || type > ParamIntArray)
        return refuse(kIllegalParameterType);
    if (!IsValidPath(defaultText, kDefaultTextLimit))
        return refuse(kOverDefaultValueLength);
    if (parameters_.size() >= kMaxParameters)
        return refuse(kOverMaxParameterCount);
    if (FindParameter(section, key) >= 0)
        return refuse(kAlreadyAddedParameter);
    if (upperLimit < lowerLimit)
        return refuse(kNotAgreeLimiter);

    // Compared as 64-bit so that a text length is never mixed with a negative limit.
    const std::int64_t defaultLength = static_cast<std::int64_t>(std::strlen(defaultText));
    switch (type) {
    case ParamString:
        if (lowerLimit < 0)
            return refuse(kNotAgreeLimiter);
        if (defaultLength < lowerLimit || defaultLength > upperLimit)
            return refuse(kNotAgreeLimiterAndDefault);
        break;
    case ParamInt:
        if (defaultInt < lowerLimit || defaultInt > upperLimit)
            return refuse(kNotAgreeLimiterAndDefault);
        break;
    case ParamStringArray:
        if (lowerLimit < 0)
            return refuse(kNotAgreeLimiter);
        break;
    default:
        break;
    }

    try {
        ParamEntry entry;
        entry.section = section;
        entry.key = key;
        entry.type = static_cast<ParamType>(type);
        entry.defaultText = defaultText;
        entry.defaultInt = defaultInt;
        entry.lowerLimit = lowerLimit;
        entry.upperLimit = upperLimit;
        // A single value lives in the first element of its list, which starts as the default.
        if (type == ParamString || type == ParamInt) {
            entry.stringValues.push_back(entry.defaultText);
            entry.intValues.push_back(defaultInt);
        }
        parameters_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return refuse(kNeedOfMemory);
    }
    return true;
}

bool CParamFile::AddArrayParameter(const char* section, const char* key, bool isString,
                                   std::int32_t lowerLimit, std::int32_t upperLimit) {
    return AddParameter(section, key, isString ? ParamStringArray : ParamIntArray, "", 0,
                        lowerLimit, upperLimit);
}

bool CParamFile::SetStrParamValue(const char* section, const char* key,
                                  const std::vector<std::string>& values) {
    static const char kOperation[] = "SetStrParamValue";
    int position = FindParameter(section, key);
    if (position < 0) {
        SetErrorMessage(kNotFindParameter, kOperation, accumulate_);
        return false;
    }
    ParamEntry& entry = parameters_[static_cast<std::size_t>(position)];
    if (entry.type != ParamStringArray) {
        SetErrorMessage(kIllegalParameterType, kOperation, accumulate_);
        return false;
    }
    try {
        entry.stringValues = values;
    } catch (const std::bad_alloc&) {
        SetErrorMessage(kNeedOfMemory, kOperation, accumulate_);
        return false;
    }
    return true;
}

int CParamFile::FindParameter(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr)
        return -1;
    try {
        const std::string wantedSection(section);
        const std::string wantedKey(key);
        for (std::size_t i = 0; i < parameters_.size(); ++i) {
            if (MbsCompareNoCase(parameters_[i].section, wantedSection) == 0 &&
                MbsCompareNoCase(parameters_[i].key, wantedKey) == 0)
                return static_cast<int>(i);
        }
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

void CParamFile::SetErrorMessage(int code, const char* operation, bool accumulate) {
    // Rows 0 and 16 only mark the ends of the table and are never reported.
    static const char* const kErrorTexts[] = {
        "FirstErrorMessage",
        "Not Find Parameter",
        "No Section or Key",
        "Illegal Value",
        "Parameter Save Error",
        "Parameter Load Error",
        "Over Section Length",
        "Over Key Length",
        "Over Default Value Length",
        "Over MAX Parameter Count",
        "Already Added Parameter",
        "Not Agree Limiter",
        "Not Agree Limiter and Default Value",
        "Illegal Parameter Type",
        "Need Of Memory",
        "Illegal Array Data",
        "LastErrorMessage",
    };
    static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == 17, "the table has 17 rows");

    if (code <= 0 || code >= 16)
        return;
    lastErrorCode_ = static_cast<std::uint16_t>(code);
    try {
        if (accumulate)
            errorMessage_ += "\r\n";
        else
            errorMessage_.clear();
        errorMessage_ += kErrorTexts[code];
        if (IsValidPath(operation, kOperationLimit)) {
            errorMessage_ += '(';
            errorMessage_ += operation;
            errorMessage_ += ')';
        }
    } catch (const std::bad_alloc&) {
        // The code is kept; the text stays as far as it got.
    }
}

void CParamFile::ClearErrorMessage() {
    errorMessage_.clear();
}

bool CParamFile::SaveParam() {
    static const char kOperation[] = "SaveParam";
    if (parameters_.empty()) {
        SetErrorMessage(kNotFindParameter, kOperation, accumulate_);
        return false;
    }

    accumulate_ = true;
    ClearErrorMessage();
    bool allWritten = true;
    for (const ParamEntry& entry : parameters_) {
        bool written = false;
        switch (entry.type) {
        case ParamString:
            written = SavePlainParamString(entry.section, entry.key, entry.stringValues.front());
            break;
        case ParamInt:
            written = SavePlainParamInt(entry.section, entry.key, entry.intValues.front());
            break;
        case ParamStringArray:
            written = SavePlainParamStringArray(entry.section, entry.key, entry.stringValues);
            break;
        case ParamIntArray:
            written = SavePlainParamIntArray(entry.section, entry.key, entry.intValues);
            break;
        }
        if (!written) {
            SetErrorMessage(kParameterSaveError, kOperation, accumulate_);
            allWritten = false;
        }
    }
    accumulate_ = false;
    return allWritten;
}

bool CParamFile::WriteValue(const std::string& section, const std::string& key,
                            const std::string& text) {
    // Creates the file and the section when missing, and replaces an existing key of the same
    // name (compared without case) in place; a file that would not change is not written.
    // Each value is written on its own, as the system's writer does: a failure leaves the file
    // as the values before it made it.
    std::string path;
    std::string bytes;
    if (!ProfilePath(filePath_, path) || !ReadProfile(path, bytes))
        return false;
    CProfileText profile(bytes);
    if (!profile.Set(section, key, text))
        return true;
    return WriteWholeFile(path, profile.Bytes());
}

template <typename MakeText>
bool CParamFile::SaveValue(const std::string& section, const std::string& key,
                           const char* operation, MakeText makeText) {
    bool written = false;
    try {
        // The text is made inside: running out of memory for it is reported like any other.
        written = WriteValue(section, key, makeText());
    } catch (const std::bad_alloc&) {
        SetErrorMessage(kNeedOfMemory, operation, accumulate_);
        return false;
    }
    if (!written) {
        SetErrorMessage(kParameterSaveError, operation, accumulate_);
        return false;
    }
    return true;
}

bool CParamFile::SavePlainParamInt(const std::string& section, const std::string& key,
                                   std::int32_t value) {
    return SaveValue(section, key, "SavePlainParamInt", [value] { return std::to_string(value); });
}

bool CParamFile::SavePlainParamString(const std::string& section, const std::string& key,
                                      const std::string& value) {
    static const char kOperation[] = "SavePlainParamString";
    if (!FitsInValue(value)) {
        SetErrorMessage(kIllegalValue, kOperation, accumulate_);
        return false;
    }
    // Quoted so that leading and trailing blanks survive the reader; nothing inside is escaped,
    // which the reader does not expect either.
    return SaveValue(section, key, kOperation, [&value] { return '"' + value + '"'; });
}

template <typename Value, typename ElementWriter>
bool CParamFile::SaveList(const std::string& section, const std::string& key,
                          const std::vector<Value>& values, const char* operation,
                          ElementWriter writeElement) {
    if (values.empty() || values.size() > kMaxListElements) {
        SetErrorMessage(kIllegalArrayData, operation, accumulate_);
        return false;
    }
    for (const Value& value : values) {
        if (!FitsInValue(value)) {
            SetErrorMessage(kIllegalValue, operation, accumulate_);
            return false;
        }
    }

    // A failed count key has already reported its own error, which stands for the list.
    std::string countKey;
    try {
        countKey = key + "Count";
    } catch (const std::bad_alloc&) {
        SetErrorMessage(kNeedOfMemory, operation, accumulate_);
        return false;
    }
    if (!SavePlainParamInt(section, countKey, static_cast<std::int32_t>(values.size())))
        return false;

    for (std::size_t index = 0; index < values.size(); ++index) {
        char digits[8];
        ::wnsprintfA(digits, sizeof digits, "%03u", static_cast<unsigned>(index));
        bool written = false;
        try {
            written = (this->*writeElement)(section, key + digits, values[index]);
        } catch (const std::bad_alloc&) {
            SetErrorMessage(kNeedOfMemory, operation, accumulate_);
            return false;
        }
        // The count key already announces every element: nothing is rolled back, and the
        // elements after this one are not written.
        if (!written) {
            SetErrorMessage(kIllegalArrayData, operation, accumulate_);
            return false;
        }
    }
    return true;
}

bool CParamFile::SavePlainParamIntArray(const std::string& section, const std::string& key,
                                        const std::vector<std::int32_t>& values) {
    return SaveList(section, key, values, "SavePlainParamIntArray", &CParamFile::SavePlainParamInt);
}

bool CParamFile::SavePlainParamStringArray(const std::string& section, const std::string& key,
                                           const std::vector<std::string>& values) {
    return SaveList(section, key, values, "SavePlainParamStringArray",
                    &CParamFile::SavePlainParamString);
}
