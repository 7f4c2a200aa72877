// Lookup, decompression and content types of the embedded files.
#include "host/file_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace zl::host {

const EmbeddedFile* findFile(FileTable table, std::string_view requestPath) {
    requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
    if (requestPath == "/" || requestPath.empty()) requestPath = "/index.html";
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const EmbeddedFile& file) { return file.path == requestPath; });
    return it == table.end() ? nullptr : &*it;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
    std::string bytes(file.originalSize, '\0');
    size_t decodedSize = bytes.size();
    auto result = BrotliDecoderDecompress(file.size, file.data, &decodedSize,
                                          reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.originalSize)
        return std::nullopt;
    return bytes;
}

std::string_view contentType(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
    }};
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string_view extension = path.substr(dot);
    for (const auto& [suffix, type] : types)
        if (suffix == extension) return type;
    return "application/octet-stream";
}

}  // namespace zl::host
