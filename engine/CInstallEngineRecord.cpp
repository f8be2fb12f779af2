// CInstallEngine's last steps: what an installation leaves for Purgo (record/), the record
// UinstInf.ini, the Apps & features entry and the list UinstLst.txt, each made so that a
// rollback can take it back.
#include "engine/CInstallEngine.h"

#include "engine/CVersionResource.h"
#include "fileops/PlatformPaths.h"
#include "params/CParamFile.h"
#include "record/CUninstallEntry.h"
#include "record/CUninstallList.h"
#include "record/UninstallRecord.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"

bool CInstallEngine::WriteUninstallRecord() {
    const std::string path = JoinPath(destinationPath_, UninstallRecord::kRecordFileName);
    // The store would fall back to a file beside the installer for a path it cannot hold; the
    // record belongs in the destination or nowhere.
    if (path.size() >= kPathLimit)
        return false;
    // A record left by an earlier installation is set aside like every file the run replaces:
    // the new one lists this run's items only, and a failure brings the old one back.
    CRunJournal& journal = fileOperator_.Journal();
    if (!journal.SetAside(path))
        return false;
    if (PathAttributes(path) == INVALID_FILE_ATTRIBUTES)
        journal.AddWrittenFile(path);
    CParamFile record(path.c_str());
    record.AddArrayParameter(UninstallRecord::kSection, UninstallRecord::kItemsKey, true, 0,
                             kPathLimit);
    return record.SetStrParamValue(UninstallRecord::kSection, UninstallRecord::kItemsKey,
                                   installedItems_) &&
           record.SaveParam();
}

// The Apps & features entry, for all users when any shortcut is (the run is elevated then). Its
// name, version and publisher come from the installed application's version resource.
bool CInstallEngine::RegisterUninstallEntry() {
    if (entryName_.empty())
        return true;
    bool allUsers = false;
    for (const ShortcutSpec& shortcut : shortcuts_)
        allUsers |= shortcut.kind == kShortcutCommonPrograms ||
                    shortcut.kind == kShortcutCommonStartup;
    // The folder as the system spells it, so that Purgo finds its own folder in it whichever
    // way the destination was typed (C:\A\Q\.).
    const std::string location = FullFolderPath(destinationPath_);
    const std::string application = JoinPath(location, entryApplication_);
    const std::string uninstaller = "\"" + JoinPath(location, entryUninstaller_) + "\"";

    CVersionResource version;
    version.Read(application);
    CUninstallEntry::Values values;
    values.displayName = version.Get("ProductName");
    if (values.displayName.empty())
        values.displayName = entryName_;
    values.displayVersion = version.Get("ProductVersion");
    values.publisher = version.Get("CompanyName");
    values.displayIcon = application;
    values.installLocation = location;
    values.uninstallString = uninstaller;
    values.quietUninstallString = uninstaller + " /S";
    // What the run wrote, in KB rounded up.
    unsigned long long bytes = 0;
    for (const std::string& file : fileOperator_.GetWrittenFiles()) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExW(WideFromShiftJis(file).c_str(), GetFileExInfoStandard, &data))
            bytes += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                     data.nFileSizeLow;
    }
    values.estimatedSizeKb = static_cast<DWORD>((bytes + 1023) / 1024);

    // What the key holds now comes back on a rollback; the key goes when this run made it. An
    // installation elsewhere that the key names hands its shortcuts over to this one.
    entryRoot_ = CUninstallEntry::RootName(allUsers);
    if (!CUninstallEntry::Capture(entryRoot_, entryName_, entrySnapshot_)) {
        entryRoot_.clear();
        return false;
    }
    entryWritten_ = true;
    otherInstallation_ = CUninstallEntry::InstallLocation(entryRoot_, entryName_);
    if (!otherInstallation_.empty() && IsSameFolder(otherInstallation_, destinationPath_))
        otherInstallation_.clear();
    return WriteEntry(entryRoot_, entryName_, values);
}

bool CInstallEngine::WriteEntry(const std::string& rootName, const std::string& name,
                                const CUninstallEntry::Values& values) {
    return CUninstallEntry::Register(rootName, name, values);
}

// Beside the record, the list of what the installation made.
bool CInstallEngine::WriteUninstallList() {
    const std::string path = JoinPath(destinationPath_, CUninstallList::FileName());
    if (path.size() >= kPathLimit)
        return false;
    // An earlier list here (the same application installed before), and the list of an
    // installation elsewhere whose entry and shortcuts this run has taken over: what of theirs
    // still exists in this run's places is this installation's now.
    // So is the Uninstall key that holds the entry, when this run or one of theirs made it.
    CUninstallList earlier;
    earlier.Read(path);
    bool madeUninstallKey = !entrySnapshot_.uninstallKeyExisted ||
                            (earlier.MadeUninstallKey() && earlier.RegistryRoot() == entryRoot_);
    CUninstallList other;
    if (!otherInstallation_.empty() &&
        other.Read(JoinPath(otherInstallation_, CUninstallList::FileName()))) {
        for (const CUninstallList::Entry& entry : other.Entries())
            earlier.Add(entry.kind, entry.path);
        madeUninstallKey |= other.MadeUninstallKey() && other.RegistryRoot() == entryRoot_;
    }
    CUninstallList list =
        CUninstallList::FromRun(installedItems_, fileOperator_.Journal(), path, earlier);
    if (!entryRoot_.empty())
        list.SetRegistryEntry(entryRoot_, entryName_, madeUninstallKey);

    CRunJournal& journal = fileOperator_.Journal();
    if (!journal.SetAside(path))
        return false;
    // A folder of that name is not the run's to remove: the write fails on it.
    if (PathAttributes(path) == INVALID_FILE_ATTRIBUTES)
        journal.AddWrittenFile(path);
    return list.Write(path);
}
