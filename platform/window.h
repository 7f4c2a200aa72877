// The Window port: the page's size and pixel ratio, its address, the player's number format
// and pointer capture on the drawing surface. Window and input events arrive at a
// WindowEvents sink that the game implements.
#pragma once

#include <string>
#include <string_view>

namespace zl {

enum class PointerPhase { down, move, up, cancel };

class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // A pointer on the drawing surface; x is its horizontal window position in layout units.
    virtual void onPointer(PointerPhase phase, int pointerId, double x) = 0;
    // key is the key's name as the page reports it ("a", "ArrowLeft", " "), code its place on the
    // keyboard ("KeyQ" for the key that types "a" on AZERTY; empty when unknown). The answer asks
    // to suppress the key's default action.
    virtual bool onKeyDown(std::string_view key, std::string_view code) = 0;
    virtual void onKeyUp(std::string_view key, std::string_view code) = 0;
    virtual void onBlur() = 0;
    virtual void onVisibility(bool hidden) = 0;
    virtual void onPageHide() = 0;
    virtual void onResize() = 0;
    // Any first pointer press, key or touch anywhere in the window (capture phase): audio may start.
    virtual void onGesture() = 0;
    // Another page of the game on this device changed the stored key (the page's storage event).
    virtual void onStored(std::string_view /*key*/) {}
};

class Window {
public:
    virtual ~Window() = default;
    virtual double innerWidth() = 0;  // layout units
    virtual double innerHeight() = 0;
    virtual double devicePixelRatio() = 0;  // 0 when unknown
    virtual std::string query() = 0;         // the page address's query text, "?" included
    // A whole number as the player's locale writes it, digit grouping included ("12,345").
    virtual std::string localeNumber(long long n) = 0;
    virtual void capturePointer(int pointerId) = 0;  // to the drawing surface; failure ignored
    virtual void listen(WindowEvents& events) = 0;

    // A short vibration of the device and of the pad, where they have one (strength 0..1);
    // nothing elsewhere.
    virtual void vibrate(int /*ms*/, double /*strength*/) {}
    // The page's full screen, where the platform lets the page take it.
    virtual bool canFullscreen() { return false; }
    virtual bool isFullscreen() { return false; }
    virtual void setFullscreen(bool /*on*/) {}  // asked on a player's press; a refusal is ignored
};

}  // namespace zl
