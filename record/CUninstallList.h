// The list of what an installation made, which the installer writes beside the uninstall record
// and the uninstaller reads: every folder it created and every file it wrote, in the order they
// were made (so a folder always stands before what is in it), and the Apps & features entry.
// The uninstall record names whole folders; this list tells the installation's own files and
// folders from what a user put into them later.
//
// The file is Shift-JIS text with CR LF line ends:
//
//   Quendo uninstall list 1
//   D C:\Program Files\Quendo                    a folder the installation created
//   F C:\Program Files\Quendo\Quendo.exe         a file it wrote
//   R HKCU Quendo                                its entry under ...\CurrentVersion\Uninstall
//   K HKCU                                       ...\CurrentVersion\Uninstall itself, when the
//                                                installation made it: removed when left empty
//   End 4                                        the number of lines between the first and this
//
// The closing line makes a list that was cut off at any line a damaged one.
#pragma once

#include "record/UninstallRecord.h"

#include <string>
#include <vector>

class CRunJournal;

class CUninstallList {
public:
    enum Kind : char { kFolder = 'D', kFile = 'F' };
    struct Entry {
        Kind kind;
        std::string path;
        bool operator==(const Entry& other) const {
            return kind == other.kind && path == other.path;
        }
    };

    static const char* FileName() { return UninstallRecord::kListFileName; }

    void AddFolder(const std::string& path) { Add(kFolder, path); }
    void AddFile(const std::string& path) { Add(kFile, path); }
    // Adds an entry unless the same path (ignoring letter case) is listed already: its first
    // place is where it was made.
    void Add(Kind kind, const std::string& path);
    // The Apps & features entry: root "HKLM" or "HKCU" and the key's name; madeUninstallKey
    // when the installation also made the Uninstall key that holds it.
    void SetRegistryEntry(const std::string& root, const std::string& name,
                          bool madeUninstallKey = false);

    // The list of what a run made, written at listPath beside the record: place by place in the
    // order the run recorded them (items: the destination, then each program group or start-up
    // shortcut), each place's created folders before its written files, and the list itself
    // with the destination's files. The destination's place also holds the folders the run made
    // on the way to it (C:\A when it made C:\A\Q), so that they go when they are empty.
    // earlier is the list an earlier installation left there: its entries inside the same
    // places that still exist come first, so that the folders an earlier run made, which this
    // run found present, are still removed on uninstallation.
    static CUninstallList FromRun(const std::vector<std::string>& items, const CRunJournal& journal,
                                  const std::string& listPath, const CUninstallList& earlier);

    const std::vector<Entry>& Entries() const { return entries_; }
    const std::string& RegistryRoot() const { return registryRoot_; }
    const std::string& RegistryName() const { return registryName_; }
    bool MadeUninstallKey() const { return madeUninstallKey_; }
    bool Contains(const std::string& path) const;

    // The list's text (platform-free: built for the host and fuzzed) and its file. Parse takes
    // no path as another's equal: Add's comparison is Windows'. Write replaces the file; false when it cannot be written
    // whole. Read is false for a file that is missing, cannot be read, or is not such a list
    // exactly (wrong first line, unknown or malformed line, a count that does not match, a
    // closing line missing or not last); the list is then empty.
    std::string Text() const;
    bool Parse(const std::string& text);
    bool Write(const std::string& path) const;
    bool Read(const std::string& path);

private:
    std::vector<Entry> entries_;
    std::string registryRoot_;
    std::string registryName_;
    bool madeUninstallKey_ = false;
};
