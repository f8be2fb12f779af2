// The third wizard page: the destination folder. Proposes one on the Windows drive, lets the
// user type another or pick one in the shell's folder browser, and hands it to
// InstallSettings::destinationFolder when Next is accepted. The folder need not exist, but it
// must not be a drive root, it must leave room for every path the installation makes in it (the
// uninstall record and each file the payload carries), and every character of it must have a
// Shift-JIS form: one that has none, typed or chosen in the browser, is refused with a message.
// An existing folder that an account other than the administrators and the installing one may
// change, or a folder above it that such an account may move aside (CWriteAccessCheck), is
// refused with a message naming that folder.
#pragma once

#include "pages/CWizardPage.h"

#include <string>

class CInstalldirectoryPage : public CWizardPage {
public:
    CInstalldirectoryPage();

    // Sets the proposed folder and the description; once, before the sheet runs.
    void PrepareTexts();

    const std::string& GetFolder() const { return folder_; }
    const std::string& GetDescription() const { return description_; }

    // The proposed folder: the drive of windowsFolder (what precedes its first backslash),
    // "\Program Files\" and "Quendo". When windowsFolder names no drive that way (the variable
    // was missing, or holds no backslash) the drive of fallbackFolder is taken, and C: when
    // that fails too.
    static std::string DefaultFolderFor(const std::string& windowsFolder,
                                        const std::string& fallbackFolder);

    // The longest folder, in bytes, that holds "\UinstInf.ini" and a "\" and a name of
    // longestName bytes within MAX_PATH - 1 bytes.
    static std::size_t FolderLimitFor(std::size_t longestName);
    // The installer whose payload's names decide the limit: the running one unless set.
    void SetInstallerPath(const std::string& path) { installerPath_ = path; }

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override;

private:
    void OnBrowse();
    std::size_t FolderLimit() const;

    std::string description_;
    std::string folder_;
    std::string installerPath_;
};
