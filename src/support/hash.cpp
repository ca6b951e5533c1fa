#include "support/hash.h"

#include "support/codec.h"
#include "support/verify.h"

// The digests are made with the algorithms' own functions. Through the provider layer instead, the first
// digest loads the library's configuration and registers every algorithm it has, which took two megabytes
// of its pages and a hundred and fifty kilobytes of heap for as long as the program ran, for two digests.
// The one-call SHA1 and SHA256 go through that layer too. The library still ships these functions but marks
// them deprecated, which is all that the next line silences, here and whatever the build's warnings.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <bit>
#include <cstring>

namespace quorbin {
namespace {

static_assert(std::endian::native == std::endian::little);

using SipState = std::array<uint64_t, 4>;
constexpr size_t word_size = sizeof(uint64_t);

void sip_round(SipState& state) {
    auto& [v0, v1, v2, v3] = state;
    v0 += v1;
    v1 = std::rotl(v1, 13) ^ v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = std::rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = std::rotl(v1, 17) ^ v2;
    v2 = std::rotl(v2, 32);
}

void absorb(SipState& state, uint64_t word) {
    state[3] ^= word;
    sip_round(state);
    state[0] ^= word;
}

template <typename Integer>
std::string_view bytes_of(const Integer& value) {
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

template <size_t size, typename Context>
std::string hex_digest(std::string_view bytes, int (*init)(Context*),
                       int (*update)(Context*, const void*, size_t), int (*final)(unsigned char*, Context*)) {
    Context context;
    unsigned char digest[size];
    VERIFY(init(&context) == 1 && update(&context, bytes.data(), bytes.size()) == 1 &&
           final(digest, &context) == 1);
    return encode_hex({reinterpret_cast<const char*>(digest), size});
}

}  // namespace

SipHasher::SipHasher(uint64_t key0, uint64_t key1)
    : state_{key0 ^ 0x736f6d6570736575, key1 ^ 0x646f72616e646f6d, key0 ^ 0x6c7967656e657261,
             key1 ^ 0x7465646279746573} {}

SipHasher& SipHasher::write(std::string_view bytes) {
    for (; !bytes.empty() && size_ % word_size != 0; bytes.remove_prefix(1))
        write_u8(bytes.front());

    SipState state = state_;  // A local stays in registers; the member might alias `bytes`.
    size_ += bytes.size() - bytes.size() % word_size;
    for (; bytes.size() >= word_size; bytes.remove_prefix(word_size)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data(), word_size);
        absorb(state, word);
    }
    state_ = state;

    for (const char byte : bytes)
        write_u8(byte);
    return *this;
}

SipHasher& SipHasher::write_string(std::string_view text) {
    return write(text).write_u8(0xFF);
}

SipHasher& SipHasher::write_u8(uint8_t value) {
    tail_ |= uint64_t{value} << 8 * (size_ % word_size);
    if (++size_ % word_size == 0) {
        absorb(state_, tail_);
        tail_ = 0;
    }
    return *this;
}

SipHasher& SipHasher::write_u32(uint32_t value) {
    return write(bytes_of(value));
}

SipHasher& SipHasher::write_u64(uint64_t value) {
    return write(bytes_of(value));
}

uint64_t SipHasher::finish() const {
    SipState state = state_;
    absorb(state, tail_ | size_ << 56);
    state[2] ^= 0xFF;
    for (int round = 0; round < 3; ++round)
        sip_round(state);
    return state[0] ^ state[1] ^ state[2] ^ state[3];
}

uint64_t sip_hash(std::string_view bytes) {
    return SipHasher().write(bytes).finish();
}

uint64_t sip_hash_string(std::string_view text) {
    return SipHasher().write_string(text).finish();
}

std::string sha1_hex(std::string_view bytes) {
    return hex_digest<SHA_DIGEST_LENGTH>(bytes, SHA1_Init, SHA1_Update, SHA1_Final);
}

std::string sha256_hex(std::string_view bytes) {
    return hex_digest<SHA256_DIGEST_LENGTH>(bytes, SHA256_Init, SHA256_Update, SHA256_Final);
}

}  // namespace quorbin
