// The Linux backend of the shell: a GTK 3 window with a WebKitGTK web view.
// Implemented: the window "main" (size, minimum, centring, icon, background), the embedded files
// on a custom URI scheme (a stable, non-secure origin), persistent storage in the user's data
// folder, the page bridge with replies, link and new-window handling, dropped files kept from
// the page, the system URL opener, downloads with libsoup, the installer launch.
// Not implemented: zoom (always 1), menus, tray.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/shell.h"

namespace zl::host {

class GtkShell : public Shell {
public:
    GtkShell();
    ~GtkShell() override;

    std::string run(const AppConfig& config, const CommandRouter& router) override;
    WindowState windowState() const override;
    std::string shellVersion() const override;
    std::string openUrl(const std::string& address) override;
    CancelGet httpGet(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) override;
    std::string launchInstaller(const std::string& installer) override;

    // Called once the window and the web view exist, before the page loads (test driver).
    std::function<void(GtkWindow*, WebKitWebView*)> onCreated;

private:
    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static gboolean onMessage(WebKitUserContentManager*, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer self);

    const AppConfig* config_ = nullptr;
    const CommandRouter* router_ = nullptr;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    SoupSession* http_ = nullptr;
};

}  // namespace zl::host
