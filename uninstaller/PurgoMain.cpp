// Purgo.exe, the Quendo application's uninstaller. Started from the "アンインストール" shortcut
// or from Apps & features, it removes what the installation made (CUninstaller) after asking;
// with /S it asks nothing, shows nothing, and its exit code is its result (CUninstaller::Result).
#include "fileops/CFileOperator.h"
#include "fileops/CSystemLibrary.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "uninstaller/CSelfRemover.h"
#include "uninstaller/CUninstaller.h"
#include "winlib/CApplication.h"
#include "winlib/UniqueHandle.h"

#include <windows.h>
// CommandLineToArgvW.
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Gives the message boxes their caption, the program's name.
CApplication theApp;

// CommandLineToArgvW's array is freed with LocalFree.
struct ArgumentArrayTraits {
    using Type = LPWSTR*;
    static Type Empty() { return nullptr; }
    static void Close(Type array) { ::LocalFree(array); }
};

// The arguments after the program's name, in Shift-JIS: read from the wide command line, since
// the C run-time's __argv is made in the ANSI code page. False when the line cannot be split or
// an argument has no Shift-JIS form (no path of Purgo's own making is such).
bool ReadArguments(std::vector<std::string>& arguments) {
    int count = 0;
    UniqueHandle<ArgumentArrayTraits> array(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!array)
        return false;
    for (int i = 1; i < count; ++i) {
        std::string argument;
        if (!ShiftJisFromWide(array.Get()[i], argument))
            return false;
        arguments.push_back(argument);
    }
    return true;
}

bool IsOption(const char* argument, const char* option) {
    return MbsCompareNoCase(argument, option) == 0;
}

int Run(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && IsOption(arguments[0].c_str(), CSelfRemover::FinishOption()))
        return CSelfRemover::Finish(arguments[1]);
    bool silent = false;
    for (const std::string& argument : arguments) {
        if (IsOption(argument.c_str(), "/S")) {
            silent = true;
        } else {
            AppMessageBox(nullptr, ("使えないオプションです: " + argument +
                                    "\r\n\r\n使えるのは /S (確認なしで削除する) だけです。")
                                       .c_str(),
                          MB_ICONERROR | MB_OK);
            return CUninstaller::kBadCommandLine;
        }
    }

    std::string ownPath;
    ModuleFilePath(nullptr, ownPath);
    const std::size_t backslash = MbsFindLastChar(ownPath, '\\');
    if (ownPath.empty() || backslash == std::string::npos) {
        if (!silent)
            AppMessageBox(nullptr, "アンインストーラーの場所がわかりません。", MB_ICONERROR | MB_OK);
        return CUninstaller::kRefused;
    }
    // The installation folder must not be Purgo's current directory while it is removed.
    std::string systemFolder;
    if (SystemFolderPath(systemFolder))
        ::SetCurrentDirectoryW(WideFromShiftJis(systemFolder).c_str());

    CFileOperator fileOperator;
    CUninstaller uninstaller(fileOperator, ownPath.substr(0, backslash), ownPath,
                             CUninstaller::SystemPlaces());
    if (!uninstaller.Load()) {
        if (!silent)
            AppMessageBox(nullptr, uninstaller.Message().c_str(), MB_ICONERROR | MB_OK);
        return CUninstaller::kRefused;
    }
    if (!silent && AppMessageBox(nullptr,
                                 "Quendo をアンインストールします。\r\n\r\nインストールした"
                                 "ファイルとショートカットを削除します。よろしいですか？",
                                 MB_ICONQUESTION | MB_YESNO) != IDYES)
        return CUninstaller::kCancelled;

    // The copy that removes Purgo's own file is started before anything is removed: should it
    // not start, nothing is, and Purgo can be run again.
    CSelfRemover selfRemover;
    if (uninstaller.OwnFileListed() && !selfRemover.Start(ownPath)) {
        if (!silent)
            AppMessageBox(nullptr,
                          "アンインストーラーの後片付けを準備できませんでした。\r\n\r\n"
                          "何も削除していません。",
                          MB_ICONERROR | MB_OK);
        return CUninstaller::kNotRemoved;
    }
    const int result = uninstaller.Remove();
    if (!silent)
        AppMessageBox(nullptr, uninstaller.Message().c_str(),
                      (result == CUninstaller::kNotRemoved ? MB_ICONERROR : MB_ICONINFORMATION) |
                          MB_OK);
    // Last, once nothing is shown any more: the copy removes them after this process has ended.
    // Folders that stay (a file came into one meanwhile) are no failure of the uninstallation,
    // whose record is gone.
    if (!uninstaller.SelfToRemove().empty()) {
        selfRemover.HandOver(uninstaller.SelfToRemove(), uninstaller.FoldersToRemove());
    } else {
        for (const std::string& folder : uninstaller.FoldersToRemove()) {
            if (!RemoveThroughHandle(folder, true))
                break;
        }
    }
    return result;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Look up DLLs in the system folder only: the folder Purgo runs from is being emptied, and
    // its copy runs from a temporary one.
    CSystemLibrary::RestrictSearch();
    // Elevated, it must not follow a junction that the user's unelevated processes made.
    RefuseUntrustedRedirection();
    try {
        std::vector<std::string> arguments;
        if (!ReadArguments(arguments))
            return CUninstaller::kBadCommandLine;
        return Run(arguments);
    } catch (...) {
        return CUninstaller::kNotRemoved;
    }
}
