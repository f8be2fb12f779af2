// The names of what an installation leaves beside its files for Purgo: the uninstall record
// (an INI file written through CParamFile, one list of strings) and the list of what the
// installation made (CUninstallList).
//
//   [Installed]
//   FileOrFolderCount=3
//   FileOrFolder000="C:\Program Files\Quendo"      the installation folder, always first
//   FileOrFolder001="...\Programs\Quendo"          a program group, or a start-up shortcut
//   ...
#pragma once

namespace UninstallRecord {

constexpr char kRecordFileName[] = "UinstInf.ini";
constexpr char kSection[] = "Installed";
constexpr char kItemsKey[] = "FileOrFolder";
constexpr char kListFileName[] = "UinstLst.txt";

} // namespace UninstallRecord
