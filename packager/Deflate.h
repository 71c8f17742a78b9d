#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xq {

// Bytes deflated ahead of the archive's writing, so that several threads
// can share the work: raw deflate as zip entries hold it, with the CRC-32
// and size of the original.
struct Deflated {
    std::string Data;
    std::uint32_t Crc = 0;
    std::uint64_t Size = 0;
};

// Deflates at zlib's default level; throws std::runtime_error when zlib
// fails.
Deflated Deflate(std::string_view bytes);

}  // namespace xq
