// What Purgo does: reads the uninstall record (UinstInf.ini) and the list of what the
// installation made (UinstLst.txt) beside itself, checks both before anything is touched, and
// removes the installation's own files and folders in the reverse order of their making.
//
// Paths are compared in the system's full form (GetFullPathNameW: "." and ".." resolved, doubled
// backslashes collapsed), ignoring letter case as the file system does, so that every folder
// the installer accepts, however it was typed (C:\A\Q\., C:\A\.\Q, C:\A\\Q), is found again.
//
// Safety rules, all checked in Load before the first removal:
//  - every path is a full path on a drive (X:\...), and in its full form neither a drive root,
//    nor a system or shell folder, nor a folder that holds one;
//  - the record's first item is the folder Purgo runs from; every other item is a program group
//    (one folder directly in a Programs folder) or a start-up shortcut (a .lnk file directly in
//    a Startup folder);
//  - every listed path lies inside what the record names, or is a folder that the installation
//    created on the way to its folder (C:\A for C:\A\Q), and has the kind the list gives it;
//  - no listed path, and no folder on the way to one inside the installation, is a link (a
//    junction or symbolic link).
// A record or list that is missing, damaged or breaks a rule refuses the whole uninstallation.
// Only listed folders are removed, and only once empty: a folder that holds a file the user
// added stays, with that file.
//
// A second installation into another folder takes over the Apps & features entry and the
// shortcuts (they have the same names). Purgo then leaves both to that installation: it removes
// the entry only while the entry names its own folder, and a listed shortcut only while it points
// into its own folder; a folder that holds nothing but such shortcuts is that installation's to
// remove. Files set aside by an interrupted installation (~QS<n>.tmp) in the installation's
// folders are removed with them.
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
    // file is in it (see SelfToRemove); then the Apps & features entry, the record and the list,
    // all three or none. Returns kRemoved, kUserFilesKept or kNotRemoved; Message() is the
    // closing text. kNotRemoved leaves the record, the list and the entry, so that Purgo can be
    // run again.
    int Remove();

    // After Load: the installation made Purgo's own file, so it must go once Purgo has ended.
    bool OwnFileListed() const;

    const std::string& Message() const { return message_; }
    // The folders that stayed because they hold files the user added.
    const std::vector<std::string>& KeptFolders() const { return kept_; }
    // After Remove: Purgo's own file when the installation made it (else ""), and the
    // installation folder when the installation made it and nothing else is left in it (else
    // ""): both are removed once Purgo has ended. FoldersToRemove is that folder followed by the
    // folders the installation created above it, each to be removed in turn when empty.
    const std::string& SelfToRemove() const { return selfToRemove_; }
    const std::string& FolderToRemove() const;
    const std::vector<std::string>& FoldersToRemove() const { return foldersToRemove_; }

    static const char* RecordName() { return UninstallRecord::kRecordFileName; }

private:
    bool Refuse(const std::string& text);
    // The full form of a path on a drive (X:\...) without a trailing backslash; false for any
    // other path.
    static bool FullForm(const std::string& path, std::string& full);
    bool IsProtected(const std::string& path) const;
    // The record's item that path lies in (or is), or null.
    const std::string* PlaceOf(const std::string& path) const;
    // A folder above the installation folder.
    bool IsAbove(const std::string& path) const;
    // A shortcut that points outside the installation folder: another installation's now.
    bool IsTakenOver(const std::string& path) const;
    // Deletes the set-aside files that an interrupted run left directly in folder; adds those
    // that stay to failed.
    void RemoveLeftOvers(const std::string& folder, std::vector<std::string>& failed);
    bool RemoveRecordAndEntry(const std::string& recordPath, const std::string& listPath);

    CFileOperator& fileOperator_;
    std::string folder_;
    std::string ownPath_;
    Places places_;
    std::vector<std::string> items_;  // the record's items, in their full forms
    CUninstallList list_;             // the list, its paths in their full forms
    std::string message_;
    std::vector<std::string> kept_;
    std::string selfToRemove_;
    std::vector<std::string> foldersToRemove_;
    bool leftOversRemoved_ = false;
};
