// A folder of this run's own under the temporary path, for the decoded archive. The user's TEMP
// is writable by every process of the user, and an elevated installer must not reopen by name a
// file that such a process could rewrite between the decode and the split. So the folder gets
// an unpredictable name and a protected DACL that grants access only to the installing
// account: the user when the process is not elevated, Administrators and SYSTEM (and not the
// unelevated user) when it is. Everything made in it is removed with it.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

#include <string>

class CPrivateTempFolder {
public:
    CPrivateTempFolder() = default;
    // Removes the folder and the files made in it through MakeFile.
    ~CPrivateTempFolder();
    CPrivateTempFolder(const CPrivateTempFolder&) = delete;
    CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

    // Creates the folder; false when the temporary path, a random name, the account's SIDs or
    // the folder itself cannot be had, and then nothing was made.
    bool Create();

    // Makes an empty file with a unique name beginning with prefix in the folder.
    bool MakeFile(const char* prefix, std::string& path);
    // The same, kept open in file for reading and writing and shared with no one while it is
    // open, so that it is used through that handle alone. It is marked temporary: Windows keeps
    // it in memory while it can instead of writing it to the disk.
    bool MakeFile(const char* prefix, std::string& path, UniqueFile& file);

    const std::string& GetPath() const { return path_; }

    // A new file directly in the temporary path, "<prefix><random><extension>", with the same
    // protected DACL, open for writing and shared for reading and deleting only (the DACL keeps
    // every other account out). INVALID_HANDLE_VALUE on failure.
    // The caller owns the handle and the file.
    static HANDLE CreatePrivateFile(const char* prefix, const char* extension, std::string& path);

private:
    std::string path_;
    std::string file_;
};
