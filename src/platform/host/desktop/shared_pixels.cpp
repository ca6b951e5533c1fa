#include "platform/host/desktop/shared_pixels.h"

#include "platform/host/desktop/presenter.h"
#include "platform/host/desktop/x11.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <optional>

namespace quorbin::desktop {
namespace {

constexpr int bytes_per_pixel = 4;

template <typename Reply>
auto owned(Reply* reply) {
    return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

/// Whether the connection is a socket on this machine, the only kind that carries descriptors. A server
/// reached over the network, as a display forwarded by a remote shell is, is not asked to map memory.
bool is_local(xcb_connection_t* server) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(server), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    return address.ss_family == AF_UNIX;
}

/// Whether the server can map memory that the program hands it by a descriptor. Asked of each connection
/// anew: a request of an extension that the server lacks would close the connection.
bool maps_descriptors(xcb_connection_t* server) {
    if (!is_local(server))
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(server, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    const auto version = owned(xcb_shm_query_version_reply(server, xcb_shm_query_version(server), nullptr));
    return version &&
           (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

bool has_32_bit_pixels(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

/// The depth of `window`'s pixels, where each is a 32-bit word of alpha, red, green and blue from the top
/// byte down, in the program's byte order: the rasterizer's pixels, which the server can take as they are.
std::optional<std::uint8_t> depth_of_our_pixels(xcb_connection_t* server, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(server);
    constexpr auto our_order =
        std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != our_order)
        return std::nullopt;
    const auto attributes =
        owned(xcb_get_window_attributes_reply(server, xcb_get_window_attributes(server, window), nullptr));
    if (!attributes)
        return std::nullopt;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id != attributes->visual)
                    continue;
                const std::uint8_t depth = depths.data->depth;
                const bool ours = visual._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                  visual.red_mask == 0xff0000 && visual.green_mask == 0xff00 &&
                                  visual.blue_mask == 0xff && (depth == 24 || depth == 32) &&
                                  has_32_bit_pixels(setup, depth);
                return ours ? std::optional(depth) : std::nullopt;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SharedPixels> SharedPixels::for_window(std::uintptr_t window, QSize room) {
    xcb_connection_t* server = x11::connection();
    // Where the window's pixels are placed in it is counted in 16 bits with a sign.
    constexpr int most_per_side = std::numeric_limits<std::int16_t>::max();
    if (!server || room.isEmpty() || room.width() > most_per_side || room.height() > most_per_side ||
        !x11::can_ask_for_answers() || !maps_descriptors(server))
        return nullptr;
    const auto native = static_cast<xcb_window_t>(window);
    const auto depth = depth_of_our_pixels(server, native);
    if (!depth)
        return nullptr;
    auto memory = os::SharedMemory::create("window pixels", std::size_t(room.width()) *
                                                                std::size_t(room.height()) * bytes_per_pixel);
    if (!memory)
        return nullptr;

    // The connection closes the descriptor that it sends. The server maps the memory for reading only, and
    // its mapping outlives the program's.
    const int passed = fcntl(memory->descriptor().number(), F_DUPFD_CLOEXEC, 0);
    if (passed < 0)
        return nullptr;
    const xcb_shm_seg_t segment = xcb_generate_id(server);
    if (const auto refused =
            owned(xcb_request_check(server, xcb_shm_attach_fd_checked(server, segment, passed, true))))
        return nullptr;
    const xcb_gcontext_t context = xcb_generate_id(server);
    const std::uint32_t no_exposures = 0;
    xcb_create_gc(server, context, native, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    return std::unique_ptr<SharedPixels>(
        new SharedPixels(std::move(*memory), window, room, *depth, segment, context));
}

SharedPixels::~SharedPixels() {
    // The server detaches after it has done the requests that read the memory.
    if (xcb_connection_t* server = x11::connection()) {
        xcb_free_gc(server, context_);
        xcb_shm_detach(server, segment_);
        xcb_flush(server);
    }
}

PixelBuffer SharedPixels::pixels(QSize size) const {
    return {memory_.bytes().data(), std::min(size.width(), room_.width()),
            std::min(size.height(), room_.height()), std::ptrdiff_t{room_.width()} * bytes_per_pixel};
}

void SharedPixels::send(PixelRect rect) const {
    rect = rect.intersect({0, 0, room_.width(), room_.height()});
    if (rect.is_empty())
        return;
    xcb_connection_t* server = x11::connection();
    if (!server)
        return;
    const auto x = static_cast<std::uint16_t>(rect.left);
    const auto y = static_cast<std::uint16_t>(rect.top);
    xcb_shm_put_image(server, static_cast<xcb_window_t>(window_), context_,
                      static_cast<std::uint16_t>(room_.width()), static_cast<std::uint16_t>(room_.height()),
                      x, y, static_cast<std::uint16_t>(rect.width()),
                      static_cast<std::uint16_t>(rect.height()), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, false, segment_, 0);
}

void SharedPixels::flush() const {
    if (xcb_connection_t* server = x11::connection())
        xcb_flush(server);
}

QSize room_for(QSize window, QSize screen) {
    const QSize grown = window.expandedTo(screen);
    return store_fits(grown, window) ? grown : window;
}

}  // namespace quorbin::desktop
