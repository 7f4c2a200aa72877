// Lookup and decompression of the embedded files.
#include "host/file_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace zl::host {

// Finds an embedded file by its request path and unpacks it. findFile cuts the path at the first ?
// or # and then needs an exact match, so "/?a=1" finds "/index.html"; its result points into the
// table.
const EmbeddedFile* findFile(FileTable table, std::string_view requestPath) {
    requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
    if (requestPath == "/" || requestPath.empty()) requestPath = "/index.html";
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const EmbeddedFile& file) { return file.path == requestPath; });
    return it == table.end() ? nullptr : &*it;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
    std::string bytes(file.originalSize, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written: a longer stream fails
    // to decode, and a shorter one is caught by the size comparison.
    size_t decodedSize = bytes.size();
    auto result = BrotliDecoderDecompress(file.size, file.data, &decodedSize,
                                          reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.originalSize)
        return std::nullopt;
    return bytes;
}

}  // namespace zl::host
