/*
 * Gives the editor previews of figures without blocking on the disk. `Assets::figure` answers from
 * two tables, one from a name and its folders to a file and one from a file to its picture, and
 * queues a job for what they lack. `Assets::flush_figures` sends the queue to a worker as one
 * batch, and the results fill the tables when it returns. `load_figure` does the slow part there,
 * decoding an image or rasterising a PDF page, with a PNG cache for the latter.
 */
#include "app/visual/assets.h"
#include "core/files.h"
#include "core/project/project.h"
#include "os/files.h"
#include "pdf/engine/document.h"
#include "pdf/render.h"
#include "platform/paint/image_codec.h"
#include "support/ascii.h"
#include "support/hash.h"
#include "support/saturating.h"

#include <fmt/format.h>

// The figures of the visual editor: finding their files, and reading or rasterising them on a worker.
namespace quorbin::application::visual {

namespace {

/// Figures are drawn from rasters at this many pixels a point of a PDF.
constexpr float pdf_figure_scale = 2;
/// Far beyond any figure on screen, and it keeps a huge PDF page from taking gigabytes.
constexpr std::uint64_t max_figure_pixels = 32ULL << 20;

std::uint64_t folders_digest(const latex::figures::ImageFolders& folders) {
    SipHasher hasher;
    for (const auto* list : {&folders.given, &folders.graphics_path}) {
        // Each list's length goes in ahead of its folders, so moving a folder between lists
        // changes what is hashed: {a}, {b} feeds 1, a, 1, b, while {a, b}, {} feeds 2, a, b, 0.
        hasher.write_u64(list->size());
        for (const auto& folder : *list)
            hasher.write_string(folder);
    }
    return hasher.finish();
}

/// Whether `path` ends in the extension `ext`, ASCII letters compared without regard to case.
bool has_ext(const Path& path, std::string_view ext) {
    const auto own = core::files::extension(path.native());
    return own && ascii::equals_ignoring_case(*own, ext);
}

std::optional<os::FileTime> modified_time(const Path& path) {
    auto meta = os::metadata(path);
    if (!meta)
        return std::nullopt;
    return meta->modified;
}

}  // namespace

// Queues work but does not start it: a job waits until `flush_figures` runs. Without a project the
// answer is Missing and nothing is queued.
FigurePreview Assets::figure(std::string_view name, const latex::figures::ImageFolders& folders) {
    FigurePreview preview{.state = FigurePreview::State::Missing, .name = std::string(name)};
    if (!project)
        return preview;
    ResolvedKey where{folders_digest(folders), std::string(name)};
    auto* found = resolved.find(where);
    if (!found) {
        // The slot goes in together with the job, so that later calls for the same name and
        // folders find it and do not queue the lookup again.
        resolved.insert(where, {});
        figure_jobs.push_back({FigureJob::Kind::Resolve, std::string(name), folders, where.folders, {}});
        preview.state = FigurePreview::State::Pending;
        return preview;
    }
    if (found->state != ResolveSlot::State::Found) {
        preview.state = found->is_pending() ? FigurePreview::State::Pending : FigurePreview::State::Missing;
        return preview;
    }
    // An SVG is handed over by its path and never gets a picture slot.
    if (has_ext(found->path, "svg")) {
        preview.state = FigurePreview::State::Svg;
        preview.path = found->path;
        return preview;
    }
    const auto key = figure_key(found->path, found->modified);
    const Path path = found->path;
    const auto* slot = figures.find(key);
    // The job that resolves a figure loads its picture too, so this covers a resolved file whose
    // picture is not in the table. The job needs only key and path, hence the empty name and
    // folders.
    if (!slot) {
        figures.insert(key, Slot<Picture>::pending());
        figure_jobs.push_back({FigureJob::Kind::Load, {}, {}, key, path});
        slot = figures.find(key);
    }
    // A slot that is neither ready nor pending has failed to load, and the preview keeps the
    // Missing it began with.
    if (slot->is_ready()) {
        preview.state = FigurePreview::State::Ready;
        preview.picture = slot->value;
    } else if (slot->is_pending()) {
        preview.state = FigurePreview::State::Pending;
    }
    return preview;
}

// One batch runs at a time. Jobs queued meanwhile stay in `figure_jobs` until the flush deferred
// at the end of the batch.
void Assets::flush_figures() {
    if (figures_busy || figure_jobs.empty())
        return;
    figures_busy = true;
    auto jobs = std::move(figure_jobs);
    // A moved-from vector has no guaranteed content, so it is emptied before new jobs are added.
    figure_jobs.clear();
    struct Found {
        FigureJob::Kind kind;
        // The picture's key for a Load, the folders' digest for a Resolve.
        std::uint64_t key = 0;
        std::string name;
        ResolveSlot found;
        // Set only when a Resolve found a file other than an SVG. If it is set and `picture` is
        // empty, the load failed.
        std::optional<std::uint64_t> figure;
        std::optional<Picture> picture;
    };
    std::optional<std::pair<Path, std::string>> place;
    if (project)
        place.emplace(project->root(), "");
    // The worker gets copies of all it needs and holds no reference to this object.
    auto job = in_blocking_pool([jobs = std::move(jobs), place, project_copy = project,
                                 cache = folder / "figures"](std::stop_token stop) mutable {
        std::vector<Found> results;
        if (place && project_copy) {
            const auto main = project_copy->main_document().value_or("");
            place->second = core::files::parent(main);
        }
        for (const auto& job : jobs) {
            if (stop.stop_requested())
                break;
            Found result{.kind = job.kind, .key = job.key, .name = job.name};
            if (job.kind == FigureJob::Kind::Load) {
                result.picture = load_figure(cache, job.key, job.path);
                results.push_back(std::move(result));
                continue;
            }
            result.found.state = ResolveSlot::State::Missing;
            const auto file =
                place ? latex::figures::resolve(place->first, place->second, job.folders, job.name)
                      : std::nullopt;
            if (file) {
                result.found = {ResolveSlot::State::Found, *file, modified_time(*file)};
                if (!has_ext(*file, "svg")) {
                    result.figure = Assets::figure_key(*file, result.found.modified);
                    result.picture = load_figure(cache, *result.figure, *file);
                }
            }
            results.push_back(std::move(result));
        }
        return results;
    });
    figure_task_ =
        spawn([job = std::move(job), self = weak_from(this), epoch = resolve_epoch]() mutable -> Task<> {
            auto results = co_await std::move(job);
            self.update([&](Assets& assets) {
                for (auto& result : results) {
                    // Moves the picture out of the result, so it may run only once for each; the
                    // `continue` after a Load sees to that.
                    auto loaded = [&](std::uint64_t key) {
                        assets.figures.insert(key, result.picture
                                                       ? Slot<Picture>::ready(std::move(*result.picture))
                                                       : Slot<Picture>::failed());
                    };
                    if (result.kind == FigureJob::Kind::Load) {
                        loaded(result.key);
                        continue;
                    }
                    // A lookup begun before the epoch changed is dropped, but its picture is still
                    // kept below, as that is keyed by file and not by name.
                    if (assets.resolve_epoch == epoch)
                        assets.resolved.insert({result.key, result.name}, result.found);
                    if (result.figure)
                        loaded(*result.figure);
                }
                // Must be cleared before the deferred flush runs, which would otherwise return at
                // once.
                assets.figures_busy = false;
                ++assets.generation;
                assets.defer([](Assets& later) { later.flush_figures(); });
                assets.notify();
            });
        });
}

std::optional<Picture> load_figure(const Path& cache, std::uint64_t key, const Path& path) {
    // The limit is 33,554,432 pixels, so 8192 by 4096 just fits. A product that overflows 64 bits
    // is refused too.
    const auto fits = [](std::uint64_t width, std::uint64_t height) {
        std::uint64_t pixels = 0;
        return !__builtin_mul_overflow(width, height, &pixels) && pixels <= max_figure_pixels;
    };
    if (!has_ext(path, "pdf")) {
        auto bytes = os::read_file(path);
        auto image = bytes ? decode_image(*bytes) : Result<SharedImage>(fail("unreadable"));
        if (!image || !fits(static_cast<std::uint64_t>((*image)->width()),
                            static_cast<std::uint64_t>((*image)->height())))
            return std::nullopt;
        return Picture{*image, std::make_shared<std::vector<float>>(), (*image)->size()};
    }
    const auto png = cache / fmt::format("{:016x}.png", key);
    if (auto bytes = os::read_file(png)) {
        // A cached file that does not decode or is too large is passed over, and the page is
        // rendered again.
        if (auto image = decode_image(*bytes); image && fits((*image)->width(), (*image)->height())) {
            const auto size = (*image)->size();
            // The raster has two pixels a point, so one 400 pixels wide is shown 200 wide.
            return Picture{*image,
                           std::make_shared<std::vector<float>>(),
                           {size.width / pdf_figure_scale, size.height / pdf_figure_scale}};
        }
    }
    auto bytes = os::read_file(path);
    if (!bytes)
        return std::nullopt;
    auto document = pdf::Document::open(std::make_shared<const std::string>(std::move(*bytes)));
    if (!document)
        return std::nullopt;
    const auto pages = document->pages();
    if (pages.empty())
        return std::nullopt;
    // Checked before rendering, so that no memory is taken for an oversized page. A 612 by 792
    // point page gives 1224 by 1584 pixels; a size beyond the integer's range saturates and is
    // refused.
    const auto width = saturating_cast<std::uint64_t>(pages[0].size.width * pdf_figure_scale);
    const auto height = saturating_cast<std::uint64_t>(pages[0].size.height * pdf_figure_scale);
    if (!fits(width, height))
        return std::nullopt;
    const size_t first[] = {0};
    auto rendered = pdf::render_page_subset(*document, first, pdf::Shade::Light, pdf_figure_scale);
    if (!rendered || rendered->empty())
        return std::nullopt;
    auto& page = rendered->front().image;
    const std::uint64_t needed = std::uint64_t{page.width} * page.height * pdf::PageImage::bytes_per_pixel;
    // A raster shorter than its size says cannot become a picture, nor be cached.
    if (page.pixels.size() < needed || !fits(page.width, page.height))
        return std::nullopt;
    auto picture = Picture::from_rgba(page.width, page.height, std::move(page.pixels), pdf_figure_scale);
    // A picture that cannot be kept is only made again the next time.
    if (auto encoded = encode_png(*picture.image))
        std::ignore = os::write_atomic(png, *encoded);
    return picture;
}

}  // namespace quorbin::application::visual
