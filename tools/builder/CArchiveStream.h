// The "MCA" archive of a list of files, produced piece by piece as it is read: the index of
// names first, then each file's size and content straight from the disk. Nothing but the index
// and the piece being read is held in memory, whatever the files' sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class CArchiveStream {
public:
    struct File {
        std::filesystem::path diskPath;
        std::string name;   // the entry's name, Shift-JIS
        std::uint64_t size; // as seen when the files were checked; read must find the same
    };

    // The files must fit the archive format (at most 255, names and sizes within its limits).
    explicit CArchiveStream(std::vector<File> files);

    // Total bytes of the archive.
    std::uint64_t Size() const { return size_; }
    // Bytes handed out so far.
    std::uint64_t Position() const { return position_; }

    // Fills buffer with the next bytes of the archive: exactly size bytes, fewer only at its
    // end. False when a file cannot be read, or no longer has the size it had when checked
    // (GetErrorText names it); the archive cannot then be completed.
    bool Read(unsigned char* buffer, std::size_t size, std::size_t& got);

    const std::string& GetErrorText() const { return errorText_; }

private:
    bool ReadFromFile(unsigned char* buffer, std::size_t size);
    bool Fail(const std::string& text);

    std::vector<File> files_;
    std::vector<unsigned char> index_; // "MCA", the count and the name records
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;

    // Where the reading stands past the index: the file, and within it the 4-byte size
    // record (0..3, handed out from sizeRecord_) or the content (4 on).
    std::size_t file_ = 0;
    std::uint64_t inFile_ = 0;
    std::vector<unsigned char> sizeRecord_;
    std::ifstream open_;
    std::string errorText_;
};
