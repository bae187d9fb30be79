// Asks the X server whether a window exists, on a connection of its own, so that a wrong id
// gives an answer instead of an X error on the toolkit's connection.
#include <xcb/xcb.h>

#include <cstdlib>

#include "apps/gui/embedder.h"

namespace qv::gui {

bool x11WindowExists(std::uint64_t id) {
    if (id == 0 || id > 0xFFFFFFFFu) return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_generic_error_t* error = nullptr;
    auto cookie = xcb_get_window_attributes(connection, static_cast<xcb_window_t>(id));
    auto* reply = xcb_get_window_attributes_reply(connection, cookie, &error);
    const bool exists = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    xcb_disconnect(connection);
    return exists;
}

}  // namespace qv::gui
