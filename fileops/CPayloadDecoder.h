// Decodes the payload appended to an installer's executable into a file: finds the separator,
// checks the container header and writes the decoded blocks (the multi-file archive). In a
// signed installer the payload ends where the certificate table begins.
#pragma once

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

    WORD GetErrorCode() const { return errorCode_; }

private:
    WORD errorCode_ = 0;
};
