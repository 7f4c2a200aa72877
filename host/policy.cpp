// The content security policy of the entry document.
#include "host/policy.h"

#include <sodium.h>

#include "host/policy_template.h"

namespace zl::host {

namespace {

// Fills the two slots of a policy template with script hashes and connection origins, and computes
// hash sources in the unquoted form that contentSecurityPolicy expects. fillIn replaces only the
// first match and leaves the policy unchanged if the placeholder is missing.
void fillIn(std::string& policy, std::string_view placeholder, std::string_view sources) {
    if (auto at = policy.find(placeholder); at != std::string::npos) policy.replace(at, placeholder.size(), sources);
}

}  // namespace

std::string contentSecurityPolicy(const PolicyInputs& inputs) {
    std::string scripts;
    for (std::string_view hash : inputs.scriptHashes) {
        scripts += " '";
        scripts += hash;
        scripts += "'";
    }
    std::string connect;
    for (std::string_view origin : inputs.connectOrigins) {
        // Anything that could end or split a directive would widen the policy: leave it out.
        if (origin.empty() || origin.find_first_of("; ,'\"\r\n\t") != std::string_view::npos)
            continue;
        connect += " ";
        connect += origin;
    }
    std::string policy(policyTemplate);
    // The placeholder includes its leading space and each source brings its own, so an empty list
    // leaves no gap.
    fillIn(policy, " @SCRIPTS@", scripts);
    fillIn(policy, " @CONNECT@", connect);
    return policy;
}

std::string scriptHashSource(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The length macro counts the closing zero: 32 digest bytes become 44 characters plus one,
    // which lets the result be appended as a C string.
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return std::string("sha256-") + base64;
}

}  // namespace zl::host
