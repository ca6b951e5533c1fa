/*
 * Opens a PDF held in memory with MuPDF, lists its pages and draws them onto white RGBA buffers.
 * Document::open sets up the bytes, the context and the document in that order, and they must go
 * in the reverse one, since each is used by the next. Library calls that may throw run inside
 * attempt, whose error TRY passes on to the caller. Two process-wide counters record how often
 * opening and drawing were begun.
 */
#include "pdf/engine/document.h"

#include "pdf/engine/library.h"
#include "support/saturating.h"

#include <atomic>
#include <mutex>

namespace quorbin::pdf {

using namespace engine;

namespace {

// Relaxed order is enough for both counters, as no other data is published through them.
std::atomic<size_t> opened_count{0};
std::atomic<size_t> rasterised_count{0};

/// How much of decoded fonts and images one job may keep for its later pages.
constexpr size_t store_bytes = 64 << 20;

// Both limits are needed: 20000 by 10000 keeps within the side limit, yet its 200,000,000 pixels
// exceed the 134,217,728 allowed.
constexpr std::uint64_t max_raster_side = 65535;
constexpr std::uint64_t max_raster_pixels = 128 << 20;

/// Contexts share nothing but the globals of the decoders, which the library guards with this one lock.
std::mutex decoder_mutex;

// Requests for the library's other locks do nothing, which holds only while no context is cloned
// for another thread.
const fz_locks_context locks{
    .lock =
        [](void*, int which) {
            if (which == FZ_LOCK_FREETYPE)
                decoder_mutex.lock();
        },
    .unlock =
        [](void*, int which) {
            if (which == FZ_LOCK_FREETYPE)
                decoder_mutex.unlock();
        },
};

Result<PageImage> white_image(const fz_rect& bounds, float scale) {
    PageImage image{.width = saturating_cast<std::uint32_t>((bounds.x1 - bounds.x0) * scale),
                    .height = saturating_cast<std::uint32_t>((bounds.y1 - bounds.y0) * scale)};
    const auto too_large = [&] {
        return fail("a page of {} × {} pixels is too large to draw", image.width, image.height);
    };
    // Widened before the multiplication, as the product of two 32-bit sides may not fit in 32
    // bits.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (std::max(image.width, image.height) > max_raster_side || pixels > max_raster_pixels)
        return too_large();
    try {
        // Every byte at 0xFF is opaque white. A side of zero leaves the buffer empty, which
        // rasterise checks for.
        image.pixels.assign(pixels * PageImage::bytes_per_pixel, 0xFF);
    } catch (const std::bad_alloc&) {
        return too_large();
    }
    return image;
}

/// Notices whether a drawing device is given a picture.
class PictureWatch {
public:
    // The device's own callback is saved before the body replaces it, and is still called, so the
    // picture is drawn as well as noticed. The replacement is a plain function pointer that can
    // capture nothing, so it finds the watch through the context's user pointer. The watch must
    // therefore stay where it is until the page has run.
    PictureWatch(fz_context* context, fz_device* device) : fill_image_(device->fill_image) {
        fz_set_user_context(context, this);
        device->fill_image = [](fz_context* context, auto... arguments) {
            auto& watch = recorder_of<PictureWatch>(context);
            watch.seen_ = true;
            watch.fill_image_(context, arguments...);
        };
    }

    bool seen() const { return seen_; }

private:
    decltype(fz_device::fill_image) fill_image_;
    bool seen_ = false;
};

}  // namespace

size_t Document::opened() {
    return opened_count.load(std::memory_order_relaxed);
}

size_t Document::rasterised() {
    return rasterised_count.load(std::memory_order_relaxed);
}

Result<Document> Document::open(Bytes bytes) {
    // Counted before anything can fail, so failed attempts are included.
    opened_count.fetch_add(1, std::memory_order_relaxed);
    fz_context* context = fz_new_context(nullptr, &locks, store_bytes);
    if (!context)
        return fail("out of memory");
    Document opened;
    // The stream reads these bytes in place, without a copy, so they must be owned here before it
    // is opened and outlive the document.
    opened.bytes_ = std::move(bytes);
    opened.context_.reset(context, fz_drop_context);
    // What matters comes back as an error; the rest would be printed for every page of a sloppy file.
    fz_set_error_callback(context, nullptr, nullptr);
    fz_set_warning_callback(context, nullptr, nullptr);

    // Declared after `opened`, so an early return drops the stream while its context still exists.
    // The document keeps a reference of its own.
    Owned<fz_stream, fz_drop_stream> stream(context);
    pdf_document* document = nullptr;
    TRY(attempt(context, [&] {
        const std::string& file = *opened.bytes_;
        stream.reset(
            fz_open_memory(context, reinterpret_cast<const unsigned char*>(file.data()), file.size()));
        document = pdf_open_document_with_stream(context, stream);
    }));
    // The deleter uses the bare context pointer. Document declares context_ before document_, so
    // destruction drops the document first.
    opened.document_.reset(document, [context](pdf_document* raw) { pdf_drop_document(context, raw); });

    bool needs_password = false;
    TRY(attempt(context, [&] { needs_password = pdf_needs_password(context, document); }));
    if (needs_password)
        return fail("the PDF is protected by a password");
    // The library can open a file whose page tree is missing, so success above does not prove that
    // there are pages.
    if (!opened.catalog()["Pages"].is_dictionary())
        return fail("the PDF is incomplete or damaged");
    TRY(attempt(context,
                [&] { opened.page_count_ = saturating_cast<size_t>(pdf_count_pages(context, document)); }));
    return opened;
}

Object Document::catalog() const {
    return Object(context_.get(), pdf_trailer(context_.get(), document_.get()))["Root"];
}

std::vector<PageFrame> Document::pages() const {
    fz_context* context = context_.get();
    std::vector<PageFrame> frames;
    for (size_t index = 0; index < page_count_; ++index) {
        pdf_obj* dictionary = nullptr;
        fz_rect box{};
        fz_matrix transform{};
        const auto found = attempt(context, [&] {
            dictionary = pdf_lookup_page_obj(context, document_.get(), static_cast<int>(index));
            pdf_page_obj_transform(context, dictionary, &box, &transform);
        });
        if (!found)
            break;
        // The transform includes the page's rotation: a 612 by 792 box turned by 90 degrees gives
        // a size of 792 by 612.
        box = fz_transform_rect(box, transform);
        frames.push_back(
            {Object(context, dictionary), {box.x1 - box.x0, box.y1 - box.y0}, to_transform(transform)});
    }
    return frames;
}

Result<Document::Raster> Document::rasterise(size_t index, float scale) const {
    rasterised_count.fetch_add(1, std::memory_order_relaxed);
    fz_context* context = context_.get();
    Page page(context);
    TRY(load_page(context, document_.get(), index, page));
    fz_rect bounds{};
    TRY(attempt(context, [&] { bounds = fz_bound_page(context, page); }));
    PageImage image = TRY(white_image(bounds, scale));
    // With no pixels there is nothing to draw into, and an empty image is a valid result, not an
    // error.
    if (image.pixels.empty())
        return Raster{std::move(image)};

    Pixmap pixmap(context);
    Device device(context);
    TRY(attempt(context, [&] {
        const fz_irect area{0, 0, static_cast<int>(image.width), static_cast<int>(image.height)};
        // The pixmap draws straight into the image's buffer and does not own it, so the buffer
        // must not be reallocated while the device is in use. RGB with alpha takes four bytes a
        // pixel, which the buffer's size has to match.
        pixmap.reset(fz_new_pixmap_with_bbox_and_data(context, fz_device_rgb(context), area, nullptr, true,
                                                      image.pixels.data()));
        device.reset(fz_new_draw_device(context, fz_identity, pixmap));
    }));
    // Installed before the page runs, or pictures drawn earlier would be missed.
    PictureWatch pictures(context, device);
    run_page(context, page, device, scale);
    return Raster{std::move(image), pictures.seen()};
}

}  // namespace quorbin::pdf
