// A release key and an installer signed with it, made with the minisign tool, shared by the host's
// signature, updater and configuration tests; and the base64 wrapping the host's settings use.
#pragma once

#include <sodium.h>

#include <string>

namespace zl::host {

// The bytes that signedByA signs.
inline const std::string signedData = "installer bytes v0.2.5\n";

inline const std::string keyA =
    "untrusted comment: minisign public key EDE9B851F2C2AE15\n"
    "RWQVrsLyUbjp7XOm7hcSX2aHbxW+Tzz3Dx3kVkUuE6HOBmMnWiQq6lPJ\n";

inline const std::string signedByA =  // prehashed (the tool's default)
    "untrusted comment: signature from minisign secret key\n"
    "RUQVrsLyUbjp7WJ0/efGuxOyEPvH7QpTpM26GJ9Mfn37YrntFPkswZlDvQ7kB7HknRlTrp6RxfCMUn32nkTDlEhLu8i9QU8HPA0=\n"
    "trusted comment: zephlark 0.2.5\n"
    "PpiJzZLWd6ZaPrS0b2T71ZE2UtH3Wm/OQP5Jl8mVG7BItsO6u+lsaXy02k92rlU8mGvnQ//w9AznhmOvKhyYBA==\n";

inline std::string base64(const std::string& text) {
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating zero
    return out;
}

}  // namespace zl::host
