// An uninstall record of two paths that hold double-byte characters with a 0x5C trail byte
// (ソ 83 5C, 表 95 5C, 能 94 5C, 予 97 5C), and the bytes that WritePrivateProfileStringA wrote
// for it under code page 932 (Wine, ja_JP.UTF-8), recorded once.
#pragma once

namespace japanese_record {

constexpr const char* kItems[] = {"C:\\Program Files\\ソフト表",
                                  "C:\\Users\\能力\\Start Menu\\Programs\\予定"};

constexpr char kBytes[] =
    "[Installed]\r\nFileOrFolderCount=2\r\nFileOrFolder000=\"C:\\Program Files\\\x83"
    "\\\x83"
    "t\x83"
    "g\x95"
    "\\\"\r\nFileOrFolder001=\"C:\\Users\\\x94"
    "\\\x97"
    "\xCD"
    "\\Start Menu\\Programs\\\x97"
    "\\\x92"
    "\xE8"
    "\"\r\n";

} // namespace japanese_record
