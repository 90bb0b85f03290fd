/*
 * Switches vertical sync through a GLX swap-control extension found at run time. set reads the
 * current context's display and extension list, choose picks one extension by a fixed preference,
 * and the matching entry point is fetched with glXGetProcAddressARB and called with an interval of
 * 1 or 0. Any path that does not end in a successful call leaves a one-line message and returns
 * false.
 */
#include "desktop/SwapControl.h"

#include <GL/glx.h>
#include <GL/glxext.h>

namespace {

// Splits on single spaces and compares whole tokens: for the name GLX_EXT_swap_control, the list
// "GLX_EXT_swap_control_tear GLX_SGI_swap_control" yields no match, and an empty list returns
// false at once.
bool offers(std::string_view extensions, std::string_view name) {
    // Whole names only: GLX_EXT_swap_control_tear is not GLX_EXT_swap_control.
    std::size_t from = 0;
    while (from < extensions.size()) {
        std::size_t end = extensions.find(' ', from);
        if (end == std::string_view::npos) {
            end = extensions.size();
        }
        if (extensions.substr(from, end - from) == name) {
            return true;
        }
        from = end + 1;
    }
    return false;
}

// A null result from the lookup stays null after the cast, and set treats it as the extension
// failing.
template <typename Function> Function lookUp(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

// Preference is EXT, then MESA, then SGI only for on: a list with MESA and SGI gives Mesa, and one
// with only SGI gives Nothing when on is false.
SwapControl::Extension SwapControl::choose(std::string_view extensions, bool on) {
    if (offers(extensions, "GLX_EXT_swap_control")) {
        return Extension::Ext;
    }
    if (offers(extensions, "GLX_MESA_swap_control")) {
        return Extension::Mesa;
    }
    if (on && offers(extensions, "GLX_SGI_swap_control")) {
        return Extension::Sgi;
    }
    return Extension::Nothing;
}

bool SwapControl::set(bool on, std::string& message) {
    Display* display = glXGetCurrentDisplay();
    // With no current display there is no list; choose then gets an empty string and returns
    // Nothing.
    const char* extensions =
        display != nullptr ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    const int interval = on ? 1 : 0; // swaps wait for this many display refreshes
    const char* used = nullptr;
    bool done = false;
    switch (choose(extensions != nullptr ? extensions : "", on)) {
    case Extension::Ext:
        used = "GLX_EXT_swap_control";
        // glXSwapIntervalEXT returns nothing, so finding it counts as success; the MESA and SGI
        // calls report success as 0.
        if (auto swapInterval = lookUp<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT")) {
            swapInterval(display, glXGetCurrentDrawable(), interval);
            done = true;
        }
        break;
    case Extension::Mesa:
        used = "GLX_MESA_swap_control";
        if (auto swapInterval = lookUp<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA")) {
            done = swapInterval(static_cast<unsigned int>(interval)) == 0;
        }
        break;
    case Extension::Sgi:
        used = "GLX_SGI_swap_control";
        if (auto swapInterval = lookUp<PFNGLXSWAPINTERVALSGIPROC>("glXSwapIntervalSGI")) {
            done = swapInterval(interval) == 0;
        }
        break;
    case Extension::Nothing:
        break;
    }
    const std::string goingOn = "; going on as the driver has it";
    // No extension was found, so the message names what was looked for. For off it ends
    // "(GLX_SGI_swap_control only switches it on); going on as the driver has it".
    if (used == nullptr) {
        message =
            std::string("cannot switch vertical sync ") + (on ? "on" : "off") +
            ": the driver offers none of GLX_EXT_swap_control, GLX_MESA_swap_control" +
            (on ? " and GLX_SGI_swap_control" : " (GLX_SGI_swap_control only switches it on)") +
            goingOn;
    } else if (!done) {
        message = std::string("cannot switch vertical sync ") + (on ? "on" : "off") + ": " + used +
                  " refused" + goingOn;
    }
    return done;
}
