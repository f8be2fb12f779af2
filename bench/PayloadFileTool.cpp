// Makes and decodes payload files on disk, streaming both ways, for measuring the decoder's
// peak memory on payloads of different sizes (run it under /usr/bin/time -v).
//
//   payload_file_tool make <payload> <MiB> <file>...   a 0x50000-byte image, the separator and
//                                                       a container of the files, repeated
//                                                       until <MiB> MiB of decoded data
//   payload_file_tool decode <payload> <output>        decodes as the installer does
#include "payload/PayloadCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePtr Open(const char* path, const char* mode) {
    return FilePtr(std::fopen(path, mode), &std::fclose);
}

class FileSource : public PayloadSource {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        return std::fread(buffer, 1, size, file_);
    }

private:
    std::FILE* file_;
};

class FileSink : public PayloadSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    void Write(const unsigned char* data, std::size_t size) override {
        std::fwrite(data, 1, size, file_);
    }

private:
    std::FILE* file_;
};

// Encodes in pieces of whole blocks, so the tool's own memory stays small as well.
int Make(const char* payloadPath, std::size_t mebibytes, char** files, int fileCount) {
    FilePtr out = Open(payloadPath, "wb");
    if (!out)
        return 2;
    std::vector<unsigned char> bytes(0x50000, 0);
    bytes.resize(bytes.size() + kSeparatorSize);
    GetPayloadSeparator(bytes.data() + 0x50000);
    WriteContainerHeader(bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());

    const std::size_t wanted = mebibytes << 20;
    const std::size_t pieceSize = 1024 * kDefaultBlockSize;
    std::vector<unsigned char> piece;
    std::size_t written = 0;
    for (int index = 0; written < wanted; index = (index + 1) % fileCount) {
        FilePtr in = Open(files[index], "rb");
        if (!in)
            return 2;
        std::vector<unsigned char> buffer(pieceSize);
        for (;;) {
            const std::size_t room = std::min(pieceSize - piece.size(), wanted - written);
            const std::size_t got = std::fread(buffer.data(), 1, room, in.get());
            if (got == 0)
                break;
            piece.insert(piece.end(), buffer.begin(), buffer.begin() + got);
            written += got;
            if (piece.size() == pieceSize || written == wanted) {
                bytes.clear();
                EncodeBlocks(piece.data(), piece.size(), bytes);
                std::fwrite(bytes.data(), 1, bytes.size(), out.get());
                piece.clear();
            }
            if (written == wanted)
                break;
        }
    }
    return 0;
}

int Decode(const char* payloadPath, const char* outputPath) {
    FilePtr in = Open(payloadPath, "rb");
    FilePtr out = Open(outputPath, "wb");
    if (!in || !out)
        return 2;
    FileSource source(in.get());
    FileSink sink(out.get());
    const PayloadStatus status = DecodePayload(source, sink);
    return status == PayloadStatus::Decoded ? 0 : 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], std::strtoul(argv[3], nullptr, 10), argv + 4, argc - 4);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s make <payload> <MiB> <file>... | decode <payload> <output>\n",
                 argv[0]);
    return 1;
}
