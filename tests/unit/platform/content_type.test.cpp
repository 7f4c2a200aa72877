/*
 * Feeds a table of paths and bare file names to contentType and compares each returned MIME string
 * exactly, charset included.
 */
#include <gtest/gtest.h>

#include "platform/content_type.h"

namespace zl {
namespace {

TEST(ContentType, FollowsTheExtension) {
    // LOUD.WASM shows that letter case is ignored. For archive.tar.gz the ending is one without an
    // entry of its own, so it gets the same octet-stream fallback as a name with no dot.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/index-1a2b3c4d.js", "text/javascript; charset=utf-8"},
        {"/assets/index-1a2b3c4d.wasm", "application/wasm"},
        {"assets/index-0123abcd.css", "text/css; charset=utf-8"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"fredoka-latin-600-normal.woff2", "font/woff2"},
        {"fredoka-latin-600-normal.woff", "font/woff"},
        {"/favicon.svg", "image/svg+xml"},
        {"icon-192.png", "image/png"},
        {"LOUD.WASM", "application/wasm"},
        {"notes", "application/octet-stream"},
        {"/assets.v2/LICENSE", "application/octet-stream"},  // a dot in a folder name is no extension
        {"archive.tar.gz", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(contentType(path), type) << path;
}

}  // namespace
}  // namespace zl
