// Decodes the payload appended to an installer's executable into a file: finds the separator,
// checks the container header and writes the decoded blocks (the multi-file archive). In a
// signed installer the payload ends where the certificate table begins. With an integrity
// record the decoder takes exactly the container that the record names (CInstallerLayout).
#pragma once

#include "payload/CSha256.h"
#include "winlib/UniqueHandle.h"

#include <windows.h>

class CPayloadDecoder {
public:
    // Error codes left by a failed Decode.
    enum : WORD {
        kErrorInvalidPath = 1,   // a path is missing or 260 bytes or longer
        kErrorOpenSource = 2,    // the source cannot be opened for reading
        kErrorCreateOutput = 3,  // the output cannot be created
        kErrorDamagedPayload = 4, // the container breaks the rules of its stream
        kErrorIntegrity = 5       // the integrity record does not match the container
    };

    CPayloadDecoder() = default;
    virtual ~CPayloadDecoder() = default;
    CPayloadDecoder(const CPayloadDecoder&) = delete;
    CPayloadDecoder& operator=(const CPayloadDecoder&) = delete;

    // Fills buffer with the 16 separator bytes, without a terminator.
    static void GetSeparator(unsigned char* buffer);

    // Decodes the payload of sourcePath into outputPath, which is created or replaced. A
    // source without a separator, or with a header of another magic or version, is no error:
    // the result is true and the output stays empty. A damaged container gives false with
    // code 4; the output then holds what was decoded before the fault. When an integrity
    // record ends the content and its length or checksum does not match, nothing is decoded:
    // false with code 5 and an empty output.
    bool Decode(const char* sourcePath, const char* outputPath);
    // The same into a file open for writing (and for reading, when the caller splits it through
    // the same handle); what it held is replaced. Codes as above, 3 for an invalid handle.
    bool Decode(const char* sourcePath, const UniqueFile& output);

    // The payload must be the one that digest was taken of: the SHA-256 of the container and
    // its integrity record (CPayloadDigestSlot), as the installer's signed image holds it. A
    // payload without a sound record, or with another digest, is refused with code 5 and an
    // empty output, as is a run where the platform's hash cannot be had.
    void RequireDigest(const CSha256::Digest& digest) {
        digestRequired_ = true;
        digest_ = digest;
    }

    WORD GetErrorCode() const { return errorCode_; }

private:
    bool DecodeOpen(HANDLE source, HANDLE output);

    WORD errorCode_ = 0;
    bool digestRequired_ = false;
    CSha256::Digest digest_ = {};
};
