#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorbin {

/// SipHash-1-3, fed piece by piece. It is the same in every run and on every machine, so it can name files.
class SipHasher {
public:
    explicit SipHasher(uint64_t key0 = 0, uint64_t key1 = 0);

    SipHasher& write(std::string_view bytes);
    /// The bytes and then 0xFF, which no UTF-8 holds: "ab", "c" and "a", "bc" hash differently.
    SipHasher& write_string(std::string_view text);
    /// Integers are fed with their lowest byte first.
    SipHasher& write_u8(uint8_t value);
    SipHasher& write_u32(uint32_t value);
    SipHasher& write_u64(uint64_t value);

    /// The hash of everything so far. More can be written afterwards.
    uint64_t finish() const;

private:
    std::array<uint64_t, 4> state_;
    uint64_t tail_ = 0;  // The bytes after the last whole word.
    uint64_t size_ = 0;
};

/// One `write`, and one `write_string`, with zero keys.
uint64_t sip_hash(std::string_view bytes);
uint64_t sip_hash_string(std::string_view text);

/// Digests in lower-case hexadecimal.
std::string sha1_hex(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

/// Mixes the `std::hash` of several values, for the keys of hash tables. It may differ from run to run.
template <typename... Values>
size_t hash_of(const Values&... values) {
    constexpr size_t golden_ratio = 0x9E37'79B9'7F4A'7C15;
    size_t hash = 0;
    ((hash = (hash ^ std::hash<Values>()(values)) * golden_ratio + 1, hash ^= hash >> 32), ...);
    return hash;
}

}  // namespace quorbin
