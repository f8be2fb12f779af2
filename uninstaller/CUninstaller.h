// What Purgo does: reads the uninstall record (UinstInf.ini) and the list of what the
// installation made (UinstLst.txt) beside itself, checks both before anything is touched, and
// removes the installation's own files and folders in the reverse order of their making.
//
// Safety rules, all checked in Load before the first removal:
//  - the record's first item is the folder Purgo runs from; every other item is a program group
//    (one folder directly in a Programs folder) or a start-up shortcut (a .lnk file directly in
//    a Startup folder);
//  - every path is a full, plain path (no "." or "..", no "/", no doubled backslash), and neither
//    a drive root, nor a system or shell folder, nor a folder that holds one;
//  - every listed path lies inside what the record names, and has the kind the list gives it;
//  - no listed path, and no folder on the way to one inside the installation, is a link (a
//    junction or symbolic link).
// A record or list that is missing, damaged or breaks a rule refuses the whole uninstallation.
// Only listed folders are removed, and only once empty: a folder that holds a file the user
// added stays, with that file.
#pragma once

#include "fileops/CFileOperator.h"
#include "record/CUninstallList.h"
#include "record/UninstallRecord.h"

#include <string>
#include <vector>

class CUninstaller {
public:
    // Purgo's exit codes (documented in the README).
    enum Result : int {
        kRemoved = 0,        // everything the installation made is gone
        kUserFilesKept = 1,  // removed, but folders holding the user's files stay with them
        kCancelled = 2,      // the user said no at the confirmation
        kRefused = 3,        // record or list missing, damaged or unsafe: nothing removed
        kNotRemoved = 4,     // some of the installation's files could not be removed
        kBadCommandLine = 5, // an option Purgo does not know
    };

    // The folders the checks need: where program groups and start-up shortcuts may be, and the
    // system and shell folders that are never removed.
    struct Places {
        std::vector<std::string> programs;
        std::vector<std::string> startup;
        std::vector<std::string> protectedFolders;
    };
    static Places SystemPlaces();

    // folder: where Purgo runs from, the installation folder; ownPath: Purgo's own file.
    CUninstaller(CFileOperator& fileOperator, const std::string& folder, const std::string& ownPath,
                 const Places& places);

    // Reads and checks the record and the list; false, with Message() saying why in Japanese,
    // when the uninstallation must not go on. Touches nothing.
    bool Load();
    // Removes everything listed except Purgo's own file, and the installation folder while that
    // file is in it (see SelfRemoval); then the Apps & features entry, the record and the list.
    // Returns kRemoved, kUserFilesKept or kNotRemoved; Message() is the closing text.
    int Remove();

    const std::string& Message() const { return message_; }
    // The folders that stayed because they hold files the user added.
    const std::vector<std::string>& KeptFolders() const { return kept_; }
    // After Remove: Purgo's own file when the installation made it (else ""), and the
    // installation folder when the installation made it and nothing else is left in it (else
    // ""): both are removed once Purgo has ended.
    const std::string& SelfToRemove() const { return selfToRemove_; }
    const std::string& FolderToRemove() const { return folderToRemove_; }

    static const char* RecordName() { return UninstallRecord::kRecordFileName; }

private:
    bool Refuse(const std::string& text);
    bool IsPlainPath(const std::string& path) const;
    bool IsProtected(const std::string& path) const;
    // The record's item that path lies in (or is), or null.
    const std::string* PlaceOf(const std::string& path) const;

    CFileOperator& fileOperator_;
    std::string folder_;
    std::string ownPath_;
    Places places_;
    std::vector<std::string> items_;
    CUninstallList list_;
    std::string message_;
    std::vector<std::string> kept_;
    std::string selfToRemove_;
    std::string folderToRemove_;
};
