// Installer signatures: only a file signed by the configured key, with its trusted comment
// intact, is valid. Keys and signatures below were made with the minisign tool.
#include <gtest/gtest.h>

#include <string>

#include "host/minisign.h"
#include "tests/unit/host/signed_fixture.h"

namespace zl::host {
namespace {

// Verifies installer signatures against one public key, changing the signature, the data or the
// key file one piece at a time. check() parses the key, wraps the signature file in base64 and
// hands both to verifySignature. The result tells apart a wrong signature, one by another key and
// a file that cannot be read as a signature.
const std::string& data = signedData;

const std::string signedByALegacy =  // the older algorithm, over the file itself
    "untrusted comment: signature from minisign secret key\n"
    "RWQVrsLyUbjp7aYWfx7yfmyfQaRYPXDRp+8AYpQnd5tLqTKaIKsMyEHRHhxCVStXakSrhf1f5vaLy8YO03CjlJBR3WOL2Qjb4Ak=\n"
    "trusted comment: zephlark 0.2.5\n"
    "3VpyQ2JRMlX5hJAVZes/9oVe3KH1QrJJbvyBh48a1nuFOgU5fbKoYQ4zS5O/bAXwuqt1Xn2N1lGLZ4jqYumkDA==\n";
const std::string signedByB =
    "untrusted comment: signature from minisign secret key\n"
    "RUSJR4wmOFHL1n5aCYT0LPfX2IjTSDgk1YTvNe4Nt2yfYfO2hmc8egpOf5EZgNlEkvo9BYDmYkrCyarg0fHNK8NCmyprkwuUvQc=\n"
    "trusted comment: zephlark 0.2.5\n"
    "NJFeBiljLXkf8VS4pwUnm0e7cqSDXKyPY9KXiKv/a8rB3HR8PKo8CvfK2843DjcyDeVwhrfMLsl2rD1jZCjEDg==\n";

// Changes the first match only, in a copy. The text must contain `from`: otherwise find gives npos
// and replace throws.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

SignatureCheck check(const std::string& signatureFile, const std::string& bytes = data) {
    auto key = parsePublicKey(base64(keyA));
    // A key that fails to parse would pass for a malformed signature here, but the rows that
    // expect `valid` would then fail.
    if (!key) return SignatureCheck::malformed;
    return verifySignature(*key, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                           base64(signatureFile));
}

TEST(Signature, OnlyTheKeysIntactSignatureOverTheSameBytesIsValid) {
    struct Case {
        const char* name;
        std::string signature;
        std::string data;
        SignatureCheck expected;
    };
    // RUQV and RWQV open the signature line and name its algorithm. Swapping them leaves a
    // readable file whose signature is checked over the wrong bytes, hence invalid, while an
    // unknown marker is malformed. The missing global signature is cut at the last "PpiJ"; were
    // that text absent, the whole file would remain and the row would fail as valid.
    const Case cases[] = {
        {"prehashed", signedByA, data, SignatureCheck::valid},
        {"legacy", signedByALegacy, data, SignatureCheck::valid},
        {"one byte changed", signedByA, replaced(data, "5", "6"), SignatureCheck::invalid},
        {"byte appended", signedByA, data + " ", SignatureCheck::invalid},
        {"another key", signedByB, data, SignatureCheck::otherKey},
        {"trusted comment edited", replaced(signedByA, "zephlark 0.2.5", "zephlark 9.9.9"), data,
         SignatureCheck::invalid},
        {"prehashed marked as legacy", replaced(signedByA, "RUQV", "RWQV"), data, SignatureCheck::invalid},
        {"unknown algorithm", replaced(signedByA, "RUQV", "AAAV"), data, SignatureCheck::malformed},
        {"global signature missing", signedByA.substr(0, signedByA.rfind("PpiJ")), data,
         SignatureCheck::malformed},
        {"not a signature file", "hello\n", data, SignatureCheck::malformed},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.signature, c.data), c.expected) << c.name;

    auto key = parsePublicKey(base64(keyA));
    ASSERT_TRUE(key);
    // Called directly because check() always encodes its input and so could never pass on text
    // that is not base64.
    EXPECT_EQ(verifySignature(*key, {}, "%%% not base64"), SignatureCheck::malformed);
}

TEST(Signature, PublicKeyFileMustHoldAnEd25519KeyLine) {
    EXPECT_TRUE(parsePublicKey(base64(keyA)));
    EXPECT_FALSE(parsePublicKey(""));
    EXPECT_FALSE(parsePublicKey("not base64 at all"));
    EXPECT_FALSE(parsePublicKey(base64("RWQVrsLyUbjp7XOm7hcSX2aHbxW+Tzz3Dx3kVkUuE6HOBmMnWiQq6lPJ\n")));  // no comment
    // Dropping four base64 characters leaves valid base64 but takes three bytes off the key, 39
    // instead of 42.
    EXPECT_FALSE(parsePublicKey(base64(replaced(keyA, "6lPJ", ""))));   // key line too short
    // The marker that a prehashed signature carries is refused on a key, even though this key
    // verifies such signatures.
    EXPECT_FALSE(parsePublicKey(base64(replaced(keyA, "RWQV", "RUQV"))));  // not an Ed25519 key
}

}  // namespace
}  // namespace zl::host
