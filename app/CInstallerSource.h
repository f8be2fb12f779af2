// Which file is this installer: the one whose payload is installed, and whose name table the
// folder page measures. The command line names it, but the starter chooses the command line; the
// file that runs (CRunningImage, held open since start-up) is the one the user started. So the
// command line's path is taken when it names the running file, and the running file's own path
// otherwise, or when the command line gives none (a program part that Shift-JIS cannot hold).
#pragma once

#include <string>

class CModulePath;
class CRunningImage;

class CInstallerSource {
public:
    // folder, one backslash, file name, where every pair of backslashes in the folder part
    // becomes one (a UNC folder keeps its leading pair). False when there is no folder or no
    // file name, or the result would not fit MAX_PATH bytes with its terminator.
    static bool BuildPath(const char* folder, const char* fileName, std::string& path);

    // The installer's file as described above. False when the command line's path cannot be
    // built, or when the path needed has no Shift-JIS form that fits MAX_PATH.
    static bool Find(const CModulePath& module, const CRunningImage& image, std::string& path);
    // The same for this process: its command line and the application's running image.
    static bool Find(std::string& path);
};
