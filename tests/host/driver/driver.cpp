// zephlark's test build: the real program with seams for the host tests. It reads one command a
// line on stdin and reports on stdout in lines beginning "@zl ":
//   eval <JSON string>     -> "@zl result <json>" | "@zl error <message>": the string is the
//                             body of an async function run in the page
//   window                 -> "@zl window {width, height, minWidth, minHeight, x, y, ...}"
//   resize <w> <h>         -> asks for that size, then "@zl window {...}"
//   snapshot <png path>    -> "@zl snapshot ok" | "@zl error <message>"
//   close                  -> closes the window (the program then exits)
// Events: "@zl loaded <uri>", "@zl painted <ms since start>" (the page's first frame),
// "@zl opened <address>" (the URL opener: no browser is ever launched).
// Seams read from the environment: ZL_TEST_UPDATE_ENDPOINT, ZL_TEST_UPDATER_PUBKEY, and for the
// figures ZL_TEST_CANVAS_ACCELERATION=1 and ZL_TEST_COMPOSITING=always (the other choices).
#include <gdk/gdkx.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "host/app.h"
#include "host/gtk/shell_gtk.h"

namespace {

using json = nlohmann::ordered_json;
using zl::host::GtkShell;

// Monotonic time in microseconds, set first thing in main and subtracted when the first frame is
// reported.
gint64 startedAt = 0;
// Both pointers are set in attach and cleared when the window is destroyed. Null therefore means
// that there is no window, which runCommand and windowReport test before they use them.
GtkWindow* window = nullptr;
WebKitWebView* view = nullptr;

// The flush matters: stdout to a pipe is block buffered, so without it a waiting test would not
// see the line until the buffer filled or the program ended.
void report(const std::string& event, const std::string& detail) {
    std::printf("@zl %s %s\n", event.c_str(), detail.c_str());
    std::fflush(stdout);
}

json windowReport() {
    json state = json::object();
    // The delayed report after a resize can run once the window has gone, so this case gives an
    // empty object.
    if (!window) return state;
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_get_position(window, &x, &y);
    state["width"] = width;
    state["height"] = height;
    state["x"] = x;
    state["y"] = y;
    state["title"] = gtk_window_get_title(window);
    // What a window manager reads: the minimum size hint and the window class on the X server.
    if (GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window)); GDK_IS_X11_WINDOW(gdkWindow)) {
        Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
        XSizeHints hints{};
        long supplied = 0;
        // The minimum fields mean something only when PMinSize is set. Otherwise both keys are
        // left out of the report.
        if (XGetWMNormalHints(display, GDK_WINDOW_XID(gdkWindow), &hints, &supplied) &&
            (hints.flags & PMinSize)) {
            state["minWidth"] = hints.min_width;
            state["minHeight"] = hints.min_height;
        }
        XClassHint classHint{};
        if (XGetClassHint(display, GDK_WINDOW_XID(gdkWindow), &classHint)) {
            state["class"] = classHint.res_class ? classHint.res_class : "";
            // Xlib allocates both strings and leaves them to the caller, so the name is freed too
            // although only the class is reported.
            XFree(classHint.res_name);
            XFree(classHint.res_class);
        }
    }
    // The monitor's size goes into the report so that a test can work out where a centred window
    // should stand.
    GdkRectangle screen;
    gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
    state["screenWidth"] = screen.width;
    state["screenHeight"] = screen.height;
    // WebKit gives a null address before a page is loaded, and that becomes an empty string here.
    state["uri"] = view && webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    return state;
}

// This returns at once. The answer is printed later from the main loop, when the function's
// promise settles, so further commands can be read in the meantime.
void evaluate(const std::string& body) {
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            // A null value means the script threw, its promise was rejected or the call failed.
            // The error is then set and has to be freed here.
            if (!value) {
                report("error", error->message);
                g_error_free(error);
                return;
            }
            // Undefined has no JSON form, so a body that returns nothing is reported as null, as
            // is a value that cannot be serialised.
            char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
            report("result", text ? text : "null");
            g_free(text);
            g_object_unref(value);
        },
        nullptr);
}

void snapshot(const std::string& path) {
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the string allocated for this callback, so it is freed on the error paths
            // as well as on success.
            std::unique_ptr<std::string> path(static_cast<std::string*>(data));
            GError* error = nullptr;
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!surface) {
                report("error", error->message);
                g_error_free(error);
                return;
            }
            // The PNG is written before anything is reported, so a test that reads "snapshot ok"
            // can open the file straight away.
            bool written = cairo_surface_write_to_png(surface, path->c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
            written ? report("snapshot", "ok") : report("error", "cannot write " + *path);
        },
        new std::string(path));
}

// Splits at the first space only, so a path or JSON text with spaces stays whole: "resize 800
// 1000" gives the verb "resize" and the rest "800 1000". With no space the whole line is the verb.
void runCommand(const std::string& line) {
    size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    // The commands below use the window or view unchecked, so they stop here without one. Only
    // close goes on, as it has its own answer to a missing window.
    if (!window && verb != "close") return report("error", "no window");
    if (verb == "eval") {
        // Parsing runs with exceptions off. Bad JSON gives a discarded value, which is not a
        // string and so ends in the same error as a wrong type.
        json body = json::parse(rest, nullptr, false);
        return body.is_string() ? evaluate(body.get<std::string>()) : report("error", "eval needs a JSON string");
    }
    if (verb == "window") return report("window", windowReport().dump());
    if (verb == "snapshot") return snapshot(rest);
    // With a window, the close goes through GTK as a user's would and the program ends by its own
    // path. Without one the process exits here with status 0.
    if (verb == "close") return window ? gtk_window_close(window) : std::exit(0);
    if (verb == "resize") {
        int width = 0, height = 0;
        std::sscanf(rest.c_str(), "%d %d", &width, &height);
        gtk_window_resize(window, width, height);
        // A resize is only a request to the X server, so the size is read 300 ms later. It may
        // still not have settled by then. Returning G_SOURCE_REMOVE makes the timer run once.
        g_timeout_add(300, +[](gpointer) {
            report("window", windowReport().dump());
            return G_SOURCE_REMOVE;
        }, nullptr);
        return;
    }
    report("error", "unknown command " + verb);
}

gboolean onInput(GIOChannel* channel, GIOCondition, gpointer) {
    char* line = nullptr;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    // At the end of stdin the watch is dropped, since a closed pipe would otherwise wake the loop
    // again and again. The program itself keeps running.
    if (status == G_IO_STATUS_EOF) return G_SOURCE_REMOVE;
    if (line) {
        std::string command(line);
        g_free(line);
        // The line arrives with its terminator, which would otherwise become part of the verb or
        // of a snapshot path.
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        if (!command.empty()) runCommand(command);
    }
    return G_SOURCE_CONTINUE;
}

// The page's first frame: two animation frames after the document starts.
constexpr const char* paintProbe =
    "requestAnimationFrame(() => requestAnimationFrame(() => "
    "window.webkit.messageHandlers.zltest.postMessage('painted')));";

void attach(GtkWindow* createdWindow, WebKitWebView* createdView) {
    window = createdWindow;
    view = createdView;
    // GTK destroys the view along with its window, so both pointers are cleared together before a
    // later command can use them.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*) { window = nullptr; view = nullptr; }),
                     nullptr);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // Unset keeps the program's own policy, "always" turns acceleration on, and another value
    // turns it off.
    if (const char* compositing = std::getenv("ZL_TEST_COMPOSITING"))
        webkit_settings_set_hardware_acceleration_policy(
            settings, std::string(compositing) == "always" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                           : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (const char* acceleration = std::getenv("ZL_TEST_CANVAS_ACCELERATION"))
        webkit_settings_set_enable_2d_canvas_acceleration(settings, std::string(acceleration) == "1");

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* probe = webkit_user_script_new(paintProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                     nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    // The content manager holds its own reference to the script, so this one is given up.
    webkit_user_script_unref(probe);
    // The name has to match the one in paintProbe and the detail of the signal below, or the
    // probe's message reaches nobody.
    webkit_user_content_manager_register_script_message_handler(content, "zltest");
    g_signal_connect(content, "script-message-received::zltest",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*) {
                         // The probe runs in each page that loads, but only the first message
                         // counts as the start. The microseconds are cut to whole milliseconds:
                         // 1234567 gives 1234.
                         static bool once = false;
                         if (once) return;
                         once = true;
                         report("painted", std::to_string((g_get_monotonic_time() - startedAt) / 1000));
                     }),
                     nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event) {
                         // The signal also fires for the earlier stages of a load. WebKit sends
                         // the finished stage after a failed load too, so "loaded" can follow
                         // "load-failed".
                         if (event == WEBKIT_LOAD_FINISHED) report("loaded", webkit_web_view_get_uri(loaded));
                     }),
                     nullptr);

    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error) {
                         report("load-failed", std::string(uri) + " " + error->message);
                         // FALSE lets the other handlers, WebKit's own error page among them,
                         // still deal with the failure.
                         return FALSE;
                     }),
                     nullptr);

    GIOChannel* input = g_io_channel_unix_new(0);
    // Stdin is watched only once the window and view exist, so commands sent earlier wait in the
    // pipe. G_IO_HUP is what reports that the other end has closed.
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), &onInput, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before the host is started, so the painted time includes the program's own start-up
    // and not just the page's.
    startedAt = g_get_monotonic_time();
    zl::host::StartHooks hooks;
    hooks.adjustConfig = [](zl::host::AppConfig& config) {
        // A variable that is not set leaves the program's own setting in place, so the endpoint
        // and the key can be replaced separately.
        if (const char* endpoint = std::getenv("ZL_TEST_UPDATE_ENDPOINT")) config.updater.endpoint = endpoint;
        if (const char* key = std::getenv("ZL_TEST_UPDATER_PUBKEY")) config.updater.publicKey = key;
    };
    hooks.openUrl = [](const std::string& address) {
        report("opened", address);
        return std::string();
    };
    hooks.onShell = [](zl::host::Shell& shell) {
        // The cast is unchecked, so this driver has to be linked with the GTK shell.
        static_cast<GtkShell&>(shell).onCreated = &attach;
    };
    return zl::host::runHost(argc, argv, hooks);
}
