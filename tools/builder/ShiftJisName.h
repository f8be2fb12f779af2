// Converts file and folder names from the disk's encoding to the Shift-JIS (code page 932) of
// the archive: on Linux the names are UTF-8 bytes, on Windows UTF-16. The only code of the
// builder that differs between the two.
#pragma once

#include <filesystem>
#include <string>

// Converts one file or folder name. False when some character has no Shift-JIS form, or when
// the Shift-JIS form would read back as another character (the installer would then create the
// file under a different name than the one on the disk).
bool ToShiftJisName(const std::filesystem::path& component, std::string& shiftJis);

// The path as UTF-8, for messages; characters that cannot be shown become '?'.
std::string ToDisplayName(const std::filesystem::path& path);
