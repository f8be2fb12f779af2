/*
 * Produces the bytes of an archive on demand. The constructor lays out the index and adds up the
 * total size; Read hands out the index and then, file by file, a size record and the content.
 * position_ counts all bytes, while file_ and inFile_ move only past the index, so one call may
 * cross several files and the next resumes where it stopped.
 */
#include "CArchiveStream.h"

#include "ShiftJisName.h"
#include "payload/ArchiveFormat.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kSizeRecord = kArchiveEntrySizeSize;

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + ToDisplayName(path) + "\"";
}

} // namespace

CArchiveStream::CArchiveStream(std::vector<File> files) : files_(std::move(files)) {
    AppendArchiveHeader(index_, files_.size());
    size_ = 0;
    for (const File& file : files_) {
        AppendArchiveName(index_, file.name);
        // The size record counts too: a file of 10 bytes adds 14.
        size_ += kSizeRecord + file.size;
    }
    size_ += index_.size();
}

bool CArchiveStream::Read(unsigned char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size && position_ < size_) {
        if (position_ < index_.size()) {
            const std::size_t count =
                std::min<std::size_t>(size - got, index_.size() - static_cast<std::size_t>(position_));
            std::copy_n(index_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer + got);
            got += count;
            position_ += count;
            continue;
        }
        const File& file = files_[file_];
        if (inFile_ < kSizeRecord) {
            if (inFile_ == 0) {
                sizeRecord_.clear();
                AppendArchiveEntrySize(sizeRecord_, file.size);
            }
            buffer[got++] = sizeRecord_[static_cast<std::size_t>(inFile_)];
            ++inFile_;
            ++position_;
            // The file is opened only once its size record is out, so one file is open at a time.
            // An empty file is opened as well, for the check of its end below.
            if (inFile_ == kSizeRecord) {
                open_ = std::ifstream(file.diskPath, std::ios::binary);
                if (!open_)
                    return Fail(Quoted(file.diskPath) + ": cannot be read");
            }
        } else {
            // At least one byte is left here, because a finished file is left at once below. With
            // a size of 10 and inFile_ at 9, 5 bytes remain.
            const std::uint64_t left = kSizeRecord + file.size - inFile_;
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size - got, left));
            if (!ReadFromFile(buffer + got, count))
                return false;
            got += count;
            inFile_ += count;
            position_ += count;
        }
        // For an empty file this holds right after the size record, without any content read.
        if (inFile_ == kSizeRecord + file.size) {
            // The file must end where its size said: one that grew since it was checked would
            // otherwise lose its tail unnoticed.
            if (open_.peek() != std::char_traits<char>::eof())
                return Fail(Quoted(file.diskPath) + ": changed while it was read");
            open_.close();
            ++file_;
            inFile_ = 0;
        }
    }
    return true;
}

bool CArchiveStream::ReadFromFile(unsigned char* buffer, std::size_t size) {
    const File& file = files_[file_];
    open_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(open_.gcount()) != size)
        return Fail(Quoted(file.diskPath) + (open_.eof() ? ": changed while it was read"
                                                         : ": cannot be read"));
    return true;
}

bool CArchiveStream::Fail(const std::string& text) {
    errorText_ = text;
    return false;
}
