// A resource's bytes in a PE file, found through the resource directory that the PE headers
// name (data directory 2) as the loader finds it: type, then id, then the first language.
// Platform-free: the builder finds the stub's payload digest slot with it, --verify the slot of
// a finished installer.
#pragma once

#include <cstddef>
#include <cstdint>

// Looks for the resource of the numeric type and id in the file's bytes. True, with the
// resource's offset and size in the file, when it is there and its bytes lie in the file.
bool FindPeResource(const unsigned char* file, std::size_t size, std::uint16_t type,
                    std::uint16_t id, std::uint64_t& offset, std::uint32_t& length);
