// What one installation run made and replaced on the disk, so that a failed run can leave the
// machine as it found it: the folders it created (parents first), the files it wrote (in the
// order written; a file written twice stands twice), and the files it replaced.
//
// A file about to be replaced is not overwritten but renamed aside in its own folder, which keeps
// it on the same volume: the rename is atomic and keeps the file's bytes, times, attributes and
// security as they were. Its aside name (~QS<n>.tmp, EntryNameRule.h) is one that no entry of a
// payload can have. A rollback renames every such file back; a run that succeeds deletes them,
// and one that cannot be deleted yet (a program still running from it: Windows lets a running
// program be renamed, not deleted) is deleted when Windows next starts.
//
// Paths are Shift-JIS byte strings, whatever the ANSI code page.
#pragma once

#include <string>
#include <vector>

class CRunJournal {
public:
    struct ReplacedFile {
        std::string path;  // where the file was and is put back
        std::string aside; // where it waits meanwhile
    };

    void AddCreatedFolder(const std::string& path) { createdFolders_.push_back(path); }
    void AddWrittenFile(const std::string& path) { writtenFiles_.push_back(path); }

    // Makes room at path for a file the run is about to write. Nothing at path, a path this run
    // wrote already, or a folder at path (writing then fails on its own): true, nothing moved.
    // An existing file is renamed aside and entered; false when it cannot be (locked, or no
    // free name that fits MAX_PATH), and nothing is changed.
    bool SetAside(const std::string& path);

    // Told of each step below before it is taken (operation and path), and once more with the
    // operation "Error" when it fails.
    using StepNote = void (*)(void* context, const char* operation, const std::string& path);

    // Puts every file set aside back at its path ("RestoreFile"), the last one first, replacing
    // whatever the run left there. Forgets those that came back; false when any could not.
    bool RestoreReplaced(StepNote note = nullptr, void* context = nullptr);
    // The run succeeded: deletes the files set aside ("DeleteOldFile", the aside path). One that
    // cannot be deleted now is marked for deletion when Windows next starts
    // ("DeleteOldFileAtRestart"), which takes an administrator. False when any stays now (it is
    // forgotten all the same: the installation is done and no longer needs it).
    bool DiscardReplaced(StepNote note = nullptr, void* context = nullptr);
    // Deletes, as DiscardReplaced deletes its own, the files directly in folder that an
    // interrupted run set aside (EntryNameRule.h: no entry of a payload has such a name), but
    // those in except. Adds each one found to found, and those that stay for now to stayed.
    static void DiscardLeftOvers(const std::string& folder, const std::vector<std::string>& except,
                                 StepNote note, void* context, std::vector<std::string>& found,
                                 std::vector<std::string>& stayed);

    // True when this run wrote the file at path (letter case aside).
    bool Wrote(const std::string& path) const;

    // Forgets everything (a new run starts); the disk is not touched.
    void Clear();

    const std::vector<std::string>& CreatedFolders() const { return createdFolders_; }
    const std::vector<std::string>& WrittenFiles() const { return writtenFiles_; }
    const std::vector<ReplacedFile>& ReplacedFiles() const { return replacedFiles_; }

private:
    static bool Discard(const std::string& aside, StepNote note, void* context);

    std::vector<std::string> createdFolders_;
    std::vector<std::string> writtenFiles_;
    std::vector<ReplacedFile> replacedFiles_;
    unsigned nextAsideNumber_ = 1;
};
