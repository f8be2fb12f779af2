// A folder of this run's own for temporary files: the decoded archive, Purgo's copy of itself.
//
// Where: elevated, under the system's temporary folder (%SystemRoot%\Temp), not under the
// approving user's TEMP, which that user's unelevated processes can write to, rename things in
// and plant DLLs in; unelevated, under the user's TEMP. Which account runs is read from the
// calling thread's token (CRunningAccount).
//
// How: an unpredictable name (16 bytes from the system's random number generator), created
// anew (never an existing folder), with a protected DACL that grants access to the running
// account alone (CFolderSecurity::MakePrivate): Administrators and SYSTEM when elevated (and
// the owner is Administrators), the user otherwise. In %SystemRoot%\Temp every user may create
// files and folders but not open, list or rename another's; with this DACL no one but the
// running account can open the folder or anything made in it, which inherits the DACL.
#pragma once

#include "fileops/CRunningAccount.h"
#include "winlib/UniqueHandle.h"

#include <windows.h>

#include <string>

class CPrivateTempFolder {
public:
    CPrivateTempFolder() = default;
    // Unless Keep was called: removes the file made through MakeFile, then the folder when it is
    // empty (a file made through CreateFileIn and still there keeps it).
    ~CPrivateTempFolder();
    CPrivateTempFolder(const CPrivateTempFolder&) = delete;
    CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

    // Creates the folder, for the account the calling thread runs as; false when the account,
    // the parent folder, a random name, the DACL or the folder itself cannot be had, and then
    // nothing was made.
    bool Create();
    // The same for a given account (a test's).
    bool Create(const CRunningAccount& account);

    // Makes an empty file with a unique name beginning with prefix in the folder; it is deleted
    // with the folder.
    bool MakeFile(const char* prefix, std::string& path);
    // The same, kept open in file for reading and writing and shared with no one while it is
    // open, so that it is used through that handle alone. It is marked temporary: Windows keeps
    // it in memory while it can instead of writing it to the disk.
    bool MakeFile(const char* prefix, std::string& path, UniqueFile& file);

    // Creates the file name (a plain file name, no folder) in the folder and returns it open for
    // the caller, who owns the handle and the file (this object never deletes it): CREATE_NEW, so
    // never a file that exists; access, share and flags (FILE_ATTRIBUTE_* and FILE_FLAG_*, such
    // as FILE_FLAG_DELETE_ON_CLOSE) as CreateFileW takes them; not inheritable. The file gets the
    // folder's DACL. path receives its full path. Invalid on failure, GetLastError saying why.
    //
    // For a program that must run from here (Purgo's copy of itself): the folder's DACL keeps
    // every other account from adding a DLL beside it, and a handle held open without
    // FILE_SHARE_DELETE keeps the file from being renamed or replaced while it is held.
    UniqueFile CreateFileIn(const char* name, DWORD access, DWORD share, DWORD flags,
                            std::string& path);

    // The folder stays when this object ends: for a folder that something started from it still
    // needs (Purgo's copy, which runs on after Purgo has ended and removes it itself).
    void Keep() { kept_ = true; }

    // The folder's full path, without a backslash at its end; "" before Create succeeded.
    const std::string& GetPath() const { return path_; }

    // The parent folder that Create uses for account, ending in a backslash.
    static bool ParentFor(const CRunningAccount& account, std::string& parent);

private:
    std::string path_;
    std::string file_;
    bool kept_ = false;
};
