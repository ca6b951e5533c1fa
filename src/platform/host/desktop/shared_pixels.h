#pragma once

#include "os/shared_memory.h"
#include "platform/host/raster/rasterizer.h"

#include <QSize>

#include <cstdint>
#include <memory>

namespace quorbin::desktop {

/// A window's pixels in memory that the program shares with the X server: a frame tells the server which
/// rectangles to take from there, where otherwise it would write all their pixels into the request, and the
/// main thread would wait while the server reads them. The server reads them only later, as it comes to the
/// request: they are not to be painted over until it has answered a request sent after them
/// (`x11::ask_for_answer`).
class SharedPixels {
public:
    /// Room for a window of up to `room` device pixels. Null where the server cannot map the program's memory
    /// (it runs elsewhere, or lacks the means), where the window's pixels are not the rasterizer's 32 bits,
    /// or where the program cannot learn when the server has taken them.
    static std::unique_ptr<SharedPixels> for_window(std::uintptr_t window, QSize room);
    ~SharedPixels();
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    std::uintptr_t window() const { return window_; }
    QSize room() const { return room_; }
    /// The top left `size` of the room, which holds it; each pixel stays where it is whatever the size.
    PixelBuffer pixels(QSize size) const;
    /// Asks the server, without waiting, to copy `rect` of the room to the same place in the window.
    void send(PixelRect rect) const;
    void flush() const;

private:
    SharedPixels(os::SharedMemory memory, std::uintptr_t window, QSize room, std::uint8_t depth,
                 std::uint32_t segment, std::uint32_t context)
        : memory_(std::move(memory)),
          window_(window),
          room_(room),
          depth_(depth),
          segment_(segment),
          context_(context) {}

    os::SharedMemory memory_;
    std::uintptr_t window_;
    QSize room_;
    std::uint8_t depth_;
    std::uint32_t segment_;
    std::uint32_t context_;
};

/// The room to make for a window of `window` device pixels on a screen of `screen`: the screen, so that a
/// window resized on it keeps its room, unless the window would use too little of that; the window otherwise.
QSize room_for(QSize window, QSize screen);

}  // namespace quorbin::desktop
