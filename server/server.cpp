// The static file server over cpp-httplib: every GET or HEAD is answered from the root folder
// through the rules of static_files.h. File names under /assets/ carry a content hash, so
// those may be cached for good; everything else is revalidated on each load.
#include "server/server.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

#include "platform/content_type.h"
#include "server/static_files.h"

namespace zl::server {

struct StaticServer::Impl {
    std::filesystem::path root;
    httplib::Server http;
};

namespace {

bool readFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void serveFile(const std::filesystem::path& root, const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Content-Type-Options", "nosniff");
    auto file = resolveRequest(root, request.path);
    std::string body;
    if (!file || !readFile(*file, body)) {
        response.status = 404;
        response.set_content("not found\n", "text/plain; charset=utf-8");
        return;
    }
    bool hashed = request.path.starts_with("/assets/");
    response.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    response.set_content(std::move(body), std::string(contentType(file->string())));
}

}  // namespace

StaticServer::StaticServer(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(root);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        serveFile(impl_->root, request, response);
    };
    impl_->http.Get(".*", handler);
}

StaticServer::~StaticServer() { stop(); }

int StaticServer::bind(const std::string& host, int port) {
    if (port == 0) return impl_->http.bind_to_any_port(host);
    return impl_->http.bind_to_port(host, port) ? port : -1;
}

bool StaticServer::run() { return impl_->http.listen_after_bind(); }

void StaticServer::stop() { impl_->http.stop(); }

}  // namespace zl::server
