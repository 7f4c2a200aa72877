// Detached signatures in the minisign format, verified with libsodium.
// Signature line: algorithm (2 bytes) + key id (8) + Ed25519 signature (64); the global
// signature covers that signature followed by the trusted comment.
#include "host/minisign.h"

#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

namespace zl::host {

namespace {

// Decodes minisign keys and signature files that arrive wrapped in an outer layer of Base64, and
// checks data against them. Both kinds of file are unwrapped, split into lines, and have their
// inner Base64 lines decoded in turn, so bad input at either layer ends in nullopt or malformed.
// verifySignature settles form and key id first, then checks the signature over the data, then the
// one over the trusted comment. trustedComment extracts text without checking a signature.
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    if (text.empty()) return std::vector<std::uint8_t>{};  // the decoder takes no empty buffer
    // Base64 turns four characters into at most three bytes, so the text's own size is always
    // enough room; the real length is set after decoding.
    std::vector<std::uint8_t> bytes(text.size());
    size_t length = 0;
    // Spaces and line breaks are skipped. With a null end pointer, libsodium reports failure
    // unless the whole text was consumed, so trailing junk is refused.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \r\n", &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The views point into the caller's text, which must outlive them. A final line break adds no
// empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

constexpr std::string_view untrustedPrefix = "untrusted comment:";
constexpr std::string_view trustedPrefix = "trusted comment: ";

// The four lines of a signature file: untrusted comment, signature, trusted comment, global signature.
std::optional<std::vector<std::string>> signatureLines(std::string_view signatureFileBase64) {
    auto file = fromBase64(signatureFileBase64);
    if (!file) return std::nullopt;
    std::string text(file->begin(), file->end());
    auto fileLines = lines(text);
    if (fileLines.size() < 4 || !fileLines[0].starts_with(untrustedPrefix) || !fileLines[2].starts_with(trustedPrefix))
        return std::nullopt;
    // Copied into strings because the views refer to the local text. Lines after the fourth are
    // ignored.
    return std::vector<std::string>(fileLines.begin(), fileLines.begin() + 4);
}

}  // namespace

std::optional<std::string> trustedComment(std::string_view signatureFileBase64) {
    auto fileLines = signatureLines(signatureFileBase64);
    if (!fileLines) return std::nullopt;
    return (*fileLines)[2].substr(trustedPrefix.size());
}

std::optional<PublicKey> parsePublicKey(std::string_view keyFileBase64) {
    // Repeated calls are fine: sodium_init returns 1 when already initialised, and only a negative
    // result is a failure.
    if (sodium_init() < 0) return std::nullopt;
    auto file = fromBase64(keyFileBase64);
    if (!file) return std::nullopt;
    std::string text(file->begin(), file->end());
    auto fileLines = lines(text);
    if (fileLines.size() < 2 || !fileLines[0].starts_with(untrustedPrefix)) return std::nullopt;
    auto keyLine = fromBase64(fileLines[1]);
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key; the fixed-size copies
    // below rely on this check.
    if (!keyLine || keyLine->size() != 42 || (*keyLine)[0] != 'E' || (*keyLine)[1] != 'd')
        return std::nullopt;
    PublicKey key;
    std::memcpy(key.keyId.data(), keyLine->data() + 2, 8);
    std::memcpy(key.key.data(), keyLine->data() + 10, 32);
    return key;
}

SignatureCheck verifySignature(const PublicKey& key, std::span<const std::uint8_t> data,
                               std::string_view signatureFileBase64) {
    if (sodium_init() < 0) return SignatureCheck::malformed;
    auto lines = signatureLines(signatureFileBase64);
    if (!lines) return SignatureCheck::malformed;
    const std::vector<std::string>& fileLines = *lines;
    auto signatureLine = fromBase64(fileLines[1]);
    auto globalSignature = fromBase64(fileLines[3]);
    if (!signatureLine || signatureLine->size() != 74 || !globalSignature ||
        globalSignature->size() != crypto_sign_BYTES)
        return SignatureCheck::malformed;

    const std::uint8_t* algorithm = signatureLine->data();
    const std::uint8_t* keyId = algorithm + 2;
    const std::uint8_t* signature = keyId + 8;
    bool prehashed = algorithm[0] == 'E' && algorithm[1] == 'D';
    bool plain = algorithm[0] == 'E' && algorithm[1] == 'd';
    if (!prehashed && !plain) return SignatureCheck::malformed;
    // The id only tells a wrong key from a bad signature; it proves nothing, so a match still goes
    // through both checks below.
    if (std::memcmp(keyId, key.keyId.data(), 8) != 0) return SignatureCheck::otherKey;

    // Declared outside the branch because message may point to it until the signature is checked.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    std::span<const std::uint8_t> message = data;
    if (prehashed) {
        crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
        message = digest;
    }
    if (crypto_sign_verify_detached(signature, message.data(), message.size(), key.key.data()) != 0)
        return SignatureCheck::invalid;

    // signatureLines has already checked the prefix, so substr starts within the line.
    std::string_view comment = std::string_view(fileLines[2]).substr(trustedPrefix.size());
    // Rebuilds the signed bytes: the 64 signature bytes, then the comment without its prefix, so a
    // 10-byte comment gives 74 bytes. Without this second check a changed comment would go
    // unnoticed.
    std::vector<std::uint8_t> globalMessage(signature, signature + crypto_sign_BYTES);
    globalMessage.insert(globalMessage.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(globalSignature->data(), globalMessage.data(),
                                    globalMessage.size(), key.key.data()) != 0)
        return SignatureCheck::invalid;
    return SignatureCheck::valid;
}

}  // namespace zl::host
