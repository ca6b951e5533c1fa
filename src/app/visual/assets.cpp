#include "app/visual/assets.h"

#include "latex/document/document_files.h"
#include "latex/labels/labels.h"
#include "math/engine.h"
#include "math/failure.h"
#include "os/worker_pool.h"
#include "support/hash.h"
#include "support/saturating.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace quorbin::application::visual {

using namespace std::chrono_literals;
using math::mask::Mask;

namespace {

/// The bytes of typeset formulas kept, at one device pixel a logical one. A count of 512 of them was fewer
/// than one long paragraph asks for in the two readings that a "$" typed and taken back before its formulas
/// gives, some 1,300 of about 2.6 KB each: every key dropped the other reading's, which the rows asked for
/// again, and each key ran again to read them back and built the paragraph once more when they came.
constexpr size_t drawn_bytes = 8 << 20;
/// What a kept formula costs beyond its mask: the entry, its slot and the mask's own fields.
constexpr size_t drawn_entry_bytes = 256;
/// The bytes of tinted pictures kept, at one device pixel a logical one: about the visual editor's column of
/// a large window wholly covered with formulas, while a book's screen shows a few hundred kilobytes of them,
/// some 7 KB each inline and 25 KB displayed. A count of them kept the pictures of every formula that a caret
/// paged through a book stopped in or built rows about, 15 MB of pixels that their masks hold again at a
/// quarter of the size; one dropped is tinted again from its mask when it is drawn. What is drawn stays
/// beyond the limit.
constexpr size_t tinted_bytes = 2 << 20;
constexpr size_t chunk_mask_limit = 32;
constexpr size_t figure_limit = 512;
constexpr size_t resolved_limit = 512;
constexpr size_t readable_limit = 512;

/// Mixed into every key; changing it makes every cached file unreachable.
constexpr std::uint32_t key_salt = 7;
/// How long a failure of every formula at once keeps new ones from being queued.
constexpr auto block_time = 30s;
/// The runs whose formulas are kept to tell which rows they change; a row built before them is built again.
constexpr size_t kept_runs = 64;
constexpr auto download_poll = 500ms;
/// How long the keys must rest before a display's preview out of view is typeset: a run of TeX over a long
/// display at each key, for a picture below the window, took more of the processor than the key itself.
constexpr auto unseen_pause = 500ms;
/// How many formulas the runs after a rest take in turn: the first costs little more than one formula's, and
/// with the third a screen dense with them is typeset; the last takes the rest at once, as a run of TeX costs
/// more to start than a formula in it, and a formula that stops TeX costs a run for each halving of its
/// batch.
constexpr std::size_t batch_limits[] = {8, 24, 48, 96, std::numeric_limits<std::size_t>::max()};
constexpr std::string_view inline_prefix = "$\\vphantom{(}";

bool drawn_pending(const Slot<Drawn>& slot) {
    return slot.is_pending();
}
size_t drawn_weight(const Slot<Drawn>& slot) {
    return drawn_entry_bytes + (slot.value ? slot.value->mask.held_bytes() : 0) +
           (slot.why ? slot.why->size() : 0);
}
bool picture_pending(const Slot<Picture>& slot) {
    return slot.is_pending();
}
bool resolve_pending(const ResolveSlot& slot) {
    return slot.is_pending();
}

std::optional<math::Equation> inline_equation(std::string_view snippet) {
    const auto body = math::inline_body(snippet);
    if (!body)
        return std::nullopt;
    return math::Equation{fmt::format("{}{}$", inline_prefix, body->body), 0, std::nullopt, true};
}

size_t picture_bytes(const Picture& picture) {
    return picture.image ? picture.image->bytes().size() : 0;
}

/// A tinted picture that a row or the frame being drawn still holds frees nothing when it is dropped, and is
/// tinted again when drawn next: a screen of pictures heavier than the limit was tinted anew in every frame.
bool picture_held(const Picture& picture) {
    return picture.image.use_count() > 1;
}

/// A mask's pixels, like a picture's, grow with the square of the scale.
size_t at_scale(size_t bytes, float scale) {
    return static_cast<size_t>(static_cast<float>(bytes) * scale * scale);
}
size_t drawn_limit(float scale) {
    return at_scale(drawn_bytes, scale);
}
size_t tinted_limit(float scale) {
    return at_scale(tinted_bytes, scale);
}

TintedKey tinted_key(std::uint64_t formula, math::mask::Rgb colour) {
    return {formula, std::uint32_t{colour[0]} << 16 | std::uint32_t{colour[1]} << 8 | colour[2]};
}

/// `scale` is in device pixels a logical one.
Picture tinted_picture(const Mask& mask, math::mask::Rgb colour, float scale) {
    std::vector<float> marks(mask.marks->begin(), mask.marks->end());
    for (auto& mark : marks)
        mark /= scale;
    auto made = Picture::from_rgba(mask.width, mask.height, mask.tinted(colour), scale);
    made.marks = std::make_shared<const std::vector<float>>(std::move(marks));
    return made;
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
    return hash_of(key.folders, key.name);
}
size_t KeyHash::operator()(const TintedKey& key) const {
    return hash_of(key.formula, key.colour);
}

Assets::Assets(Path cache_folder, float device_scale)
    : folder(std::move(cache_folder)),
      scale(device_scale),
      typesetter([](const Path& where, std::string_view text, std::span<const math::Equation> equations,
                    float at, std::stop_token stop) {
          return math::render_each(where, text, equations, at, stop, math::Pictured::AsMasks);
      }),
      tex_program(math::engine_program),
      drawn(drawn_limit(device_scale), drawn_weight, drawn_pending),
      tinted(tinted_limit(device_scale), picture_bytes, picture_held),
      chunk_masks(chunk_mask_limit),
      figures(figure_limit, picture_pending),
      resolved(resolved_limit, resolve_pending),
      readable(readable_limit),
      batch_limit_(batch_limits[0]) {}

std::uint64_t Assets::formula_key(std::string_view source, std::optional<bool> display, float size) const {
    SipHasher hasher;
    hasher.write_u32(key_salt).write_string(source);
    if (display)
        hasher.write_u8(*display ? 1 : 0);
    // A tagged display is cut about the middle of its line, as it was not before.
    if (display == true && source.contains("\\tag"))
        hasher.write_u8(2);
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

Slot<Drawn> Assets::ask(std::uint64_t key, FunctionRef<std::optional<math::Equation>()> read, const Ink& ink,
                        std::optional<std::uint64_t> chunk, bool tip, bool tint) {
    if (auto* found = drawn.find(key)) {
        if (found->is_ready() && chunk && !tip)
            remember(chunk, key, *found->value);
        if (found->is_pending() && waiting)
            waiting->push_back(key);
        return *found;
    }
    // While no run can start, a formula already read is refused without reading it again: a live preview
    // asks for its formula in every frame that builds its row.
    const bool is_blocked = blocked && now() - blocked->first < block_time;
    if (is_blocked && readable.find(key)) {
        if (waiting)
            waiting->push_back(key);
        return Slot<Drawn>::failed(blocked->second);
    }
    std::optional<math::Equation> equation = read();
    if (!equation)
        return drawn.insert(key, Slot<Drawn>::failed());
    if (waiting)
        waiting->push_back(key);
    if (is_blocked) {
        readable.insert(key, true);
        return Slot<Drawn>::failed(blocked->second);
    }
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
    requests.push_back({chunk, std::move(*equation), math_preamble, key, ink.text_size / 10, tip,
                        tint ? std::optional(ink.rgb()) : std::nullopt, false, false, now()});
    return Slot<Drawn>::pending();
}

Slot<Picture> Assets::ask_source(std::uint64_t key, std::string_view snippet, bool display, const Ink& ink,
                                 std::optional<std::uint64_t> chunk) {
    const auto equation = [&] { return display ? math::display(snippet) : inline_equation(snippet); };
    return pictured(key, ask(key, equation, ink, chunk, false), ink);
}

std::optional<Slot<Picture>> Assets::asked(std::uint64_t key, const Ink& ink) {
    const auto* found = drawn.find(key);
    if (!found)
        return std::nullopt;
    return pictured(key, *found, ink);
}

bool Assets::still_gives(std::uint64_t key, const Ink& ink, const Slot<Picture>& held) {
    const auto* found = drawn.find(key);
    if (!found)
        return false;
    if (found->is_ready() && !found->value->error && held.is_ready() && !held.why) {
        // A formula in view is tinted already: a paragraph of a hundred of them compares them at each key.
        if (const Picture* tint = tinted.find(tinted_key(key, ink.rgb())))
            return held.value == *tint;
    }
    return pictured(key, *found, ink) == held;
}

Slot<Picture> Assets::pictured(std::uint64_t key, const Slot<Drawn>& slot, const Ink& ink) {
    switch (slot.state) {
    case Slot<Drawn>::State::Pending: return Slot<Picture>::pending();
    case Slot<Drawn>::State::Ready:
        // A picture that TeX made after an error, of an undefined macro say, shows something else than what
        // was written: the error says what.
        if (slot.value->error)
            return Slot<Picture>::failed(SharedString(slot.value->error->message));
        return Slot<Picture>::ready(picture(key, slot.value->mask, ink.rgb()));
    case Slot<Drawn>::State::Failed: break;
    }
    return Slot<Picture>::failed(slot.why);
}

Glance Assets::glance(std::string_view source, const Ink& ink, std::uint64_t chunk) {
    const auto key = formula_key(source, false, ink.text_size / 10);
    const auto slot = ask(key, [&] { return inline_equation(source); }, ink, chunk, true);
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

std::vector<std::optional<InkedFormula>>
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
    // A text's formulas are asked for all at once, a book's thousand and more of them. A cache smaller than
    // that, or one that the first new formula among them finds full, dropped half of those just typeset: the
    // next ask typeset them again, in a run of TeX as long as the first for those that failed, which no file
    // keeps. The cache holds twice what they weigh, and they are the last used when one is asked for anew.
    only_asked = keys;
    keep_only_asked();

    std::vector<std::optional<InkedFormula>> formulas;
    for (size_t i = 0; i < equations.size(); ++i) {
        auto slot =
            ask(keys[i], [&] { return std::optional(equations[i]); }, ink, std::nullopt, false, false);
        if (!slot.is_ready() || slot.value->error) {
            formulas.emplace_back();
            continue;
        }
        const auto& mask = slot.value->mask;
        const Size size{static_cast<float>(mask.width) / scale, static_cast<float>(mask.height) / scale};
        formulas.push_back(InkedFormula{keys[i], std::move(slot.value->mask), ink.rgb(), size});
    }
    return formulas;
}

std::optional<SharedString> Assets::failure(const math::Equation& equation, const Ink& ink) {
    const auto* slot = drawn.find(formula_key(equation.source, std::nullopt, ink.text_size / 10));
    if (!slot || slot->is_pending())
        return std::nullopt;
    if (slot->is_ready())
        return slot->value->error ? std::optional(SharedString(slot->value->error->message)) : std::nullopt;
    return slot->why;
}

LiveMath Assets::live_math(std::uint64_t chunk, std::string_view source, const Ink& ink) {
    const std::uint64_t key = formula_key(source, true, ink.text_size / 10);
    const bool unseen = std::ranges::find(unseen_previews, chunk) != unseen_previews.end();
    // Whether this call queued the request: one queued by an earlier frame holds its source as it was read
    // then, whether the preview has come into view since or gone out of it.
    bool asked_now = false;
    const auto equation = [&] {
        asked_now = true;
        return unseen ? std::optional(math::Equation{std::string(source), 0, std::nullopt})
                      : math::display(source);
    };
    const auto slot = pictured(key, ask(key, equation, ink, chunk, false), ink);
    if (slot.is_pending() && !requests.empty() && requests.back().key == key &&
        requests.back().chunk == chunk) {
        requests.back().live = true;
        if (asked_now)
            requests.back().unread = unseen;
    }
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
    // What TeX drew of a formula that it complained of is not a good picture to fall back on; one read back
    // with its error has none.
    if (chunk && !value.error)
        chunk_masks.insert(*chunk, {key, value.mask});
}

void Assets::forget_pending(std::span<const std::uint64_t> keys) {
    for (auto key : keys) {
        if (const auto* found = drawn.find(key); found && found->is_pending()) {
            drawn.erase(key);
            forgotten_.push_back(key);
        }
    }
}

Picture Assets::picture(std::uint64_t key, const Mask& mask, math::mask::Rgb colour) {
    const TintedKey tint = tinted_key(key, colour);
    if (const auto* found = tinted.find(tint))
        return *found;
    return tinted.insert(tint, tinted_picture(mask, colour, scale));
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
    ++title_generation;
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

void Assets::set_scale(float device_scale) {
    if (device_scale == scale)
        return;
    scale = device_scale;
    // Every formula's key holds the scale, so nothing made at the old one is asked for again. The queued
    // formulas go with the pictures, and a run under way is stopped: their rows ask anew.
    std::vector<std::uint64_t> queued;
    for (const Request& request : requests)
        queued.push_back(request.key);
    requests.clear();
    forget_pending(queued);
    if (running)
        running->cancel.request_stop();
    drawn = {drawn_limit(device_scale), drawn_weight, drawn_pending};
    tinted = {tinted_limit(device_scale), picture_bytes, picture_held};
    chunk_masks.clear();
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
            // A batch's pages are made into their masks as they are drawn, by the typesetter that can.
            auto mask = page.mask ? std::move(*page.mask) : Mask::of(page.image);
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
        return {Slot<Drawn>::failed(SharedString(pages.error().message()))};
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
    /// Beside each slot: its picture in the entry's `tint`, for a formula that was asked for tinted.
    std::vector<std::optional<Picture>> pictures;
};

void Assets::hold_runs(bool held) {
    if (std::exchange(runs_held, held) == held || held)
        return;
    std::vector<std::uint64_t> stale;
    std::erase_if(requests, [&](const Request& request) {
        const bool old = request.preamble.text() != math_preamble.text();
        if (old)
            stale.push_back(request.key);
        return old;
    });
    forget_pending(stale);
    flush();
}

void Assets::flush() {
    flush_figures();
    if (running || runs_held || requests.empty())
        return;
    // A preview out of view is typeset once the keys that change it pause, or as soon as it comes into view;
    // until then it stays queued, and the next key replaces it.
    const Instant at = now();
    std::optional<Duration> rest;
    const auto waits = [&](const Request& request) {
        if (!request.live || !request.chunk ||
            std::ranges::find(unseen_previews, *request.chunk) == unseen_previews.end())
            return false;
        const Duration left = request.asked + unseen_pause - at;
        if (left <= Duration::zero())
            return false;
        rest = rest ? std::min(*rest, left) : left;
        return true;
    };
    auto queue = std::move(requests);
    requests.clear();
    // The math tooltip's formula stands first already; those in view come next, each group as asked.
    if (!in_view.empty()) {
        std::vector<std::uint64_t> seen = in_view;
        std::ranges::sort(seen);
        std::ranges::stable_partition(queue, [&](const Request& request) {
            return request.tip || std::ranges::binary_search(seen, request.key);
        });
    }
    std::vector<Request> batch;
    // What the batch's first request fixes for the others.
    struct Batch {
        float size = 0;
        bool tip = false;
        math::Preamble preamble;
    };
    std::optional<Batch> first;
    std::vector<std::uint64_t> unreadable;
    for (auto& request : queue) {
        const bool held = waits(request);
        if (!held && request.unread) {
            request.unread = false;
            auto equation = math::display(request.equation.source);
            if (!equation) {
                drawn.insert(request.key, Slot<Drawn>::failed());
                unreadable.push_back(request.key);
                continue;
            }
            request.equation = std::move(*equation);
        }
        if (!held && !first)
            first = Batch{request.size, request.tip, request.preamble};
        const bool joins = !held && batch.size() < batch_limit_ && request.size == first->size &&
                           request.tip == first->tip && request.preamble.text() == first->preamble.text();
        (joins ? batch : requests).push_back(std::move(request));
    }
    if (rest) {
        unseen_task_ = spawn([self = weak_from(this), rest = *rest] -> Task<> {
            co_await sleep(rest);
            self.update([](Assets& assets) { assets.flush(); });
        });
    }
    if (!unreadable.empty()) {
        // No run ends for these: the rows that wait for them learn it as from one.
        ++runs;
        finished_.emplace_back(runs, std::move(unreadable));
        if (finished_.size() > kept_runs)
            finished_.pop_front();
        notify();
    }
    if (batch.empty())
        return;
    // The math tooltip's formula is typeset alone, and does not grow the runs after it.
    if (!first->tip) {
        const auto* step = std::ranges::upper_bound(batch_limits, batch_limit_);
        batch_limit_ = step == std::end(batch_limits) ? batch_limit_ : *step;
    }
    const float size = first->size;
    const auto batch_preamble = first->preamble;
    const bool tip = first->tip;
    running.emplace();
    running->owner = owner;
    running->tip = tip;
    running->scale = scale;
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

    auto job = in_blocking_pool([entries = std::move(batch), text = batch_preamble, where = folder,
                                 set = typesetter, which = tex_program, stop = running->cancel.get_token(),
                                 at = size * scale, device_scale = scale]() mutable {
        RunResult result;
        // A formula's mask, or the error that TeX gave it under the program installed now.
        std::vector<std::optional<Drawn>> cached;
        std::vector<math::Equation> missing;
        const std::optional<std::string> program = which ? which(text.text()) : std::nullopt;
        const auto now = std::chrono::system_clock::now();
        const auto installs = math::failure::installs_seen();
        for (const auto& entry : entries) {
            auto& kept = cached.emplace_back();
            if (auto mask = math::mask::load(where, entry.key))
                kept.emplace(std::move(*mask), std::nullopt);
            else if (auto error =
                         program ? math::failure::load(where, entry.key, *program, now) : std::nullopt)
                kept.emplace(Mask{}, std::move(error));
            if (!kept)
                missing.push_back(entry.equation);
        }
        auto made = missing.empty() ? std::vector<Slot<Drawn>>()
                                    : typeset(set, where, text.text(), missing, at, stop);
        size_t next = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (cached[i]) {
                result.slots.push_back(Slot<Drawn>::ready(std::move(*cached[i])));
            } else {
                auto slot = next < made.size() ? std::move(made[next]) : Slot<Drawn>::failed();
                ++next;
                // TeX's picture of a formula that it complained of is never shown: its error is kept instead.
                if (slot.is_ready() && !slot.value->error)
                    math::mask::store(where, entries[i].key, slot.value->mask);
                else if (slot.is_ready() && program)
                    math::failure::store(where, entries[i].key, *program, *slot.value->error, now, installs);
                result.slots.push_back(std::move(slot));
            }
            const auto& slot = result.slots.back();
            const auto& tint = entries[i].tint;
            result.pictures.push_back(
                slot.is_ready() && !slot.value->error && tint
                    ? std::optional(tinted_picture(slot.value->mask, *tint, device_scale))
                    : std::nullopt);
        }
        result.entries = std::move(entries);
        return result;
    });
    run_task_ = spawn([job = std::move(job), self = weak_from(this)]() mutable -> Task<> {
        auto result = co_await std::move(job);
        self.update([&](Assets& assets) { assets.finish_run(result); });
        // What is left of it, its lists, was made on the worker: freed here, they waited on that worker's
        // allocator.
        os::drop_in_background(std::move(result));
    });
}

bool Assets::finished_since(std::uint64_t since, std::span<const std::uint64_t> keys) const {
    if (since == runs || keys.empty())
        return false;
    // Runs older than those kept may have finished any of them.
    if (finished_.empty() || finished_.front().first > since + 1)
        return true;
    return std::ranges::any_of(finished_, [&](const auto& run) {
        return run.first > since && std::ranges::any_of(keys, [&](std::uint64_t key) {
                   return std::ranges::find(run.second, key) != run.second.end();
               });
    });
}

void Assets::keep_only_asked() {
    // Those not typeset yet weigh only their entries here, and what they weigh once typeset is counted again
    // when their run ends: a book's displays weigh more than the limit, and the first formula asked for after
    // them dropped half of them.
    size_t asked_bytes = 0;
    for (const std::uint64_t key : only_asked) {
        const auto* found = drawn.peek(key);
        asked_bytes += found ? drawn_weight(*found) : drawn_entry_bytes;
    }
    drawn.set_limit(std::max(drawn_limit(scale), 2 * asked_bytes));
}

void Assets::finish_run(RunResult& result) {
    const bool tip = running && running->tip;
    // A run stopped by a new scale brings back what it had typeset or read from the cache at the old one,
    // which no key asks for any more: kept, it would only crowd out what is.
    const bool of_another_scale = running && running->scale != scale;
    for (size_t i = 0; i < result.entries.size() && !of_another_scale; ++i) {
        const auto& entry = result.entries[i];
        auto& slot = result.slots[i];
        const std::uint64_t key[] = {entry.key};
        if (slot.is_pending()) {
            forget_pending(key);
        } else if (slot.is_ready()) {
            if (!tip)
                remember(entry.chunk, entry.key, *slot.value);
            if (auto& picture = result.pictures[i])
                tinted.insert(tinted_key(entry.key, *entry.tint), std::move(*picture));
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
    // Formulas asked for after a rest are typeset in a small run first again.
    if (requests.empty())
        batch_limit_ = batch_limits[0];
    keep_only_asked();
    // Rows that wait for a later run may say that packages are being downloaded.
    if (fetching)
        ++generation;
    fetching = false;
    ++runs;
    // The rows that wait for a formula that is no longer asked for are built again with this run's, as they
    // ask for it anew.
    std::vector<std::uint64_t> keys = std::move(forgotten_);
    forgotten_.clear();
    for (const auto& entry : result.entries)
        keys.push_back(entry.key);
    finished_.emplace_back(runs, std::move(keys));
    if (finished_.size() > kept_runs)
        finished_.pop_front();
    // The task that brought this result is still running; the next batch gets a slot of its own.
    defer([this] { flush(); });
    notify();
}

}  // namespace quorbin::application::visual
