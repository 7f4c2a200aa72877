// The game's files compiled into the executable: a table of paths and Brotli-compressed bytes,
// looked up by request path and decompressed when served.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zl::host {

struct EmbeddedFile {
    std::string_view path;             // "/index.html", "/assets/index-1a2b3c4d.js", ...
    const std::uint8_t* data = nullptr;  // Brotli stream
    std::size_t size = 0;              // bytes of the Brotli stream
    std::size_t originalSize = 0;      // bytes once decompressed (one-shot decoding needs it)
};

using FileTable = std::span<const EmbeddedFile>;

// Script hashes computed when the table was built: "sha256-<base64>" for every script file.
using ScriptHashes = std::span<const std::string_view>;

// The file served for a request path: the query and fragment are dropped and "/" means
// "/index.html". Nothing outside the table is ever served.
const EmbeddedFile* findFile(FileTable table, std::string_view requestPath);

// The file's bytes, or nothing when the stream is corrupt or not of the recorded size.
std::optional<std::string> decompress(const EmbeddedFile& file);

// The table and hashes compiled into this executable (generated at build time).
FileTable embeddedFiles();
ScriptHashes embeddedScriptHashes();

}  // namespace zl::host
