// GETs over libsoup (see http_get.h): the answer is read in pieces, so that one longer than its
// bound is dropped before it is held, and a timer re-armed by every piece ends one that stalls.
#include "host/gtk/http_get.h"

#include <memory>

namespace zl::host {

namespace {

// Runs a GET as a chain of asynchronous steps: soupGet sends the request, its callback checks the
// headers, and readPiece collects the body until an empty piece marks the end. One Download
// carries the state; each step releases it to the pending call, whose callback takes ownership
// back. The stall timer and the caller's cancel function cancel the same GCancellable, and the
// stalled flag tells them apart. Once a request is sent, its endings go through finishDownload.
std::string errorText(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Owns one reference each to the message, the cancellable and, once the headers are in, the
// stream. It must not be destroyed while a call is pending, because that call's callback holds a
// raw pointer to it.
struct Download {
    SoupMessage* message;
    size_t maxBytes;
    std::chrono::milliseconds stallTime;
    std::function<void(HttpAnswer)> done;
    GCancellable* cancellable = g_cancellable_new();
    GInputStream* stream = nullptr;
    guint stallTimer = 0;
    bool stalled = false;
    HttpAnswer answer{};

    ~Download() {
        // The timer also holds a raw pointer to this object, so it has to go before the object
        // does.
        if (stallTimer) g_source_remove(stallTimer);
        if (stream) g_object_unref(stream);
        g_object_unref(cancellable);
        g_object_unref(message);
    }

    // (Re)starts the wait for the next byte.
    void awaitProgress() {
        if (stallTimer) g_source_remove(stallTimer);
        stallTimer = g_timeout_add(
            guint(stallTime.count()),
            +[](gpointer data) {
                auto* download = static_cast<Download*>(data);
                // Returning G_SOURCE_REMOVE destroys this timer, so its id is cleared to keep the
                // destructor from removing it again.
                download->stallTimer = 0;
                download->stalled = true;
                g_cancellable_cancel(download->cancellable);  // the pending read ends, and with it the download
                return gboolean(G_SOURCE_REMOVE);
            },
            this);
    }
};

constexpr gsize downloadPiece = 64 * 1024;

void finishDownload(std::unique_ptr<Download> download) {
    // Cancelled by its owner (not by the stall timer): the answer is not wanted.
    const bool unwanted = g_cancellable_is_cancelled(download->cancellable) && !download->stalled;
    // A stall replaces the text of the cancelled call and drops any body read so far.
    if (download->stalled)
        download->answer = {0, {}, "no data came for " + std::to_string(download->stallTime.count()) + " ms"};
    // Both are moved out first, because the reset below frees the Download that holds them.
    auto done = std::move(download->done);
    HttpAnswer answer = std::move(download->answer);
    download.reset();  // closes the connection of an answer dropped half-read
    if (!unwanted) done(std::move(answer));
}

// Replaces the whole answer, so the status returns to 0 and the pieces already read are dropped.
void dropTooLarge(std::unique_ptr<Download> download) {
    download->answer = {0, {}, "the answer is larger than " + std::to_string(download->maxBytes) + " bytes"};
    finishDownload(std::move(download));
}

void readPiece(std::unique_ptr<Download> download) {
    // Both pointers are read before the call below, since release() is one of its arguments and
    // may be evaluated before the others, leaving download null.
    GInputStream* stream = download->stream;
    GCancellable* cancellable = download->cancellable;
    download->awaitProgress();
    g_input_stream_read_bytes_async(
        stream, downloadPiece, G_PRIORITY_DEFAULT, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Download> download(static_cast<Download*>(data));
            GError* error = nullptr;
            GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
            if (!piece) {
                download->answer = {0, {}, errorText(error)};
                return finishDownload(std::move(download));
            }
            gsize size = 0;
            auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
            // Tested before appending, so the body never grows past the limit: with maxBytes
            // 100000, a piece of 65536 bytes is kept, and a next one of 40000 would make 105536
            // and ends the download.
            const bool tooLarge = download->answer.body.size() + size > download->maxBytes;
            if (!tooLarge && size > 0) download->answer.body.append(bytes, size);
            g_bytes_unref(piece);
            if (tooLarge) return dropTooLarge(std::move(download));
            if (size == 0) return finishDownload(std::move(download));
            readPiece(std::move(download));
        },
        download.release());
}

}  // namespace

CancelGet soupGet(SoupSession* session, const std::string& url, size_t maxBytes, std::chrono::milliseconds stallTime,
                  std::function<void(HttpAnswer)> done) {
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (!message) {
        // Here done runs before soupGet returns, unlike the later endings, which come from the
        // main context; nothing was started, so the returned function does nothing.
        done({0, {}, "not an address: " + url});
        return [] {};
    }
    soup_message_headers_append(soup_message_get_request_headers(message), "Cache-Control", "no-store");
    std::unique_ptr<Download> download(new Download{message, maxBytes, stallTime, std::move(done)});
    // The cancel function keeps its own reference, so it can still be called after the Download is
    // gone; it then marks an object that no request uses.
    std::shared_ptr<GCancellable> cancellable(G_CANCELLABLE(g_object_ref(download->cancellable)), g_object_unref);
    download->awaitProgress();
    GCancellable* ending = download->cancellable;
    soup_session_send_async(
        session, message, G_PRIORITY_DEFAULT, ending,
        +[](GObject* session, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Download> download(static_cast<Download*>(data));
            GError* error = nullptr;
            download->stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
            if (!download->stream) {
                download->answer.error = errorText(error);
                return finishDownload(std::move(download));
            }
            download->answer.status = static_cast<int>(soup_message_get_status(download->message));
            SoupMessageHeaders* headers = soup_message_get_response_headers(download->message);
            // A declared length over the limit ends the download before any of the body is read.
            // An answer without one, such as a chunked one, is held to the limit by the running
            // count in readPiece.
            if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
                static_cast<guint64>(soup_message_headers_get_content_length(headers)) > download->maxBytes)
                return dropTooLarge(std::move(download));
            readPiece(std::move(download));
        },
        download.release());
    return [cancellable] { g_cancellable_cancel(cancellable.get()); };
}

}  // namespace zl::host
