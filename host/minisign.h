// Detached signatures of downloaded installers in the minisign format, verified with
// libsodium (Ed25519). The updater never runs a file this does not call valid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zl::host {

struct PublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

enum class SignatureCheck {
    valid,
    malformed,        // not a minisign signature file
    otherKey,         // signed by a key with another key id
    invalid,          // the file or the trusted comment does not match the signature
};

// keyFile: the base64 text of a two-line public-key file (comment line, key line).
std::optional<PublicKey> parsePublicKey(std::string_view keyFileBase64);

// signatureFile: the base64 text of a .minisig file. Both the plain ("Ed") and the
// prehashed ("ED", BLAKE2b-512 of the data) algorithms are accepted.
SignatureCheck verifySignature(const PublicKey& key, std::span<const std::uint8_t> data,
                               std::string_view signatureFileBase64);

// The signature file's trusted comment (after "trusted comment: "); trust it only once
// verifySignature answered valid.
std::optional<std::string> trustedComment(std::string_view signatureFileBase64);

}  // namespace zl::host
