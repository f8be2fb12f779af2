// The headers of a PE image (a Windows program) as they stand at the start of its file: the DOS
// header's pointer (e_lfanew) to the PE signature, the file header, the fields of the optional
// header that this system reads, and the section table. Platform-free: the installer finds its
// certificate table with it, the builder checks its stub with it.
//
// Every field is read only from the bytes given and only where the headers' own sizes say it
// is; a field that does not lie there reads as absent, never as a value from elsewhere.
#pragma once

#include "payload/ByteOrder.h"

#include <cstddef>
#include <cstdint>

class CPeHeaders {
public:
    enum class Kind { Unknown, Pe32, Pe32Plus };

    struct Section {
        char name[9] = {}; // up to 8 bytes and a terminator
        std::uint32_t virtualSize = 0;
        std::uint32_t virtualAddress = 0;
        std::uint32_t rawSize = 0;
        std::uint32_t rawPointer = 0;
    };

    struct Directory {
        std::uint32_t address = 0; // an RVA, but a file offset for the security directory
        std::uint32_t size = 0;
        std::uint64_t entryEnd = 0; // the file offset just behind the directory's entry
    };

    // Reads the headers from the first size bytes of a file, which must stay in place while the
    // object is asked. False unless they hold "MZ", a PE signature where e_lfanew points and a
    // whole file header behind it.
    bool Read(const unsigned char* data, std::size_t size);

    std::uint16_t GetSectionCount() const { return sectionCount_; }
    // The optional header's place and its size as the file header declares it.
    std::uint64_t GetOptionalHeaderOffset() const { return optionalOffset_; }
    std::uint16_t GetOptionalHeaderSize() const { return optionalSize_; }
    // PE32 or PE32+ by the optional header's magic; Unknown for another magic or none.
    Kind GetKind() const;

    // SizeOfHeaders (at the same place in PE32 and PE32+). False when the optional header is
    // declared too small to hold it or it lies beyond the bytes.
    bool GetSizeOfHeaders(std::uint32_t& value) const;
    // Data directory index (IMAGE_DIRECTORY_ENTRY_*). False for an image of unknown kind, when
    // the optional header is declared too small for the entry, the entry lies beyond the bytes,
    // or NumberOfRvaAndSizes does not reach it.
    bool GetDirectory(std::uint32_t index, Directory& directory) const;
    // The section table lies wholly inside the bytes.
    bool HoldsSectionTable() const;
    // Section index of the section table. False when the table does not lie wholly inside the
    // bytes, or there is no such section.
    bool GetSection(std::uint16_t index, Section& section) const;

private:
    std::uint32_t Read32(std::uint64_t offset) const { return ReadLittleEndian32(data_ + offset); }
    std::uint16_t Read16(std::uint64_t offset) const { return ReadLittleEndian16(data_ + offset); }
    bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset + size <= size_; }

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint16_t sectionCount_ = 0;
    std::uint64_t optionalOffset_ = 0;
    std::uint16_t optionalSize_ = 0;
};
