// Feeds arbitrary texts to the parser of the uninstall list (UinstLst.txt), which Purgo reads
// from the installation folder, elevated, before it removes anything. Input: the file's bytes.
//
// Beyond the sanitizers' checks: a refused list leaves nothing behind; an accepted one holds
// only folders and files with a path free of line breaks and NULs, and at most one registry
// entry under HKLM or HKCU with a name (and the Uninstall key's line only with it, of its root);
// and what Text writes of it is the input again, except that the registry lines go last.
#include "fuzz/FuzzSupport.h"

#include "record/CUninstallList.h"

#include <cstdint>
#include <string>

namespace {

bool IsEmpty(const CUninstallList& list) {
    return list.Entries().empty() && list.RegistryRoot().empty() && list.RegistryName().empty() &&
           !list.MadeUninstallKey();
}

bool SameList(const CUninstallList& a, const CUninstallList& b) {
    return a.Entries() == b.Entries() && a.RegistryRoot() == b.RegistryRoot() &&
           a.RegistryName() == b.RegistryName() && a.MadeUninstallKey() == b.MadeUninstallKey();
}

// The text with its line of the given kind ("R " or "K "; the first, if any) moved in front of
// the closing line.
std::string LineLast(const std::string& text, const char* kind) {
    const std::size_t start = text.find(std::string("\r\n") + kind);
    if (start == std::string::npos)
        return text;
    const std::size_t end = text.find("\r\n", start + 2);
    const std::string line = text.substr(start + 2, end + 2 - (start + 2));
    std::string rest = text.substr(0, start + 2) + text.substr(end + 2);
    const std::size_t closing = rest.rfind("End ");
    return rest.insert(closing, line);
}

// The registry line, then the Uninstall key's line, in front of the closing line.
std::string RegistryLinesLast(const std::string& text) {
    return LineLast(LineLast(text, "R "), "K ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CUninstallList list;
    // A list filled before must not show through a refused one.
    list.SetRegistryEntry("HKCU", "Earlier");
    if (!list.Parse(text)) {
        Require(IsEmpty(list));
        return 0;
    }
    for (const CUninstallList::Entry& entry : list.Entries()) {
        Require(entry.kind == CUninstallList::kFolder || entry.kind == CUninstallList::kFile);
        Require(!entry.path.empty() &&
                entry.path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    }
    if (!list.RegistryRoot().empty())
        Require((list.RegistryRoot() == "HKLM" || list.RegistryRoot() == "HKCU") &&
                !list.RegistryName().empty());
    else
        Require(list.RegistryName().empty() && !list.MadeUninstallKey());

    // The parse is exact: Text gives back the input's bytes, with the registry lines last.
    const std::string written = list.Text();
    Require(written == RegistryLinesLast(text));
    CUninstallList again;
    Require(again.Parse(written) && SameList(again, list));
    return 0;
}
