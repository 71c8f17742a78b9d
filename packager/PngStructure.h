#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace xq {

// Reads up to `count` bytes of a file from `offset` (fewer at its end).
using ReadAt = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// Why a file of `size` bytes that calls itself a PNG cannot be decoded,
// or empty when its structure holds: the signature, an IHDR chunk first
// giving a size a reader can decode, every chunk inside the file, an IEND
// chunk.  Reads the chunk headers
// only, one after another; checksums and image data are not looked at.
std::string PngFault(std::uint64_t size, const ReadAt& read);

}  // namespace xq
