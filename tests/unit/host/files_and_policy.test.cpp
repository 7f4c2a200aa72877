// The embedded file table (lookup, decompression) and the content security
// policy built from the script hashes and the allowed origins.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/file_table.h"
#include "host/policy.h"

namespace zl::host {
namespace {

// Packs small texts with Brotli, looks them up by request path and unpacks them again, then checks
// the text of the content security policy. The file tests share a Fixture whose table entries
// point at the packed bytes, as a built-in table would. The policy tests need no files: they pass
// hashes and origins in and compare the resulting header text.
std::string brotli(const std::string& text) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written, to which the buffer
    // is then cut.
    size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// The entries point into the two strings, so these must be declared before `files` and stay
// unchanged, and a copied Fixture would still point into the first one. The last number of an
// entry is the unpacked length: 19 for the script's text.
struct Fixture {
    std::string index = brotli("<!doctype html><title>z</title>");
    std::string script = brotli("export const x = 1;");
    std::vector<EmbeddedFile> files{
        {"/index.html", reinterpret_cast<const std::uint8_t*>(index.data()), index.size(), 31},
        {"/assets/index-1a2b3c4d.js", reinterpret_cast<const std::uint8_t*>(script.data()),
         script.size(), 19},
    };
};

TEST(FileTable, ServesOnlyTableEntriesWithTheRootAsTheEntryDocument) {
    Fixture fixture;
    struct Case {
        const char* request;
        const char* served;  // nullptr: nothing
    };
    // A query or fragment is cut off before the lookup, so "/?debug" becomes "/" and finds the
    // entry document. Beyond that the path must equal an entry: dots are not resolved, case counts
    // and the leading slash is required.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/?debug", "/index.html"},
        {"/assets/index-1a2b3c4d.js?v=2#top", "/assets/index-1a2b3c4d.js"},
        {"/assets/index-1a2b3c4e.js", nullptr},
        {"/assets/../index.html", nullptr},
        {"/INDEX.HTML", nullptr},
        {"index.html", nullptr},
    };
    for (const Case& c : cases) {
        const EmbeddedFile* file = findFile(fixture.files, c.request);
        if (c.served) {
            ASSERT_NE(file, nullptr) << c.request;
            EXPECT_EQ(file->path, c.served) << c.request;
        } else {
            EXPECT_EQ(file, nullptr) << c.request;
        }
    }
}

TEST(FileTable, DecompressesIntactFilesAndRejectsDamagedOnes) {
    Fixture fixture;
    EXPECT_EQ(decompress(fixture.files[1]), "export const x = 1;");

    EmbeddedFile wrongSize = fixture.files[1];
    // One byte less than the real 19, and later 40: the stated length must match exactly, neither
    // a limit nor a hint.
    wrongSize.originalSize = 18;
    EXPECT_FALSE(decompress(wrongSize));
    wrongSize.originalSize = 40;
    EXPECT_FALSE(decompress(wrongSize));

    EmbeddedFile truncated = fixture.files[1];
    // Only the copied entry shrinks; the packed bytes it shares with the fixture stay whole.
    truncated.size /= 2;
    EXPECT_FALSE(decompress(truncated));

    std::string garbage = "\xff\xfe not brotli at all";
    EmbeddedFile corrupt{"/x.js", reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size(), 19};
    EXPECT_FALSE(decompress(corrupt));
}

TEST(Policy, AddsScriptHashesWasmAndTheNamedOriginsOnly) {
    std::string_view hashes[] = {"sha256-AAA=", "sha256-BBB="};
    std::string_view origins[] = {"https://quolma.com", "https://games.quolma.com"};
    EXPECT_EQ(contentSecurityPolicy({hashes, origins}),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA=' 'sha256-BBB='; "
              "style-src 'self'; img-src 'self' data: blob:; font-src 'self'; "
              "connect-src 'self' https://quolma.com https://games.quolma.com");

    // A setting that would end the directive or add sources is left out, not spliced in.
    std::string_view hostile[] = {"https://a.example; script-src *", "https://b.example 'unsafe-eval'",
                                  "", "https://ok.example"};
    std::string policy = contentSecurityPolicy({{}, hostile});
    EXPECT_TRUE(policy.ends_with("connect-src 'self' https://ok.example")) << policy;
}

TEST(Policy, ScriptHashIsTheBase64Sha256) {
    // The 32 bytes of a hash make 44 base64 characters, padding included. The quotes a policy
    // needs are not part of the result; contentSecurityPolicy adds them.
    EXPECT_EQ(scriptHashSource(""), "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(scriptHashSource("abc"), "sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

}  // namespace
}  // namespace zl::host
