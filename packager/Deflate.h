#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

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

// A libzip source of bytes deflated already: its stat names the method,
// size and CRC, so the archive copies the data as it is.  `deflated` must
// live until the archive is closed.  nullptr when libzip fails (the
// archive's error says why).
zip_source* DeflatedZipSource(zip* archive, const Deflated& deflated);

// A list of byte strings deflated by whichever threads call Work, each
// taking the next one nobody has taken: a thread that is done with other
// work joins in.  Inputs without a value are left alone.
class SharedDeflation {
public:
    explicit SharedDeflation(std::vector<std::optional<std::string_view>> inputs)
        : inputs_(std::move(inputs)), results_(inputs_.size()) {}

    void Work();

    // Once every Work has returned.
    const std::vector<Deflated>& Results() const { return results_; }

private:
    std::vector<std::optional<std::string_view>> inputs_;
    std::vector<Deflated> results_;
    std::atomic<size_t> next_{0};
};

}  // namespace xq
