#include "app/visual/assets.h"

#include "core/files.h"
#include "core/project/project.h"
#include "latex/document/document_files.h"
#include "latex/labels/labels.h"
#include "math/engine.h"
#include "os/files.h"
#include "pdf/engine/document.h"
#include "pdf/render.h"
#include "platform/paint/image_codec.h"
#include "support/hash.h"
#include "support/saturating.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

namespace quorbin::application::visual {

using namespace std::chrono_literals;
using math::mask::Mask;

namespace {

constexpr size_t drawn_limit = 512;
constexpr size_t tinted_limit = 512;
constexpr size_t chunk_mask_limit = 32;
constexpr size_t figure_limit = 512;
constexpr size_t resolved_limit = 512;

/// Mixed into every key; changing it makes every cached file unreachable.
constexpr std::uint32_t key_salt = 6;
/// How long a failure of every formula at once keeps new ones from being queued.
constexpr auto block_time = 30s;
constexpr auto download_poll = 500ms;
/// Figures are drawn from rasters at this many pixels a point of a PDF.
constexpr float pdf_figure_scale = 2;
/// Far beyond any figure on screen, and it keeps a huge PDF page from taking gigabytes.
constexpr std::uint64_t max_figure_pixels = 32ULL << 20;
constexpr std::string_view inline_prefix = "$\\vphantom{(}";

bool drawn_pending(const Slot<Drawn>& slot) {
    return slot.is_pending();
}
bool picture_pending(const Slot<Picture>& slot) {
    return slot.is_pending();
}
bool resolve_pending(const ResolveSlot& slot) {
    return slot.is_pending();
}

std::uint64_t dirs_digest(const latex::figures::ImageDirs& dirs) {
    SipHasher hasher;
    for (const auto* list : {&dirs.given, &dirs.graphics_path}) {
        hasher.write_u64(list->size());
        for (const auto& folder : *list)
            hasher.write_string(folder);
    }
    return hasher.finish();
}

std::optional<math::Equation> inline_equation(std::string_view snippet) {
    const auto body = math::inline_body(snippet);
    if (!body)
        return std::nullopt;
    return math::Equation{fmt::format("{}{}$", inline_prefix, body->body), 0, std::nullopt};
}

std::optional<os::FileTime> modified_time(const Path& path) {
    auto meta = os::metadata(path);
    if (!meta)
        return std::nullopt;
    return meta->modified;
}

}  // namespace

Picture Picture::from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                           float scale) {
    Picture picture;
    picture.image = Image::from_rgba(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
    picture.size = {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    return picture;
}

math::mask::Rgb Ink::rgb() const {
    auto byte = [](float channel) { return saturating_cast<std::uint8_t>(std::min(channel * 255, 255.0F)); };
    return {byte(colour.r), byte(colour.g), byte(colour.b)};
}

size_t KeyHash::operator()(const ResolvedKey& key) const {
    return hash_of(key.dirs, key.name);
}
size_t KeyHash::operator()(const TintedKey& key) const {
    return hash_of(key.formula, key.colour);
}

Assets::Assets(Path cache_folder, float device_scale)
    : folder(std::move(cache_folder)),
      scale(device_scale),
      typesetter([](const Path& where, std::string_view text, std::span<const math::Equation> equations,
                    float at,
                    std::stop_token stop) { return math::render_each(where, text, equations, at, stop); }),
      drawn(drawn_limit, drawn_pending),
      tinted(tinted_limit),
      chunk_masks(chunk_mask_limit),
      figures(figure_limit, picture_pending),
      resolved(resolved_limit, resolve_pending) {}

std::uint64_t Assets::formula_key(std::string_view source, std::optional<bool> display, float size) const {
    SipHasher hasher;
    hasher.write_u32(key_salt).write_string(source);
    if (display)
        hasher.write_u8(*display ? 1 : 0);
    return hasher.write_u64(math_preamble.hash())
        .write_u32(std::bit_cast<std::uint32_t>(size))
        .write_u32(std::bit_cast<std::uint32_t>(scale))
        .finish();
}

std::uint64_t Assets::figure_key(const Path& path, std::optional<os::FileTime> modified) {
    SipHasher hasher;
    hasher.write_u32(key_salt).write_string(path.native());
    if (modified) {
        const auto since = modified->time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
        hasher.write_u8(1)
            .write_u64(static_cast<std::uint64_t>(seconds.count()))
            .write_u32(static_cast<std::uint32_t>(std::chrono::nanoseconds(since - seconds).count()));
    } else {
        hasher.write_u8(0);
    }
    return hasher.finish();
}

Slot<Drawn> Assets::ask(std::uint64_t key, std::optional<math::Equation> equation, const Ink& ink,
                        std::optional<std::uint64_t> chunk, bool tip) {
    if (auto* found = drawn.find(key)) {
        if (found->is_ready() && chunk && !tip)
            remember(chunk, key, *found->value);
        return *found;
    }
    if (!equation)
        return drawn.insert(key, Slot<Drawn>::failed());
    if (blocked && now() - blocked->first < block_time)
        return Slot<Drawn>::failed(blocked->second);
    if (chunk) {
        std::vector<std::uint64_t> dropped;
        std::erase_if(requests, [&](const Request& request) {
            if (request.chunk != chunk)
                return false;
            dropped.push_back(request.key);
            return true;
        });
        forget_pending(dropped);
    }
    drawn.insert(key, Slot<Drawn>::pending());
    requests.push_back({chunk, std::move(*equation), math_preamble, key, ink.text_size / 10, tip});
    return Slot<Drawn>::pending();
}

Slot<Picture> Assets::ask_source(std::string_view snippet, bool display, const Ink& ink,
                                 std::optional<std::uint64_t> chunk) {
    const auto key = formula_key(snippet, display, ink.text_size / 10);
    auto equation = display ? math::display(snippet) : inline_equation(snippet);
    return pictured(key, ask(key, std::move(equation), ink, chunk, false), ink);
}

Slot<Picture> Assets::pictured(std::uint64_t key, const Slot<Drawn>& slot, const Ink& ink) {
    switch (slot.state) {
    case Slot<Drawn>::State::Pending: return Slot<Picture>::pending();
    case Slot<Drawn>::State::Ready: return Slot<Picture>::ready(picture(key, slot.value->mask, ink.rgb()));
    case Slot<Drawn>::State::Failed: break;
    }
    return Slot<Picture>::failed(slot.why);
}

Glance Assets::glance(std::string_view source, const Ink& ink, std::uint64_t chunk) {
    const auto key = formula_key(source, false, ink.text_size / 10);
    const auto slot = ask(key, inline_equation(source), ink, chunk, true);
    const auto queued = std::ranges::find(requests, key, &Request::key);
    if (queued != requests.end()) {
        auto request = std::move(*queued);
        requests.erase(queued);
        request.tip = true;
        requests.insert(requests.begin(), std::move(request));
        if (running && running->tip)
            running->cancel.request_stop();
    }
    switch (slot.state) {
    case Slot<Drawn>::State::Pending: return {};
    case Slot<Drawn>::State::Failed: return {Glance::State::Failed, std::nullopt, slot.why};
    case Slot<Drawn>::State::Ready: break;
    }
    if (slot.value->error)
        return {Glance::State::Failed, std::nullopt, SharedString(slot.value->error->message)};
    return {Glance::State::Ready, picture(key, slot.value->mask, ink.rgb()), std::nullopt};
}

std::vector<std::optional<Picture>>
Assets::ask_only(std::uint64_t new_owner, std::span<const math::Equation> equations, const Ink& ink) {
    const float size = ink.text_size / 10;
    std::vector<std::uint64_t> keys;
    keys.reserve(equations.size());
    for (const auto& equation : equations)
        keys.push_back(formula_key(equation.source, std::nullopt, size));
    std::vector<std::uint64_t> dropped;
    std::erase_if(requests, [&](const Request& request) {
        if (std::ranges::find(keys, request.key) != keys.end())
            return false;
        dropped.push_back(request.key);
        return true;
    });
    forget_pending(dropped);
    if (running && running->owner == new_owner && std::ranges::none_of(running->keys, [&](auto key) {
            return std::ranges::find(keys, key) != keys.end();
        }))
        running->cancel.request_stop();
    owner = new_owner;

    std::vector<std::optional<Picture>> pictures;
    for (size_t i = 0; i < equations.size(); ++i) {
        const auto slot = ask(keys[i], equations[i], ink, std::nullopt, false);
        if (slot.is_ready())
            pictures.emplace_back(picture(keys[i], slot.value->mask, ink.rgb()));
        else
            pictures.emplace_back();
    }
    return pictures;
}

LiveMath Assets::live_math(std::uint64_t chunk, std::string_view source, const Ink& ink) {
    const auto slot = ask_source(source, true, ink, chunk);
    if (slot.is_ready())
        return {LiveMath::State::Ready, slot.value, false, {}};
    std::optional<Picture> earlier;
    if (const auto* stored = chunk_masks.find(chunk))
        earlier = picture(stored->first, stored->second, ink.rgb());
    if (slot.is_failed() && slot.why)
        return {LiveMath::State::Failed, std::move(earlier), false, *slot.why};
    const auto state = earlier ? LiveMath::State::Earlier : LiveMath::State::Waiting;
    return {state, std::move(earlier), slot.is_pending(), {}};
}

void Assets::remember(std::optional<std::uint64_t> chunk, std::uint64_t key, const Drawn& value) {
    if (chunk)
        chunk_masks.insert(*chunk, {key, value.mask});
}

void Assets::forget_pending(std::span<const std::uint64_t> keys) {
    for (auto key : keys) {
        if (const auto* found = drawn.find(key); found && found->is_pending())
            drawn.erase(key);
    }
}

Picture Assets::picture(std::uint64_t key, const Mask& mask, math::mask::Rgb colour) {
    const TintedKey tint{key, std::uint32_t{colour[0]} << 16 | std::uint32_t{colour[1]} << 8 | colour[2]};
    if (const auto* found = tinted.find(tint))
        return *found;
    std::vector<float> marks(mask.marks->begin(), mask.marks->end());
    for (auto& mark : marks)
        mark /= scale;
    auto made = Picture::from_rgba(mask.width, mask.height, mask.tinted(colour), scale);
    made.marks = std::make_shared<const std::vector<float>>(std::move(marks));
    return tinted.insert(tint, std::move(made));
}

FigurePreview Assets::figure(std::string_view name, const latex::figures::ImageDirs& dirs) {
    FigurePreview preview{.state = FigurePreview::State::Missing, .name = std::string(name)};
    if (!project)
        return preview;
    ResolvedKey where{dirs_digest(dirs), std::string(name)};
    auto* found = resolved.find(where);
    if (!found) {
        resolved.insert(where, {});
        figure_jobs.push_back({FigureJob::Kind::Resolve, std::string(name), dirs, where.dirs, {}});
        preview.state = FigurePreview::State::Pending;
        return preview;
    }
    if (found->state != ResolveSlot::State::Found) {
        preview.state = found->is_pending() ? FigurePreview::State::Pending : FigurePreview::State::Missing;
        return preview;
    }
    if (core::files::extension(found->path.native()) == "svg") {
        preview.state = FigurePreview::State::Svg;
        preview.path = found->path;
        return preview;
    }
    const auto key = figure_key(found->path, found->modified);
    const Path path = found->path;
    const auto* slot = figures.find(key);
    if (!slot) {
        figures.insert(key, Slot<Picture>::pending());
        figure_jobs.push_back({FigureJob::Kind::Load, {}, {}, key, path});
        slot = figures.find(key);
    }
    if (slot->is_ready()) {
        preview.state = FigurePreview::State::Ready;
        preview.picture = slot->value;
    } else if (slot->is_pending()) {
        preview.state = FigurePreview::State::Pending;
    }
    return preview;
}

void Assets::set_numbers(std::optional<latex::labels::Numbers> value) {
    // A compile that numbers everything as before must not rebuild every row.
    const auto same_value = [](const auto& a, const auto& b) { return a == b || (a && b && *a == *b); };
    const auto same = [&](const latex::labels::Numbers& a, const latex::labels::Numbers& b) {
        return a.stale == b.stale && same_value(a.labels, b.labels) && same_value(a.files, b.files);
    };
    if (!value && !numbers)
        return;
    if (value && numbers && same(*value, *numbers))
        return;
    numbers = std::move(value);
    ++generation;
}

void Assets::set_title_hits(TitleHits hits) {
    if (hits == title_hits_)
        return;
    title_hits_ = std::move(hits);
    ++generation;
    notify();
}

void Assets::set_cite_keys(std::shared_ptr<const std::set<std::string>> keys) {
    const bool same = keys == cite_keys || (keys && cite_keys && *keys == *cite_keys);
    if (same)
        return;
    cite_keys = std::move(keys);
    ++generation;
}

void Assets::set_preamble(math::Preamble value) {
    preamble = std::move(value);
    // Lookups still running read the old `\graphicspath`.
    resolved.clear();
    ++resolve_epoch;
    retypeset();
}

void Assets::images_changed() {
    resolved.clear();
    ++resolve_epoch;
    ++generation;
    notify();
}

void Assets::retypeset() {
    constexpr auto option_line = [](std::string_view option) {
        return fmt::format("\\PassOptionsToPackage{{{}}}{{amsmath}}\n", option);
    };
    const auto& text = preamble.text();
    std::string typeset_text;
    if (!reqno)
        typeset_text = option_line("leqno") + text;
    else if (text.find("leqno") != std::string::npos)
        typeset_text = option_line("reqno") + text;
    else
        typeset_text = text;
    math_preamble = math::Preamble(std::move(typeset_text));
    chunk_masks.clear();
    ++generation;
}

std::vector<Slot<Drawn>> typeset(const Typesetter& typesetter, const Path& folder, std::string_view preamble,
                                 std::span<const math::Equation> equations, float scale,
                                 std::stop_token stop) {
    auto pages = typesetter(folder, preamble, equations, scale, stop);
    std::vector<Slot<Drawn>> slots;
    if (pages) {
        const size_t count = std::min(pages->size(), equations.size());
        for (size_t i = 0; i < count; ++i) {
            auto& page = (*pages)[i];
            if (page.error && equations[i].diagram) {
                slots.push_back(Slot<Drawn>::failed(SharedString(
                    fmt::format("line {}: {}", page.error->line.value_or(0), page.error->message))));
                continue;
            }
            auto mask = Mask::of(page.image);
            mask.marks = std::make_shared<const std::vector<float>>(std::move(page.marks));
            slots.push_back(Slot<Drawn>::ready({std::move(mask), std::move(page.error)}));
        }
        return slots;
    }
    if (stop.stop_requested())
        return std::vector<Slot<Drawn>>(equations.size(), Slot<Drawn>::pending());
    if (math::is_installation_problem(pages.error()))
        return std::vector<Slot<Drawn>>(equations.size(),
                                        Slot<Drawn>::failed(SharedString(pages.error().message())));
    if (equations.size() == 1)
        return {Slot<Drawn>::failed()};
    if (equations.empty())
        return {};
    const size_t half = equations.size() / 2;
    slots = typeset(typesetter, folder, preamble, equations.first(half), scale, stop);
    auto rest = typeset(typesetter, folder, preamble, equations.subspan(half), scale, stop);
    std::ranges::move(rest, std::back_inserter(slots));
    return slots;
}

struct Assets::RunResult {
    std::vector<Request> entries;
    std::vector<Slot<Drawn>> slots;
};

void Assets::flush() {
    flush_figures();
    if (running || requests.empty())
        return;
    auto queue = std::move(requests);
    requests.clear();
    const auto& first = queue.front();
    const float size = first.size;
    const auto batch_preamble = first.preamble;
    const bool tip = first.tip;
    std::vector<Request> batch;
    for (auto& request : queue) {
        const bool joins =
            request.size == size && request.tip == tip && request.preamble.text() == batch_preamble.text();
        (joins ? batch : requests).push_back(std::move(request));
    }
    running.emplace();
    running->owner = owner;
    running->tip = tip;
    for (const auto& entry : batch)
        running->keys.push_back(entry.key);

    watch = spawn([self = weak_from(this)] -> Task<> {
        for (;;) {
            co_await sleep(download_poll);
            bool going = false;
            const bool alive = self.update([&](Assets& assets) {
                const bool downloading = math::is_fetching();
                if (downloading != assets.fetching) {
                    assets.fetching = downloading;
                    ++assets.generation;
                    assets.notify();
                }
                going = assets.running.has_value();
            });
            if (!alive || !going)
                co_return;
        }
    });

    auto job =
        in_blocking_pool([entries = std::move(batch), text = batch_preamble, where = folder, set = typesetter,
                          stop = running->cancel.get_token(), at = size * scale]() mutable {
            RunResult result;
            std::vector<std::optional<Mask>> cached;
            std::vector<math::Equation> missing;
            for (const auto& entry : entries) {
                cached.push_back(math::mask::load(where, entry.key));
                if (!cached.back())
                    missing.push_back(entry.equation);
            }
            auto made = typeset(set, where, text.text(), missing, at, stop);
            size_t next = 0;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (cached[i]) {
                    result.slots.push_back(Slot<Drawn>::ready({std::move(*cached[i]), std::nullopt}));
                    continue;
                }
                auto slot = next < made.size() ? std::move(made[next]) : Slot<Drawn>::failed();
                ++next;
                if (slot.is_ready() && !slot.value->error)
                    math::mask::store(where, entries[i].key, slot.value->mask);
                result.slots.push_back(std::move(slot));
            }
            result.entries = std::move(entries);
            return result;
        });
    run_task_ = spawn([job = std::move(job), self = weak_from(this)]() mutable -> Task<> {
        auto result = co_await std::move(job);
        self.update([&](Assets& assets) { assets.finish_run(std::move(result)); });
    });
}

void Assets::finish_run(RunResult result) {
    const bool tip = running && running->tip;
    for (size_t i = 0; i < result.entries.size(); ++i) {
        const auto& entry = result.entries[i];
        auto& slot = result.slots[i];
        const std::uint64_t key[] = {entry.key};
        if (slot.is_pending()) {
            forget_pending(key);
        } else if (slot.is_ready()) {
            if (!tip)
                remember(entry.chunk, entry.key, *slot.value);
            drawn.insert(entry.key, std::move(slot));
        } else if (slot.why && (slot.why->view().starts_with("Couldn't download packages") ||
                                slot.why->view().starts_with("Math pictures need Tectonic or TeX."))) {
            blocked.emplace(now(), *slot.why);
            forget_pending(key);
        } else {
            drawn.insert(entry.key, std::move(slot));
        }
    }
    running.reset();
    fetching = false;
    ++generation;
    // The task that brought this result is still running; the next batch gets a slot of its own.
    defer([this] { flush(); });
    notify();
}

void Assets::flush_figures() {
    if (figures_busy || figure_jobs.empty())
        return;
    figures_busy = true;
    auto jobs = std::move(figure_jobs);
    figure_jobs.clear();
    struct Found {
        FigureJob::Kind kind;
        std::uint64_t key = 0;
        std::string name;
        ResolveSlot found;
        std::optional<std::uint64_t> figure;
        std::optional<Picture> picture;
    };
    std::optional<std::pair<Path, std::string>> place;
    if (project)
        place.emplace(project->root(), "");
    auto job = in_blocking_pool([jobs = std::move(jobs), place, project_copy = project,
                                 cache = folder / "figures"](std::stop_token stop) mutable {
        std::vector<Found> results;
        if (place && project_copy) {
            const auto main = project_copy->main_document().value_or("");
            const auto slash = main.rfind('/');
            place->second = slash == std::string::npos ? "" : main.substr(0, slash);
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
            const auto file = place ? latex::figures::resolve(place->first, place->second, job.dirs, job.name)
                                    : std::nullopt;
            if (file) {
                result.found = {ResolveSlot::State::Found, *file, modified_time(*file)};
                if (core::files::extension(file->native()) != "svg") {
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
                    auto loaded = [&](std::uint64_t key) {
                        assets.figures.insert(key, result.picture
                                                       ? Slot<Picture>::ready(std::move(*result.picture))
                                                       : Slot<Picture>::failed());
                    };
                    if (result.kind == FigureJob::Kind::Load) {
                        loaded(result.key);
                        continue;
                    }
                    if (assets.resolve_epoch == epoch)
                        assets.resolved.insert({result.key, result.name}, result.found);
                    if (result.figure)
                        loaded(*result.figure);
                }
                assets.figures_busy = false;
                ++assets.generation;
                assets.defer([](Assets& later) { later.flush_figures(); });
                assets.notify();
            });
        });
}

std::optional<Picture> load_figure(const Path& cache, std::uint64_t key, const Path& path) {
    const auto fits = [](std::uint64_t width, std::uint64_t height) {
        std::uint64_t pixels = 0;
        return !__builtin_mul_overflow(width, height, &pixels) && pixels <= max_figure_pixels;
    };
    if (core::files::extension(path.native()) != "pdf") {
        auto bytes = os::read_file(path);
        auto image = bytes ? decode_image(*bytes) : Result<SharedImage>(fail("unreadable"));
        if (!image || !fits(static_cast<std::uint64_t>((*image)->width()),
                            static_cast<std::uint64_t>((*image)->height())))
            return std::nullopt;
        return Picture{*image, std::make_shared<std::vector<float>>(), (*image)->size()};
    }
    const auto png = cache / fmt::format("{:016x}.png", key);
    if (auto bytes = os::read_file(png)) {
        if (auto image = decode_image(*bytes); image && fits((*image)->width(), (*image)->height())) {
            const auto size = (*image)->size();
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
    if (auto encoded = encode_png(*picture.image))
        (void)os::write_atomic(png, *encoded);
    return picture;
}

}  // namespace quorbin::application::visual
