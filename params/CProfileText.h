// The text of a private-profile (INI) file in Shift-JIS bytes, changed one key at a time and laid
// out as the system's profile writer lays out the file it rewrites.
//
// The uninstall record must be Shift-JIS whatever the ANSI code page, and the system's writer
// turns the text into the ANSI code page (WritePrivateProfileStringW writes a new file in it
// too), so the parameter store makes the file's bytes itself with this class. The layout is the
// one WritePrivateProfileStringA gave under code page 932, the uninstall record's format: on
// reading, blank lines are dropped and the blanks around section names, keys and values are
// trimmed; every line is written back as "[section]", "key=value" or a lone "key", each ending in
// CR LF, lines before the first section first, without a header. A UTF-8 byte-order mark at the
// start stays.
//
// Platform-free: a byte string in, a byte string out.
#pragma once

#include <string>
#include <vector>

class CProfileText {
public:
    // Takes the bytes of an existing file ("" for a new one). Lines may end in CR LF, CR or LF.
    explicit CProfileText(const std::string& bytes);

    // Sets key in section to value. Section and key names are found ignoring the case of ASCII
    // letters only, the first of several alike counts; a key that is there keeps its place and
    // its spelling, a new key goes to the end of its section, a new section to the end of the
    // text. Names and value are trimmed of blanks first. False when the key already held
    // exactly that value: then the text is unchanged and the file need not be written.
    bool Set(const std::string& section, const std::string& key, const std::string& value);

    // The value of key in section as written (trimmed, quotes and all), found as Set finds
    // them: the first section of that name, its first key of that name. False when the section
    // or the key is absent, or the key has no '='. Lines before the first section are in none.
    bool Get(const std::string& section, const std::string& key, std::string& value) const;

    // The whole text as the file's bytes.
    std::string Bytes() const;

private:
    struct Key {
        std::string name;
        bool hasValue = false;
        std::string value;
    };
    struct Section {
        std::string name;
        // False for the lines before the first section, written without a header.
        bool headed = false;
        std::vector<Key> keys;
    };

    std::string byteOrderMark_;
    std::vector<Section> sections_;
};
