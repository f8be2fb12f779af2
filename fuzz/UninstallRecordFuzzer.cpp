// Feeds arbitrary texts to the reader of the uninstall record (UinstInf.ini), which Purgo reads
// from the installation folder, elevated, to learn what it may remove. Input: the file's bytes.
//
// Beyond the sanitizers' checks: a refused list of items is empty, an accepted one holds 1 to
// 1000 items without a line break; and the record's writer and its reader agree: whatever file
// was there before, once the installer has set its items in it (CProfileText, as CParamFile
// does), Purgo reads back exactly those items, whether they are the ones read from the file
// or others.
#include "fuzz/FuzzSupport.h"

#include "params/CParamReader.h"
#include "params/CProfileText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kSection[] = "Installed";
const char kKey[] = "FileOrFolder";

// The record's list as CParamFile::SavePlainParamStringArray writes it.
std::string Written(const std::string& before, const std::vector<std::string>& items) {
    CProfileText text(before);
    text.Set(kSection, std::string(kKey) + "Count", std::to_string(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "%03u", static_cast<unsigned>(i));
        text.Set(kSection, kKey + std::string(index), '"' + items[i] + '"');
    }
    return text.Bytes();
}

std::vector<std::string> ReadBack(const std::string& bytes) {
    CParamReader reader;
    reader.SetText(bytes);
    std::vector<std::string> items;
    Require(reader.GetStringArray(kSection, kKey, items));
    return items;
}

// A path the installer may record: no line break, no NUL.
bool IsWritable(const std::string& item) {
    return item.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CParamReader reader;
    reader.SetText(text);
    std::vector<std::string> items = {"left over"};
    const bool read = reader.GetStringArray(kSection, kKey, items);
    std::string count;
    const bool counted = reader.GetValue(kSection, std::string(kKey) + "Count", count);
    if (!read) {
        Require(items.empty());
    } else {
        // The list's count is the value that GetValue finds for its key.
        Require(counted && std::stoul(count) == items.size());
        Require(!items.empty() && items.size() <= 1000);
        for (const std::string& item : items)
            Require(item.find('\n') == std::string::npos);
    }

    // The installer's own items over whatever record was there: a folder and a program group
    // whose names hold Shift-JIS characters with a backslash as their trail byte.
    const std::vector<std::string> own = {"C:\\Program Files\\\x83\x5C\x83t\x83g",
                                          "C:\\Users\\\x95\x5C\\Start Menu\\Programs\\Quendo"};
    Require(ReadBack(Written(text, own)) == own);
    // The items read, written back into the file they came from.
    bool writable = read;
    for (const std::string& item : items)
        writable = writable && IsWritable(item);
    if (writable)
        Require(ReadBack(Written(text, items)) == items);
    return 0;
}
