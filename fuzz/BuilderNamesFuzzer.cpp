// Feeds arbitrary names to the builder's name rules, as a folder on the builder's host can hold
// them: the input is a relative path in the file system's bytes (UTF-8 on Linux, '/' between
// folders). Each component is converted to Shift-JIS (ToShiftJisName, through iconv) and checked
// (CheckNameComponent), as the builder does before it archives a file, and the whole name is
// folded to one case (FoldNameCase), as the builder compares names.
//
// Beyond the sanitizers' checks: a converted name never ends inside a double-byte character (the
// conversion and the rule agree on the lead bytes); folding keeps the name's length, is the same
// when done twice, and changes no verdict of the rule (Windows compares names without case, so
// a rule that cared would let two spellings of one name through differently). The raw bytes are
// checked as a Shift-JIS name as well, to reach the rule's branches that no conversion gives.
#include "fuzz/FuzzSupport.h"

#include "EntryName.h"
#include "ShiftJisName.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

void CheckFolding(const std::string& name) {
    const std::string folded = FoldNameCase(name);
    Require(folded.size() == name.size() && FoldNameCase(folded) == folded);
    for (bool first : {true, false})
        Require(CheckNameComponent(folded, first) == CheckNameComponent(name, first));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckFolding(bytes);

    std::string name;
    std::size_t start = 0;
    for (bool first = true; start <= bytes.size(); first = false) {
        std::size_t end = bytes.find('/', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string component = bytes.substr(start, end - start);
        start = end + 1;
        // A file system holds no empty component and no NUL.
        if (component.empty() || component.find('\0') != std::string::npos)
            return 0;
        std::string converted;
        if (!ToShiftJisName(std::filesystem::path(component), converted))
            return 0;
        Require(!converted.empty());
        const std::string problem = CheckNameComponent(converted, first);
        Require(problem != "it ends inside a double-byte character");
        CheckFolding(converted);
        name += (first ? "" : "\\") + converted;
        if (!problem.empty())
            return 0;
    }
    CheckFolding(name);
    return 0;
}
