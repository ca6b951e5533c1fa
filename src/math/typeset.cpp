#include "math/typeset.h"

#include "math/engine.h"
#include "math/preamble.h"
#include "pdf/engine/document.h"
#include "pdf/page_text.h"
#include "pdf/render.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <map>
#include <mutex>

namespace quorbin::math {
namespace {

using Pictures = std::vector<Typeset>;

/// Makes each preview environment a page of its own, cropped to what it holds.
constexpr std::string_view head = R"(\usepackage{amsmath,amssymb,color}
\usepackage[active,tightpage]{preview}
\setlength\PreviewBorder{1pt}
\renewcommand\label[1]{}
\pagestyle{empty}
\begin{document}
)";

constexpr float margin_points = 2;
constexpr float tag_gap_points = 20;
constexpr std::uint8_t ink_below = 200;

std::mutex& folder_mutex(const Path& folder) {
    // Never destroyed: a run may still hold one of these while the program exits.
    static auto& mutexes = *new std::map<Path, std::mutex>;
    static std::mutex guard;
    const std::lock_guard lock(guard);
    return mutexes[folder];
}

struct Document {
    std::string text;
    std::vector<size_t> starts;  ///< The line, from 1, of each picture.
};

Document document_of(std::string_view preamble, std::span<const Equation> equations) {
    Document document{fmt::format("\\documentclass{{article}}\n{}\n{}", preamble, head)};
    size_t line = count_occurrences(document.text, "\n") + 1;
    for (const Equation& equation : equations) {
        document.starts.push_back(line);
        // A picture is kept by its formula's source alone, so a footnote in it is numbered as if it were the
        // run's only one, whatever formulas the run took before it.
        document.text += fmt::format("\\setcounter{{footnote}}{{0}}\\begin{{preview}}{}\\end{{preview}}\n",
                                     equation.source);
        line += count_occurrences(equation.source, "\n") + 1;
    }
    document.text += "\\end{document}\n";
    return document;
}

std::vector<float> number_marks(const pdf::PageText& page, float scale) {
    std::vector<float> marks;
    for (const auto [c, glyph] : page.flow()) {
        if (c != number_marker_character)
            continue;
        for (const pdf::Rect& box : page.rects(Range::sized(glyph, 1)))
            marks.push_back(scale * (box.y0 + pdf::GlyphBox::ascent * box.height()));
    }
    std::ranges::sort(marks);
    return marks;
}

bool has_numbers(const Equation& equation) {
    return equation.source.contains(number_marker);
}

/// What the runs for one batch have in common.
struct Job {
    const Path& folder;
    float scale;
    std::stop_token stop;
    Pictured pictured = Pictured::AsImages;

    /// One run of the engine. With `retried`, the pictures in error are typeset again, so they are not drawn
    /// here: they come back empty.
    Result<Pictures> typeset(std::string_view preamble, std::span<const Equation> equations,
                             bool retried = false) const {
        const Document document = document_of(preamble, equations);
        EngineOutput output = TRY(run_engine(folder, document.text, stop));
        auto errors = pages_in_error(output.errors, document.starts);
        const auto wanted = [&](size_t page) { return !retried || page >= errors.size() || !errors[page]; };
        // The numbers are found in the text of the same open file, whose fonts its pictures have loaded.
        const pdf::Document file =
            TRY(pdf::Document::open(std::make_shared<const std::string>(std::move(output.pdf))));
        // Cropped as they come: a book's formulas are a thousand pages as wide as its text.
        const size_t margin = saturating_cast<size_t>(margin_points * scale);
        // A tag stands as far from its formula as the editor sets the document's numbers.
        const auto gap_for = [&, gap = saturating_cast<size_t>(tag_gap_points * scale)](size_t page) {
            return page < equations.size() && equations[page].centred ? std::optional(gap) : std::nullopt;
        };
        // The numbers are read before the pages are drawn, so that each page is finished, and made into its
        // mask when asked for, as soon as it is drawn.
        std::vector<std::vector<float>> marks(equations.size());
        for (size_t i = 0; i < std::min(equations.size(), file.page_count()); ++i) {
            if (has_numbers(equations[i]) && wanted(i))
                marks[i] = number_marks(file.text(i), scale);
        }
        std::vector<std::optional<mask::Mask>> masks(equations.size());
        // A display's page also holds the space TeX leaves above and below it, which the editor does not
        // show; an inline formula keeps its whole height, by which it sits on the line.
        const auto finish = [&](size_t page, pdf::PageImage& image) {
            const size_t cut_above =
                equations[page].whole_height
                    ? 0
                    : crop_to_ink(image, margin, {.rows = true, .columns = !equations[page].centred});
            for (float& mark : marks[page])
                mark =
                    std::clamp(mark - static_cast<float>(cut_above), 0.0f, static_cast<float>(image.height));
            if (pictured == Pictured::AsMasks) {
                masks[page] = mask::Mask::of(image);
                image = {};
            }
        };
        size_t drawn = 0;
        const auto drawing = [&](size_t page) { return wanted(drawn = page); };
        std::vector<bool> finished(equations.size());
        auto images = TRY(pdf::render_pages(file, scale, drawing, [&](pdf::PageImage& image) {
            crop_to_ink(image, margin, {.centred_with_gap = gap_for(drawn)});
            if (drawn < equations.size()) {
                finish(drawn, image);
                finished[drawn] = true;
            }
        }));
        if (images.size() != equations.size())
            return fail("{} equations gave {} pages", equations.size(), images.size());

        Pictures pictures;
        for (size_t i = 0; i < images.size(); ++i) {
            // A page that was not drawn is finished as an empty one.
            if (!finished[i])
                finish(i, images[i]);
            pictures.push_back(
                {std::move(images[i]), std::move(marks[i]), std::move(errors[i]), std::move(masks[i])});
        }
        return pictures;
    }

    /// Tries the trimmed preamble, which is much faster, and the whole one for what fails with that.
    Result<Pictures> with_fallback(std::string_view preamble, std::span<const Equation> equations) const {
        std::vector<Diagram> diagrams;
        for (const Equation& equation : equations) {
            if (equation.diagram)
                diagrams.push_back(*equation.diagram);
        }
        const std::string trimmed = for_math(preamble, diagrams);
        auto pictures = typeset(trimmed, equations, trimmed != preamble);
        if (trimmed == preamble || (!pictures && is_installation_problem(pictures.error())))
            return pictures;
        if (!pictures)
            return typeset(preamble, equations);

        std::vector<size_t> failed;
        std::vector<Equation> again;
        for (size_t i = 0; i < equations.size(); ++i) {
            if ((*pictures)[i].error) {
                failed.push_back(i);
                again.push_back(equations[i]);
            }
        }
        Pictures retried = again.empty() ? Pictures() : TRY(typeset(preamble, again));
        for (size_t i = 0; i < failed.size(); ++i)
            (*pictures)[failed[i]] = std::move(retried[i]);
        return pictures;
    }
};

/// The columns and the rows from the first to the last that hold ink.
struct Ink {
    Range columns;
    Range rows;
};

std::optional<Ink> inked(const pdf::PageImage& image) {
    std::optional<Ink> inked;
    for (size_t at = 0; at < image.pixels.size(); at += image.bytes_per_pixel) {
        if (std::min({image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]}) < ink_below) {
            const size_t pixel = at / image.bytes_per_pixel;
            const Range column = Range::sized(pixel % image.width, 1);
            const Range row = Range::sized(pixel / image.width, 1);
            inked = inked ? Ink{inked->columns.hull(column), inked->rows.hull(row)} : Ink{column, row};
        }
    }
    return inked;
}

}  // namespace

Result<Pictures> render_each(const Path& folder, std::string_view preamble,
                             std::span<const Equation> equations, float scale, std::stop_token stop,
                             Pictured pictured) {
    if (equations.empty())
        return {};
    const std::lock_guard lock(folder_mutex(folder));
    Pictures pictures = TRY(Job{folder, scale, std::move(stop), pictured}.with_fallback(preamble, equations));
    for (Typeset& picture : pictures) {
        if (picture.error && !picture.error->line)
            picture.error.reset();
    }
    return pictures;
}

std::vector<std::optional<PageError>> pages_in_error(std::string_view errors,
                                                     std::span<const size_t> starts) {
    std::vector<std::optional<PageError>> pages(starts.size());
    for (std::string_view error : lines(errors)) {
        if (!consume_prefix(error, "error: "))
            continue;
        const auto fields = split(error, ':');
        const std::string message(
            fields.size() > 2 ? trim(slice_from(error, range_in(error, fields[2]).start)) : error);
        const size_t line = fields.size() > 1 && fields[0] == document_name
                                ? parse_integer<size_t>(trim(fields[1])).value_or(0)
                                : 0;
        const size_t started = std::ranges::upper_bound(starts, line) - starts.begin();
        if (started == 0)
            std::ranges::replace(pages, std::optional<PageError>(), PageError{message});
        else if (!pages[started - 1])
            pages[started - 1] = PageError{message, line - starts[started - 1] + 1};
    }
    return pages;
}

namespace {

/// Which columns of `image` hold ink.
std::vector<bool> inked_columns(const pdf::PageImage& image) {
    std::vector<bool> inked(image.width);
    for (size_t at = 0; at < image.pixels.size(); at += image.bytes_per_pixel) {
        if (std::min({image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]}) < ink_below)
            inked[at / image.bytes_per_pixel % image.width] = true;
    }
    return inked;
}

/// The columns of `columns` to keep of a picture cut about its middle. Its tag stands at the margin on the
/// side where the ink comes nearer the edge; the blank before the tag, the outermost blank on that side wider
/// than `gap`, is narrowed to `gap`, and as much of the blank at the other edge is cut, so that the formula
/// stays in the middle. A wide blank within the formula, nearer the middle, is kept.
std::vector<Range> centred_columns(const pdf::PageImage& image, Range columns, size_t gap) {
    const std::vector<bool> inked = inked_columns(image);
    const auto blank_from = [&](bool right) {
        size_t blank = 0;
        while (blank < columns.size() && !inked[right ? columns.end - 1 - blank : columns.start + blank])
            ++blank;
        return blank;
    };
    const size_t left_edge = blank_from(false);
    const size_t right_edge = blank_from(true);
    if (left_edge == right_edge || left_edge == columns.size())
        return {columns};
    const bool tag_on_right = right_edge < left_edge;
    std::optional<Range> before_tag;
    for (size_t at = columns.start + left_edge; at < columns.end - right_edge;) {
        const size_t start = at;
        while (!inked[at])
            ++at;
        if (at - start > gap && (tag_on_right || !before_tag))
            before_tag = Range{start, at};
        ++at;
    }
    if (!before_tag)
        return {columns};
    const size_t cut = std::min(before_tag->size() - gap, tag_on_right ? left_edge : right_edge);
    const Range hole = Range::sized(before_tag->start + (before_tag->size() - cut) / 2, cut);
    if (tag_on_right)
        return {{columns.start + cut, hole.start}, {hole.end, columns.end}};
    return {{columns.start, hole.start}, {hole.end, columns.end - cut}};
}

}  // namespace

size_t crop_to_ink(pdf::PageImage& image, size_t margin, Crop crop) {
    const auto ink = inked(image);
    if (!ink)
        return 0;
    const auto within = [&](Range inked, size_t size) {
        return Range{saturating_sub(inked.start, margin),
                     std::min<size_t>(saturating_add(inked.end, margin), size)};
    };
    Range columns = crop.columns ? within(ink->columns, image.width) : Range{0, image.width};
    std::vector<Range> kept{columns};
    if (crop.columns && crop.centred_with_gap) {
        const size_t side = std::min(columns.start, image.width - columns.end);
        columns = {side, image.width - side};
        kept = centred_columns(image, columns, *crop.centred_with_gap);
    }
    const Range kept_rows = crop.rows ? within(ink->rows, image.height) : Range{0, image.height};
    size_t width = 0;
    for (const Range& part : kept)
        width += part.size();
    pdf::PageImage cropped{.width = static_cast<std::uint32_t>(width),
                           .height = static_cast<std::uint32_t>(kept_rows.size())};
    cropped.pixels.reserve(cropped.bytes_per_row() * cropped.height);
    for (size_t y = kept_rows.start; y < kept_rows.end; ++y) {
        for (const Range& part : kept) {
            const auto* row = &image.pixels[y * image.bytes_per_row() + part.start * image.bytes_per_pixel];
            cropped.pixels.insert(cropped.pixels.end(), row, row + part.size() * image.bytes_per_pixel);
        }
    }
    image = std::move(cropped);
    return kept_rows.start;
}

}  // namespace quorbin::math
