#include "app/CInstallerSource.h"

#include "app/CInstallerApp.h"
#include "app/CModulePath.h"
#include "app/CRunningImage.h"
#include "text/TextHelpers.h"

bool CInstallerSource::BuildPath(const char* folder, const char* fileName, std::string& path) {
    path.clear();
    if (folder == nullptr || fileName == nullptr || *fileName == '\0')
        return false;
    // A folder read from the command line may hold doubled backslashes; the backslash added
    // here doubles the one a drive root (C:\) already ends in. Each pair becomes one, except
    // the pair that starts a UNC name (\\server\share), which must stay.
    std::string source = folder;
    source += "\\";
    std::size_t kept = source.compare(0, 2, "\\\\") == 0 ? 2 : 0;
    std::string rest = source.substr(kept);
    ReplaceAll(rest, "\\\\", "\\");
    source = source.substr(0, kept) + rest + fileName;
    if (source.size() >= kPathLimit)
        return false;
    path = source;
    return true;
}

bool CInstallerSource::Find(const CModulePath& module, const CRunningImage& image,
                            std::string& path) {
    std::string source;
    // A command line whose program part Shift-JIS cannot hold (an installer started from a
    // folder named in another script, on a non-Japanese system) gives no folder at all: the
    // running file's own path, in its short form where needed, stands in for it.
    if (module.GetFolder() != nullptr &&
        !BuildPath(module.GetFolder(), module.GetFileName(), source))
        return false;
    if (source.empty() && !image.IsOpen())
        return false;
    if (image.IsOpen() && (source.empty() || !image.IsSameFile(source.c_str()))) {
        if (image.GetPath().empty() || image.GetPath().size() >= kPathLimit)
            return false;
        source = image.GetPath();
    }
    path = source;
    return true;
}

bool CInstallerSource::Find(std::string& path) {
    CModulePath module;
    return Find(module, CInstallerApp::RunningImage(), path);
}
