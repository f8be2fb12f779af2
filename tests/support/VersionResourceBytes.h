// Version resources (VS_VERSIONINFO) as bytes, laid out as the resource compiler writes them,
// for the reader's tests and the fuzzer's seeds: each block's length, value length and type, its
// UTF-16 key with a terminator, padding to 4 bytes, the value, padding, then its children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace version_bytes {

struct Block {
    std::string key; // ASCII
    std::string value;
    std::uint16_t valueLength = 0; // UTF-16 units for a text value, bytes for a binary one
    std::uint16_t type = 0;        // 1: text
    std::vector<Block> children;
};

inline void Append16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Pad4(std::string& out) {
    while (out.size() % 4 != 0)
        out += '\0';
}

// A text value with its terminator, from UTF-16 units.
inline Block Text(const std::string& key, const std::u16string& value) {
    Block block{key, std::string(), static_cast<std::uint16_t>(value.size() + 1), 1, {}};
    for (char16_t c : value)
        Append16(block.value, c);
    Append16(block.value, 0);
    return block;
}

inline Block Binary(const std::string& key, const std::string& value) {
    return Block{key, value, static_cast<std::uint16_t>(value.size()), 0, {}};
}

inline Block Node(const std::string& key, std::vector<Block> children, std::uint16_t type = 1) {
    return Block{key, std::string(), 0, type, std::move(children)};
}

inline std::string Bytes(const Block& block) {
    std::string out(6, '\0');
    for (char c : block.key)
        Append16(out, static_cast<unsigned char>(c));
    Append16(out, 0);
    Pad4(out);
    out += block.value;
    for (const Block& child : block.children) {
        Pad4(out);
        out += Bytes(child);
    }
    std::string header;
    Append16(header, static_cast<std::uint32_t>(out.size()));
    Append16(header, block.valueLength);
    Append16(header, block.type);
    out.replace(0, 6, header);
    return out;
}

// The resource of a program: the fixed file information, a string table (language 0x0411, code
// page 1200) with the given texts, and the translation table.
inline std::string Resource(const std::vector<Block>& texts, bool varFileInfoFirst = false) {
    std::string fixed(52, '\0');
    fixed[0] = '\xBD';
    fixed[1] = '\x04';
    fixed[2] = '\xEF';
    fixed[3] = '\xFE';
    const Block strings = Node("StringFileInfo", {Node("041104b0", texts)});
    const Block variables = Node("VarFileInfo", {Binary("Translation", std::string("\x11\x04\xB0\x04", 4))});
    Block root = Binary("VS_VERSION_INFO", fixed);
    root.children = varFileInfoFirst ? std::vector<Block>{variables, strings}
                                     : std::vector<Block>{strings, variables};
    return Bytes(root);
}

} // namespace version_bytes
