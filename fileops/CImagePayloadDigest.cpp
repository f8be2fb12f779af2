#include "fileops/CImagePayloadDigest.h"

#include "payload/CPayloadDigestSlot.h"

bool CImagePayloadDigest::Read(HMODULE module) {
    digest_ = {};
    // The installer carries no MUI configuration that could send the loader to a language
    // file: the resource comes from the module's own mapped image.
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(CPayloadDigestSlot::kResourceId),
                                     MAKEINTRESOURCEW(CPayloadDigestSlot::kResourceType));
    HGLOBAL loaded = resource != nullptr ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return false;
    CPayloadDigestSlot slot;
    if (!slot.Read(static_cast<const unsigned char*>(bytes), ::SizeofResource(module, resource)) ||
        !slot.HasDigest())
        return false;
    digest_ = slot.GetDigest();
    return true;
}
