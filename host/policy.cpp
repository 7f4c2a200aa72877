// The content security policy of the entry document.
#include "host/policy.h"

#include <sodium.h>

namespace zl::host {

std::string contentSecurityPolicy(const PolicyInputs& inputs) {
    // WebAssembly compilation is the one allowance beyond our own hashed scripts.
    std::string policy =
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
    for (std::string_view hash : inputs.scriptHashes) {
        policy += " '";
        policy += hash;
        policy += "'";
    }
    policy += "; style-src 'self'; img-src 'self' data: blob:; font-src 'self'; connect-src 'self'";
    for (std::string_view origin : inputs.connectOrigins) {
        // Anything that could end or split a directive would widen the policy: leave it out.
        if (origin.empty() || origin.find_first_of("; ,'\"\r\n\t") != std::string_view::npos)
            continue;
        policy += " ";
        policy += origin;
    }
    return policy;
}

std::string scriptHashSource(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return std::string("sha256-") + base64;
}

}  // namespace zl::host
