// The payload digest in a mapped program image: the installer's own, which the loader mapped
// from the file that was signed and whose signature UAC showed. It is read from memory, never
// from the file, which another process may have renamed or exchanged since.
#pragma once

#include "payload/CSha256.h"

#include <windows.h>

class CImagePayloadDigest {
public:
    // Reads the digest slot (CPayloadDigestSlot) of module's image; null is the program's own.
    // False when the image has no slot or an empty one: its payload is not bound.
    bool Read(HMODULE module = nullptr);

    const CSha256::Digest& GetDigest() const { return digest_; }

private:
    CSha256::Digest digest_ = {};
};
