// Fixtures for the builder's tests, platform-free: a scratch folder, file helpers, a fake stub
// with real PE headers and a decoder over bytes in memory.
#pragma once

#include "CInstallerVerifier.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace builder_test {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("quendo-builder-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A path below the folder from a UTF-8 relative name with '/' between folders.
    std::filesystem::path operator/(const std::string& utf8) const {
        return path_ / std::filesystem::u8path(utf8);
    }

private:
    std::filesystem::path path_;
};

inline bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    return WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// Every name in folder, sorted.
inline std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

inline void Put(std::vector<unsigned char>& data, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        data[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A small x86-64 PE image: headers in the first 4096 bytes, a code section of 4096 bytes and a
// data section that ends at imageEnd; the file is fileSize bytes (cut off or with bytes behind
// the image when the two differ). Section bytes are filled with a pattern.
inline std::vector<unsigned char> MakeFakeStub(std::size_t fileSize, std::size_t imageEnd) {
    std::vector<unsigned char> stub(fileSize, 0);
    for (std::size_t i = 4096; i < fileSize; ++i)
        stub[i] = static_cast<unsigned char>(i * 7 + i / 251);
    stub[0] = 'M';
    stub[1] = 'Z';
    const std::size_t pe = 0x80;
    Put(stub, 0x3C, pe, 4);
    stub[pe] = 'P';
    stub[pe + 1] = 'E';
    Put(stub, pe + 4, 0x8664, 2); // machine
    Put(stub, pe + 6, 2, 2);      // sections
    Put(stub, pe + 20, 240, 2);   // size of the optional header (PE32+)
    const std::size_t optional = pe + 24;
    Put(stub, optional, 0x20B, 2);     // PE32+
    Put(stub, optional + 32, 4096, 4); // section alignment
    Put(stub, optional + 36, 4096, 4); // file alignment
    Put(stub, optional + 60, 4096, 4); // size of headers
    const std::size_t sections = optional + 240;
    const char* names[] = {".text", ".data"};
    const std::size_t offsets[] = {4096, 8192};
    const std::size_t sizes[] = {4096, imageEnd - 8192};
    for (int i = 0; i < 2; ++i) {
        const std::size_t header = sections + 40 * i;
        for (int c = 0; names[i][c] != '\0'; ++c)
            stub[header + c] = static_cast<unsigned char>(names[i][c]);
        Put(stub, header + 16, static_cast<std::uint32_t>(sizes[i]), 4);
        Put(stub, header + 20, static_cast<std::uint32_t>(offsets[i]), 4);
    }
    return stub;
}

inline std::vector<unsigned char> Separator() {
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    return std::vector<unsigned char>(separator, separator + kSeparatorSize);
}

// Decodes an installer held in memory the way the installer decodes its own file: up to a
// certificate table, with its integrity record checked.
inline PayloadStatus DecodeInstaller(const std::vector<unsigned char>& installer,
                                     std::vector<unsigned char>& decoded) {
    CInstallerVerifier verifier;
    return verifier.DecodeInstaller(installer, decoded) ? PayloadStatus::Decoded
                                                        : PayloadStatus::Damaged;
}

} // namespace builder_test
