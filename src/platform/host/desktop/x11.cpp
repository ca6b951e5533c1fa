#include "platform/host/desktop/x11.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace quorbin::desktop::x11 {
namespace {

template <typename Reply>
auto owned(Reply* reply) {
    return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

constexpr std::uint8_t sent_by_a_client = 0x80;

/// The atom that marks the events a window sends itself to learn that the server has come so far, asked for
/// once; none where it cannot be had.
xcb_atom_t answer_type(xcb_connection_t* server) {
    static const xcb_atom_t type = [server] {
        constexpr std::string_view name = "_QUORBIN_ANSWER";
        const auto request = xcb_intern_atom(server, false, name.size(), name.data());
        const auto reply = owned(xcb_intern_atom_reply(server, request, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }();
    return type;
}

}  // namespace

xcb_connection_t* connection() {
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

std::shared_ptr<void> connect() {
    const std::shared_ptr<xcb_connection_t> server(xcb_connect(nullptr, nullptr), xcb_disconnect);
    return xcb_connection_has_error(server.get()) ? nullptr : server;
}

std::optional<char32_t> unshifted_character(unsigned code, char32_t shifted) {
    xcb_connection_t* server = connection();
    if (!server)
        return std::nullopt;
    const auto request = xcb_get_keyboard_mapping(server, static_cast<xcb_keycode_t>(code), 1);
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(server, request, nullptr));
    if (!mapping)
        return std::nullopt;

    // The first four symbols are the plain and the shifted one of two layouts. In Latin-1 a symbol is its
    // character.
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int count = std::min(4, xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    for (int plain = 0; plain + 1 < count; plain += 2) {
        if (symbols[plain + 1] == shifted && symbols[plain] > U' ' && symbols[plain] <= U'ÿ')
            return symbols[plain];
    }
    return std::nullopt;
}

bool destroys(const void* event, std::uintptr_t window) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & ~sent_by_a_client) != XCB_DESTROY_NOTIFY)
        return false;
    return static_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
}

void sync() {
    if (xcb_connection_t* server = connection())
        std::free(xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr));
}

std::optional<std::uint32_t> server_time() {
    if (!connection())
        return std::nullopt;
    const std::shared_ptr<void> own = connect();
    auto* server = static_cast<xcb_connection_t*>(own.get());
    if (!server)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(server)).data;
    if (!screen)
        return std::nullopt;
    // The server stamps the change of a property with its time. The window goes with the connection.
    const xcb_window_t window = xcb_generate_id(server);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(server, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(server, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(server);
    while (const auto event = owned(xcb_wait_for_event(server))) {
        // A refused request brings no change of the property, and nothing would come after it.
        if (event->response_type == 0)
            return std::nullopt;
        if ((event->response_type & ~sent_by_a_client) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    return std::nullopt;
}

bool ask_for_answer(std::uintptr_t window, std::uint32_t number) {
    xcb_connection_t* server = connection();
    const xcb_atom_t type = server ? answer_type(server) : xcb_atom_t{XCB_ATOM_NONE};
    if (type == XCB_ATOM_NONE)
        return false;
    // Sent to no one's mask, the event goes to the client that made the window: this program. The server
    // handles a client's requests in order, so it sends the event once it has done all those before.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = type;
    message.data.data32[0] = number;
    xcb_send_event(server, false, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(server);
    return true;
}

bool can_ask_for_answers() {
    xcb_connection_t* server = connection();
    return server && answer_type(server) != XCB_ATOM_NONE;
}

std::optional<std::uint32_t> answer(const void* event, std::uintptr_t window) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & ~sent_by_a_client) != XCB_CLIENT_MESSAGE)
        return std::nullopt;
    const auto* message = static_cast<const xcb_client_message_event_t*>(event);
    xcb_connection_t* server = connection();
    if (!server || message->window != window || message->format != 32 || message->type != answer_type(server))
        return std::nullopt;
    return message->data.data32[0];
}

void set_frame_extents(std::uintptr_t window, std::uint32_t inset) {
    xcb_connection_t* server = connection();
    if (!server)
        return;
    constexpr std::string_view name = "_GTK_FRAME_EXTENTS";
    const auto request = xcb_intern_atom(server, false, name.size(), name.data());
    if (const auto property = owned(xcb_intern_atom_reply(server, request, nullptr))) {
        const std::array extents{inset, inset, inset, inset};
        xcb_change_property(server, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), property->atom,
                            XCB_ATOM_CARDINAL, 32, extents.size(), extents.data());
    }
}

}  // namespace quorbin::desktop::x11
