// The Linux backend of the shell: GTK 3 + WebKitGTK (see shell_gtk.h for what it covers).
#include "host/gtk/shell_gtk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "host/gtk/http_get.h"
#include "host/identity.h"
#include "host/page_script.h"
#include "platform/content_type.h"

namespace zl::host {

namespace {

template <typename T>
struct GFree {
    void operator()(T* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree<char>>;

std::string errorText(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// The window's icon in the sizes desktops ask for, scaled from our largest artwork.
GList* iconList(FileTable files) {
    const EmbeddedFile* file = findFile(files, "/icon-512.png");
    if (!file) file = findFile(files, "/icon-192.png");
    auto bytes = file ? decompress(*file) : std::nullopt;
    if (!bytes) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool loaded = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()),
                                          bytes->size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* source = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    GList* icons = nullptr;
    if (source)
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            icons = g_list_append(icons,
                                  gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
    g_object_unref(loader);
    return icons;
}

void respond(WebKitURISchemeRequest* request, guint status, const std::string& body,
             std::string_view type, std::string_view policy) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
    // The content type goes both ways: the response's own type decides how the page shows it,
    // and only the header list gives fetch() a Content-Type (streaming WebAssembly compilation
    // insists on one).
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", std::string(type).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (!policy.empty())
        soup_message_headers_append(headers, "Content-Security-Policy", std::string(policy).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

GtkShell::GtkShell() : http_(soup_session_new()) {}

GtkShell::~GtkShell() { g_clear_object(&http_); }

void GtkShell::serve(WebKitURISchemeRequest* request, gpointer self) {
    const AppConfig& config = *static_cast<GtkShell*>(self)->config_;
    // Only our own host name serves files, so the page has exactly one origin.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    if (uri) g_uri_unref(uri);
    const EmbeddedFile* file = config.localOrigin.ends_with("://" + host)
                                   ? findFile(config.files, webkit_uri_scheme_request_get_path(request))
                                   : nullptr;
    if (!file) return respond(request, 404, "not found", "text/plain; charset=utf-8", {});
    auto bytes = decompress(*file);
    if (!bytes) return respond(request, 500, "damaged file", "text/plain; charset=utf-8", {});
    bool entryDocument = file->path == config.window.page;
    respond(request, 200, *bytes, contentType(file->path),
            entryDocument ? std::string_view(config.contentSecurityPolicy) : std::string_view());
}

gboolean GtkShell::onMessage(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // Only the game's own pages may call the host: a page the window was sent to elsewhere can
    // reach the raw channel, but not the commands behind it.
    const char* uri = shell->view_ ? webkit_web_view_get_uri(shell->view_) : nullptr;
    if (!uri || !std::string_view(uri).starts_with(shell->config_->localOrigin + "/")) {
        webkit_script_message_reply_return_error_message(reply, "host calls come only from the game's pages");
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "malformed host call");
        return TRUE;
    }
    GText text(jsc_value_to_string(message));
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    shell->router_->dispatch(text.get(), [reply, context](CallResult result) {
        if (result.ok) {
            JSCValue* value = jsc_value_new_string(context, result.value.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, result.error.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
    return TRUE;
}

std::string GtkShell::run(const AppConfig& config, const CommandRouter& router) {
    config_ = &config;
    router_ = &router;

    // Storage lives under the application identifier, whatever the executable is called.
    GText dataDir(g_build_filename(g_get_user_data_dir(), appIdentifier.data(), nullptr));
    GText cacheDir(g_build_filename(g_get_user_cache_dir(), appIdentifier.data(), nullptr));
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(context, config.localScheme.c_str(), &GtkShell::serve,
                                           this, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The bridge and the link handling belong to the game's pages only.
    std::string ownPages = config.localOrigin + "/*";
    const char* const injectInto[] = {ownPages.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(
        pageScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, injectInto, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    std::string channel(bridgeChannel);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel.c_str(),
                                                                           nullptr);
    g_signal_connect(content, ("script-message-with-reply-received::" + channel).c_str(),
                     G_CALLBACK(&GtkShell::onMessage), this);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content, nullptr));
    g_object_unref(context);
    g_object_unref(content);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // The game draws its frame on the CPU (many small shapes: faster than the accelerated 2D
    // canvas), and showing that frame directly beats uploading it for GL compositing: measured
    // without a GPU, the demo ran at 60 frames/s instead of 36, in 130 MiB less memory.
    webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GdkRGBA background;
    gdk_rgba_parse(&background, std::string(config.window.background).c_str());
    webkit_web_view_set_background_color(view_, &background);

    // No zoom: the game lays itself out for the window's size.
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*) {
                         if (webkit_web_view_get_zoom_level(view) != 1.0)
                             webkit_web_view_set_zoom_level(view, 1.0);
                     }),
                     nullptr);
    // The game has one window: links that want a new one open nothing here (the page script
    // has already handed those it may to the system browser).
    g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*) {
                         return static_cast<GtkWidget*>(nullptr);
                     }),
                     nullptr);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_set_name(GTK_WIDGET(window_), std::string(config.window.label).c_str());
    gtk_window_set_title(window_, std::string(config.window.title).c_str());
    gtk_window_set_resizable(window_, TRUE);
    GdkGeometry minimum{};
    minimum.min_width = config.window.minWidth;
    minimum.min_height = config.window.minHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    int width = config.window.width, height = config.window.height;
    // On a small screen the window starts no taller than the work area.
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default())) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        width = std::clamp(area.width, config.window.minWidth, width);
        height = std::clamp(area.height, config.window.minHeight, height);
    }
    gtk_window_set_default_size(window_, width, height);
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    if (GList* icons = iconList(config.files)) {
        gtk_window_set_icon_list(window_, icons);
        g_list_free_full(icons, g_object_unref);
    }

    // Files dragged onto the window are the host's to take, and it takes none: the page never
    // sees them.
    gtk_drag_dest_unset(GTK_WIDGET(view_));
    static const GtkTargetEntry uriList{const_cast<char*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(GTK_WIDGET(window_), GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(window_, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, int, int, GtkSelectionData*,
                                    guint, guint time) { gtk_drag_finish(drag, FALSE, FALSE, time); }),
                     nullptr);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         auto* shell = static_cast<GtkShell*>(self);
                         shell->window_ = nullptr;
                         shell->view_ = nullptr;
                         gtk_main_quit();
                     }),
                     this);
    if (onCreated) onCreated(window_, view_);

    webkit_web_view_load_uri(view_, (config.localOrigin + "/").c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
    gtk_main();
    return {};
}

WindowState GtkShell::windowState() const {
    WindowState state;
    if (!window_) return state;
    state.title = gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "";
    gtk_window_get_position(window_, &state.x, &state.y);
    gtk_window_get_size(window_, &state.width, &state.height);
    state.outerWidth = state.width;
    state.outerHeight = state.height;
    if (GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_))) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdkWindow, &frame);
        state.outerWidth = frame.width;
        state.outerHeight = frame.height;
        GdkWindowState flags = gdk_window_get_state(gdkWindow);
        state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
        state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
        state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    }
    state.scaleFactor = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    state.focused = gtk_window_is_active(window_);
    state.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    return state;
}

std::string GtkShell::shellVersion() const {
    return std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
}

std::string GtkShell::openUrl(const std::string& address) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return {};
    return "the system could not open " + address + ": " + errorText(error);
}

CancelGet GtkShell::httpGet(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) {
    return soupGet(http_, url, maxBytes, downloadStallTime, std::move(done));
}

std::string GtkShell::launchInstaller(const std::string& installer) {
    GError* error = nullptr;
    char* path = nullptr;
    int fd = g_file_open_tmp("zephlark-installer-XXXXXX", &path, &error);
    if (fd < 0) return "the installer could not be saved: " + errorText(error);
    GText pathText(path);
    bool written = write(fd, installer.data(), installer.size()) ==
                       static_cast<ssize_t>(installer.size()) &&
                   fchmod(fd, S_IRWXU) == 0;
    close(fd);
    if (!written) {
        unlink(path);
        return "the installer could not be saved";
    }
    // Passive mode: the installer shows its progress and asks nothing.
    char passive[] = "--passive";
    char* argv[] = {path, passive, nullptr};
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        unlink(path);
        return "the installer could not be started: " + errorText(error);
    }
    std::exit(0);
}

std::unique_ptr<Shell> makeShell(int& argc, char**& argv) {
    // Name the program before GTK starts, so the window class and data follow it, not the
    // executable's file name.
    g_set_prgname(productName.data());
    g_set_application_name(productName.data());
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    return std::make_unique<GtkShell>();
}

}  // namespace zl::host
