#pragma once

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

/// The little that Qt does not tell or do. Under another window system these do nothing.
namespace quorbin::desktop::x11 {

/// Qt's own connection to the server. Null under another window system.
xcb_connection_t* connection();

/// A connection to the server that DISPLAY names, open while it is held. Null if there is no such server.
std::shared_ptr<void> connect();

/// What the key with `code` types by itself, in the layout in which it types `shifted` with Shift.
std::optional<char32_t> unshifted_character(unsigned code, char32_t shifted);

/// Whether `event`, as Qt hands it to a window, tells that another client destroyed `window`. Qt itself
/// passes over that in silence, and the window would go on as if it were still there.
bool destroys(const void* event, std::uintptr_t window);

/// The server's time, the milliseconds that stamp its input events, asked for by a round trip on a
/// connection of its own, so that no event meant for Qt is taken.
std::optional<std::uint32_t> server_time();

/// Waits for a round trip on Qt's own connection, after which every event that the server sent before it has
/// reached the program, though Qt may not have handed it on yet.
void sync();

/// Asks the server, without waiting, to answer once it has done every request sent before this one, as the
/// event that `answer` reads: the server has then put a frame's pixels on the screen. Returns whether it was
/// asked: not under another window system.
bool ask_for_answer(std::uintptr_t window, std::uint32_t number);

/// Whether `ask_for_answer` can ask.
bool can_ask_for_answers();

/// The number asked for, if `event`, as a window is handed it, is the server's answer to `ask_for_answer`.
std::optional<std::uint32_t> answer(const void* event, std::uintptr_t window);

/// Tells the window manager that `inset` device pixels on each side of `window` are only shadow.
void set_frame_extents(std::uintptr_t window, std::uint32_t inset);

}  // namespace quorbin::desktop::x11
