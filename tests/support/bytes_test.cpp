/*
 * Pins hashing, gzip, codecs, data URLs, legacy encodings and random ids to fixed values, round
 * trips and refusals of damaged input. The heap's operators are replaced for the whole program, so
 * that an allocation through them leaves its size in one shared atomic if it is the largest yet.
 * One gzip test resets that value just before a refused decompression and reads it right after.
 * With the thread sanitizer, both the operators and that check are left out.
 */
#include "support/codec.h"
#include "support/gzip.h"
#include "support/hash.h"
#include "support/legacy_encoding.h"
#include "support/random.h"
#include "support/regex.h"
#include "testing/results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace {

/// The largest block asked of the heap since the last reset, to see what a reader holds at its worst.
std::atomic<size_t> largest_allocation{0};

}  // namespace

// The thread sanitizer's runtime defines the heap's operators itself, and a program linked with it cannot
// replace them.
#if defined(__SANITIZE_THREAD__)
#define QUORBIN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORBIN_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifndef QUORBIN_SANITIZER_ALLOCATOR
void* operator new(size_t size) {
    size_t seen = largest_allocation.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends as soon as another thread has recorded a
    // block at least as large.
    while (seen < size && !largest_allocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    // malloc may return null for zero bytes, which would be taken for an exhausted heap, so one
    // byte is asked for instead.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
#endif

namespace quorbin {
namespace {

using test::must;

TEST(Hash, MatchesOtherImplementations) {
    EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Many blocks, and a length that does not fill the last.
    const std::string million(1'000'000, 'a');
    EXPECT_EQ(sha1_hex(million), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(sha256_hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(sip_hash_string("main.tex"), 0xba06427856c23fbbu);

    const std::string_view text = "The quick brown fox jumps over the lazy dog";
    // A cut at 0 or 43 makes one of the writes empty; a cut such as 3 leaves a partial word that
    // the next write must carry on.
    for (size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(SipHasher().write(text.substr(0, cut)).write(text.substr(cut)).finish(),
                  0x8df676d3d00c451eu);
}

TEST(Gzip, RoundTripsWithAFixedHeader) {
    std::minstd_rand random;
    std::string noise(200'000, '\0');
    std::ranges::generate(noise, std::ref(random));
    for (const std::string& bytes : {std::string(), std::string(1 << 16, 'a'), noise}) {
        const std::string compressed = gzip::compress(bytes);
        // The four bytes after the flags are the modification time; left at zero, they keep the
        // output from depending on the clock.
        EXPECT_EQ(encode_hex(compressed.substr(0, 10)), "1f8b08000000000000ff");
        EXPECT_EQ(must(gzip::decompress(compressed)), bytes);
    }
    EXPECT_EQ(must(gzip::decompress(gzip::compress("one ") + gzip::compress("two"))), "one two");
}

TEST(Gzip, RefusesDamagedAndOversizedStreams) {
    std::string compressed = gzip::compress("a thesis worth keeping");
    for (size_t size = 0; size < compressed.size(); ++size)
        EXPECT_FALSE(gzip::decompress(compressed.substr(0, size))) << size;
    EXPECT_FALSE(gzip::decompress(compressed, 10));
    // Byte 14 lies past the ten-byte header, so the flipped bit damages what follows it.
    compressed[14] ^= 1;
    EXPECT_FALSE(gzip::decompress(compressed));
}

TEST(Gzip, HoldsNoMoreThanTheLimitOfAStreamItRefuses) {
    constexpr size_t limit = 3'000'000;
    const std::string packed = gzip::compress(std::string(8 * limit, 'x'));
    // Reset only now, since building the 24,000,000 bytes to compress asks for a far larger block
    // than the limit.
    largest_allocation = 0;
    EXPECT_FALSE(gzip::decompress(packed, limit));
#ifndef QUORBIN_SANITIZER_ALLOCATOR
    // One byte over the limit tells that the stream goes on; the other is the string's terminator.
    EXPECT_LE(largest_allocation.load(), limit + 2);
#endif

    const std::string exact(limit, 'y');
    EXPECT_EQ(must(gzip::decompress(gzip::compress(exact), limit)), exact);
}

TEST(Codec, DecodesBase64AndPercentEscapes) {
    EXPECT_EQ(decode_base64("TWFu\n+/8="), "Man\xfb\xff");
    EXPECT_EQ(decode_base64("TQ"), "M");
    // A lone character holds six bits, less than a byte; the others have half their padding,
    // padding inside, and a character of the URL-safe alphabet.
    for (const char* damaged : {"T", "TQ=", "T=Q=", "TW-u"})
        EXPECT_EQ(decode_base64(damaged), std::nullopt) << damaged;

    EXPECT_EQ(percent_encode("/a b/é%.tex", "/"), "/a%20b/%C3%A9%25.tex");
    // Decoding runs once: `%2525` gives `%25`, not `%`, and escapes without two hex digits stay as
    // written.
    EXPECT_EQ(percent_decode("%c3%A9%2525%zz%+1%4"), "é%25%zz%+1%4");
}

TEST(Codec, ReadsDataUrls) {
    const auto read = [](std::string_view url) {
        const auto data = parse_data_url(url);
        return data ? data->mime_type + " " + data->bytes : "nothing";
    };
    // The parameter and the fragment are dropped, and `TWE%3D` becomes `TWE=` before base64 gives
    // `Ma`.
    EXPECT_EQ(read("DATA:Image/PNG;x=1;Base64,TWE%3D#part"), "image/png Ma");
    EXPECT_EQ(read("data:,a%20b,c"), "text/plain a b,c");
    for (const char* url : {"data:image/png;base64,?", "data:image/png", "http://a/b,c", ""})
        EXPECT_EQ(read(url), "nothing");
}

TEST(LegacyEncoding, RoundTripsEveryByteAndNamesWhatDoesNotFit) {
    using enum LegacyEncoding;
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    for (const LegacyEncoding encoding : {Latin1, Windows1252})
        EXPECT_EQ(encode_legacy(decode_legacy(bytes, encoding), encoding), bytes);

    // Byte 0x81 has no character in Windows-1252 and becomes U+0081, so that it can be encoded
    // back.
    EXPECT_EQ(decode_legacy("\x80\x81\x8e\x93\x9f\xe9", Windows1252), "€\xc2\x81Ž“Ÿé");
    EXPECT_EQ(encode_legacy("é€α", Latin1), std::unexpected(U'€'));
    // The euro sign takes byte 0x80 here, which leaves none for U+0080.
    EXPECT_EQ(encode_legacy("é€\xc2\x80", Windows1252), std::unexpected(U'\x80'));
}

TEST(Random, MakesDistinctVersion4Uuids) {
    const std::string id = random_uuid();
    EXPECT_TRUE(Regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").is_match(id))
        << id;
    EXPECT_NE(random_uuid(), id);
}

}  // namespace
}  // namespace quorbin
