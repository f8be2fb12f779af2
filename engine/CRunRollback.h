// Undoes a failed installation run on the disk, from what the run recorded and what its file
// operator's journal says it made and replaced. Nothing that the run did not create or replace
// is deleted.
//
// A folder item that the run created goes with all it holds; in a folder that was there before
// (the destination, an existing program group) only the files the run wrote and the folders it
// created go, so the user's earlier content stays; a file item goes when the run wrote it. Then
// whatever else the journal names goes (a split that failed records nothing: its files and
// folders are found there), and last the files the run replaced come back.
//
// A removal that fails does not stop the others; the engine code of the last failure stays in
// Code() (0 when everything went).
#pragma once

#include "fileops/CFileOperator.h"

#include <windows.h>

#include <string>
#include <vector>

class CRunRollback {
public:
    explicit CRunRollback(CFileOperator& fileOperator) : fileOperator_(fileOperator) {}
    CRunRollback(const CRunRollback&) = delete;
    CRunRollback& operator=(const CRunRollback&) = delete;

    // Removes every recorded item, then what else the run made, then restores what it replaced.
    void Undo(const std::vector<std::string>& items);

    // Removes one recorded file or folder, given by its full path; one that no longer exists, or
    // under a folder that no longer exists, counts as removed, and a file that the run did not
    // write stays. False, with Code() saying why, when it stays otherwise.
    bool RemoveItem(const std::string& path);

    WORD Code() const { return code_; }

private:
    bool RemoveRunContent(const std::string& folder);
    const std::string* CreatedByRun(const std::string& folder) const;
    bool Fail(WORD code);

    CFileOperator& fileOperator_;
    WORD code_ = 0;
};
