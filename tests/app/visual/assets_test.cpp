#include "app/visual/assets.h"
#include "core/project/project.h"
#include "latex/labels/labels.h"
#include "math/engine.h"
#include "math/failure.h"
#include "os/files.h"
#include "platform/paint/image_codec.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

#include <condition_variable>
#include <mutex>
#include <tuple>

namespace quorbin::application::visual {
namespace {

using namespace std::chrono_literals;

/// Stands in for TeX: a formula is a picture of as many black pixels as its source has bytes, unless it holds
/// `\broken`, which spoils the whole batch.
struct FakeTeX {
    struct Calls {
        std::mutex mutex;
        std::vector<size_t> sizes;
        std::vector<float> scales;
        std::vector<std::string> preambles;
        /// The sources of each run's formulas.
        std::vector<std::vector<std::string>> runs;
    };
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<std::optional<Error>> fails_with = std::make_shared<std::optional<Error>>();
    /// Done in the middle of each run, on its worker.
    std::shared_ptr<std::function<void()>> meanwhile = std::make_shared<std::function<void()>>();

    Typesetter typesetter() const {
        return [calls = calls, fails = fails_with, meanwhile = meanwhile](
                   const Path&, std::string_view preamble, std::span<const math::Equation> equations,
                   float scale, std::stop_token) -> Result<std::vector<math::Typeset>> {
            {
                const std::lock_guard lock(calls->mutex);
                calls->sizes.push_back(equations.size());
                calls->scales.push_back(scale);
                calls->preambles.emplace_back(preamble);
                auto& run = calls->runs.emplace_back();
                for (const auto& equation : equations)
                    run.push_back(equation.source);
            }
            if (*meanwhile)
                (*meanwhile)();
            if (*fails)
                return std::unexpected(**fails);
            std::vector<math::Typeset> pages;
            for (const auto& equation : equations) {
                if (equation.source.find("\\broken") != std::string::npos)
                    return fail("TeX stopped");
                const auto width = static_cast<std::uint32_t>(equation.source.size());
                math::Typeset page{{std::vector<std::uint8_t>(width * 4, 0), width, 1}, {0.5F}, std::nullopt};
                if (equation.source.find("\\bad") != std::string::npos)
                    page.error = math::PageError{"Undefined control sequence.", 2};
                pages.push_back(std::move(page));
            }
            return pages;
        };
    }
    std::vector<size_t> sizes() const {
        const std::lock_guard lock(calls->mutex);
        return calls->sizes;
    }
    std::vector<std::vector<std::string>> runs() const {
        const std::lock_guard lock(calls->mutex);
        return calls->runs;
    }
    std::vector<std::string> preambles() const {
        const std::lock_guard lock(calls->mutex);
        return calls->preambles;
    }
};

math::Equation equation(std::string source, std::optional<math::Diagram> diagram = std::nullopt) {
    return {std::move(source), 0, diagram};
}

const Ink black{{0, 0, 0, 1}, 13};
const Ink white{{1, 1, 1, 1}, 13};

class AssetsTest : public test::UiTest {
protected:
    Entity<Assets> make(float scale = 1) {
        auto assets = make_entity<Assets>(cache / "display", scale);
        assets.update([&](Assets& self) {
            self.typesetter = tex.typesetter();
            self.tex_program = [program = program](std::string_view) { return *program; };
        });
        return assets;
    }

    /// Asks as the inline preview does, then waits for every run to end.
    std::vector<std::optional<InkedFormula>>
    ask(Entity<Assets>& assets, std::vector<math::Equation> equations, const Ink& ink = black) {
        std::vector<std::optional<InkedFormula>> pictures;
        assets.update([&](Assets& self) {
            pictures = self.ask_only(1, equations, ink);
            self.flush();
        });
        return pictures;
    }
    void finish(Entity<Assets>& assets) {
        EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
    }

    test::TemporaryFolder cache;
    FakeTeX tex;
    std::shared_ptr<std::optional<std::string>> program =
        std::make_shared<std::optional<std::string>>("pdflatex /usr/bin/pdflatex");
};

TEST_F(AssetsTest, AFormulaThatBreaksItsBatchIsIsolatedByBisecting) {
    const std::vector equations{equation("a"), equation("bb"), equation("\\broken"), equation("dddd")};
    const auto slots = typeset(tex.typesetter(), cache.path(), "", equations, 2, {});
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{4, 2, 2, 1, 1}));
    ASSERT_EQ(slots.size(), 4U);
    EXPECT_EQ(slots[0].value->mask.width, 1U);
    EXPECT_TRUE(slots[2].is_failed());
    EXPECT_EQ(slots[2].why->view(), "TeX stopped");
    EXPECT_EQ(slots[3].value->mask.width, 4U);

    // A diagram with a TeX error fails with it; a formula keeps its picture and the error.
    const std::vector errors{equation("\\bad", math::Diagram::Tikz), equation("\\bad x")};
    const auto shown = typeset(tex.typesetter(), cache.path(), "", errors, 2, {});
    EXPECT_EQ(shown[0].why->view(), "line 2: Undefined control sequence.");
    ASSERT_TRUE(shown[1].is_ready());
    EXPECT_EQ(shown[1].value->error->message, "Undefined control sequence.");
}

TEST_F(AssetsTest, AFormulaIsTypesetOnceTintedPerColourAndReadFromItsMaskFileInALaterRun) {
    auto assets = make(2);
    const std::vector formulas{equation("x^2"), equation("\\bad y")};
    const auto first = ask(assets, {formulas[0], formulas[0]});
    EXPECT_FALSE(first[0] || first[1]);
    EXPECT_EQ(assets->requests.size(), 0U);  // One request for both, and it has started.
    finish(assets);
    ask(assets, formulas);
    finish(assets);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{1, 1}));
    EXPECT_FLOAT_EQ(tex.calls->scales[0], 1.3F * 2);

    const auto dark = ask(assets, formulas, black);
    const auto light = ask(assets, formulas, white);
    EXPECT_EQ(tex.sizes().size(), 2U);
    ASSERT_TRUE(dark[0] && light[0]);
    // A picture that TeX made despite an error is not the formula: the error stands in its place.
    EXPECT_FALSE(dark[1]);
    EXPECT_EQ(assets.update([&](Assets& self) { return self.failure(formulas[1], black); }),
              "Undefined control sequence.");
    EXPECT_EQ(assets.update([&](Assets& self) { return self.failure(formulas[0], black); }), std::nullopt);
    EXPECT_EQ(dark[0]->size, (Size{1.5F, 0.5F}));
    // Asking tints nothing: a picture of four bytes a pixel is made when it is drawn, once per colour.
    EXPECT_EQ(assets->tinted.size(), 0U);
    const auto tint = [&](const InkedFormula& formula) {
        return assets.update([&](Assets& self) { return self.picture(formula); });
    };
    const Picture drawn_dark = tint(*dark[0]);
    EXPECT_EQ(tint(*dark[0]).image, drawn_dark.image);
    const Picture drawn_light = tint(*light[0]);
    EXPECT_NE(drawn_dark.image, drawn_light.image);
    EXPECT_EQ(drawn_dark.image->to_rgba()[0], 0);
    EXPECT_EQ(drawn_light.image->to_rgba()[0], 255);
    EXPECT_EQ(drawn_dark.size, dark[0]->size);
    EXPECT_EQ(*drawn_dark.marks, std::vector<float>{0.25F});
    EXPECT_EQ(assets->tinted.size(), 2U);

    // The formula is kept on disk, and so is the error of the other.
    auto later = make(2);
    ask(later, formulas);
    finish(later);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{1, 1}));
    EXPECT_TRUE(ask(later, {formulas[0]})[0]);
    EXPECT_EQ(later.update([&](Assets& self) { return self.failure(formulas[1], black); }),
              "Undefined control sequence.");
}

TEST_F(AssetsTest, AFormulaDrawnAsSoonAsItIsTypesetComesTintedFromTheRunInTheColourItWasAskedIn) {
    auto assets = make(2);
    const std::string_view source = "\\[ x^2 \\]";
    assets.update([&](Assets& self) {
        EXPECT_EQ(self.live_math(3, source, white).state, LiveMath::State::Waiting);
        self.flush();
    });
    finish(assets);
    // The run brought the picture in the colour asked for; the frame that shows it tints nothing.
    EXPECT_EQ(assets->tinted.size(), 1U);
    const auto live = assets.update([&](Assets& self) { return self.live_math(3, source, white); });
    ASSERT_EQ(live.state, LiveMath::State::Ready);
    EXPECT_EQ(assets->tinted.size(), 1U);

    // In another colour (selected, or the other theme) it is tinted when drawn, and both look as the mask
    // tinted in their colour does, at the device's scale.
    const auto dark = assets.update([&](Assets& self) { return self.live_math(3, source, black); });
    ASSERT_EQ(dark.state, LiveMath::State::Ready);
    EXPECT_EQ(assets->tinted.size(), 2U);
    const auto mask = assets.update([&](Assets& self) {
        const auto* slot = self.drawn.find(self.formula_key(source, true, 1.3F));
        return slot && slot->is_ready() ? std::optional(slot->value->mask) : std::nullopt;
    });
    ASSERT_TRUE(mask);
    for (const auto& [picture, ink] : {std::pair{*live.picture, white}, std::pair{*dark.picture, black}}) {
        EXPECT_EQ(picture.image->to_rgba(), mask->tinted(ink.rgb()));
        EXPECT_EQ(picture.size, (Size{static_cast<float>(mask->width) / 2, 0.5F}));
        EXPECT_EQ(*picture.marks, std::vector<float>{0.25F});
    }
    EXPECT_NE(live.picture->image, dark.picture->image);
}

TEST_F(AssetsTest, TintedPicturesAreKeptByTheirBytesAndOnesDroppedAreTintedAgainWhenDrawn) {
    auto assets = make();
    // Four bytes a pixel make each of these 800 KB when drawn: all four outweigh what is kept.
    std::vector<math::Equation> formulas;
    for (const char letter : {'a', 'b', 'c', 'd'})
        formulas.push_back(equation(std::string(200'000, letter)));
    ask(assets, formulas);
    finish(assets);
    const auto inked = ask(assets, formulas);
    ASSERT_TRUE(std::ranges::all_of(inked, [](const auto& formula) { return formula.has_value(); }));
    const auto tint = [&](const InkedFormula& formula) {
        return assets.update([&](Assets& self) { return self.picture(formula); });
    };
    const auto kept_bytes = [&] {
        size_t bytes = 0;
        for (size_t i = 0; i < inked.size(); ++i) {
            if (const auto* kept =
                    assets.update([&](Assets& self) { return self.tinted.find({inked[i]->key, 0}); }))
                bytes += kept->image->bytes().size();
        }
        return bytes;
    };

    // Drawn one at a time, and let go of, as a row that is dropped lets go.
    std::vector<std::uint64_t> drawn;
    for (const auto& formula : inked)
        drawn.push_back(tint(*formula).image->id());
    EXPECT_LT(assets->tinted.size(), formulas.size());
    EXPECT_EQ(assets->tinted.weight(), kept_bytes());
    // The last one drawn stays; the first, dropped, is tinted again as its mask gives it.
    EXPECT_EQ(tint(*inked[3]).image->id(), drawn[3]);
    const Picture again = tint(*inked[0]);
    EXPECT_NE(again.image->id(), drawn[0]);
    EXPECT_EQ(again.image->to_rgba(), inked[0]->mask.tinted(black.rgb()));
    EXPECT_EQ(again.size, tint(*inked[3]).size);
    EXPECT_EQ(assets->tinted.weight(), kept_bytes());
}

TEST_F(AssetsTest, PicturesThatAFrameHoldsAreNotTintedAgainWhenTheyOutweighTheLimit) {
    // Display formulas at scale 2 on a dark theme: a screen of them outweighs the limit.
    auto assets = make(2);
    std::vector<math::Equation> formulas;
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f'})
        formulas.push_back(equation(std::string(800'000, letter)));
    ask(assets, formulas);
    finish(assets);
    const auto inked = ask(assets, formulas, white);
    ASSERT_TRUE(std::ranges::all_of(inked, [](const auto& formula) { return formula.has_value(); }));
    // A frame holds each picture that it draws until it is shown, and the next frame draws them again.
    const auto frame = [&] {
        std::vector<Picture> held;
        for (const auto& formula : inked)
            held.push_back(assets.update([&](Assets& self) { return self.picture(*formula); }));
        return held;
    };
    std::vector<Picture> shown = frame();
    for (int again = 0; again < 3; ++again) {
        std::vector<Picture> next = frame();
        for (size_t i = 0; i < inked.size(); ++i)
            EXPECT_EQ(next[i].image, shown[i].image) << "frame " << again << ", picture " << i;
        shown = std::move(next);
    }
    // Once the screen shows another, what it held goes as before.
    shown.clear();
    ask(assets, {equation("x")}, white);
    finish(assets);
    const auto other = ask(assets, {equation("x")}, white);
    ASSERT_TRUE(other.front());
    assets.update([&](Assets& self) { self.picture(*other.front()); });
    EXPECT_LE(assets->tinted.weight(), 4u * (2u << 20));
    EXPECT_LT(assets->tinted.size(), inked.size());
}

// A row built again at each key keeps the formulas of the last build that the assets still give as they were.
TEST_F(AssetsTest, AFormulaStillGivesWhatItWasDrawnWithUntilItsPictureChanges) {
    auto assets = make();
    const auto ask_formula = [&](std::string_view source) {
        return assets.update([&](Assets& self) {
            auto slot = self.ask_source(source, false, black, 3);
            self.flush();
            return slot;
        });
    };
    const auto key = [&](std::string_view source) { return assets->formula_key(source, false, 1.3F); };
    // What `asked` gives compared, after the lean comparison, which must not be made from what `asked` left.
    const auto check = [&](std::string_view source, const Ink& ink, const Slot<Picture>& held) {
        return assets.update([&](Assets& self) {
            const bool still = self.still_gives(key(source), ink, held);
            const auto asked = self.asked(key(source), ink);
            EXPECT_EQ(still, asked && *asked == held) << source;
            return still;
        });
    };
    const Slot<Picture> waiting = ask_formula("$x^2$");
    ASSERT_TRUE(waiting.is_pending());
    EXPECT_TRUE(check("$x^2$", black, waiting));
    EXPECT_FALSE(check("$y$", black, waiting));  // Never asked for.
    finish(assets);
    EXPECT_FALSE(check("$x^2$", black, waiting));
    const Slot<Picture> ready = ask_formula("$x^2$");
    ASSERT_TRUE(ready.is_ready());
    EXPECT_TRUE(check("$x^2$", black, ready));
    EXPECT_FALSE(check("$x^2$", white, ready));
    // Tinted again once dropped, it is another picture, as a new frame would draw it.
    assets.update([&](Assets& self) { self.tinted.clear(); });
    EXPECT_FALSE(check("$x^2$", black, ready));
    EXPECT_TRUE(check("$x^2$", black, ask_formula("$x^2$")));
    ask_formula("$\\bad$");
    finish(assets);
    const Slot<Picture> failed = ask_formula("$\\bad$");
    ASSERT_TRUE(failed.is_failed());
    EXPECT_TRUE(check("$\\bad$", black, failed));
    EXPECT_FALSE(check("$\\bad$", black, ready));
    EXPECT_FALSE(check("$x^2$", black, failed));
}

TEST_F(AssetsTest, APictureThatTeXComplainedOfShowsTheErrorInItsPlace) {
    auto assets = make();
    const auto asked = [&] {
        return assets.update([&](Assets& self) {
            auto slot = self.ask_source("\\[ \\bad \\]", true, black, 3);
            self.flush();
            return slot;
        });
    };
    EXPECT_TRUE(asked().is_pending());
    finish(assets);
    const auto slot = asked();
    ASSERT_TRUE(slot.is_failed());
    EXPECT_EQ(slot.why->view(), "Undefined control sequence.");
    const auto live = assets.update([&](Assets& self) { return self.live_math(3, "\\[ \\bad \\]", black); });
    EXPECT_EQ(live.state, LiveMath::State::Failed);
    EXPECT_EQ(live.message.view(), "Undefined control sequence.");
}

// A book whose macros TeX lacks has hundreds of formulas that it complains of, each typeset again at every
// open while no file kept what TeX had said of it.
TEST_F(AssetsTest, AnErrorIsShownAgainInALaterRunWithoutTeXUntilTheFormulaOrTheProgramChanges) {
    const std::vector book{equation("\\bad x"), equation("y"), equation("\\bad z")};
    const auto open = [&](std::vector<math::Equation> equations = {}) {
        auto assets = make();
        ask(assets, equations.empty() ? book : equations);
        finish(assets);
        return assets;
    };
    const auto failures = [&](Entity<Assets>& assets, std::span<const math::Equation> equations) {
        return assets.update([&](Assets& self) {
            std::vector<std::string> why;
            for (const auto& equation : equations)
                why.push_back(std::string(self.failure(equation, black).value_or(SharedString("")).view()));
            return why;
        });
    };
    const std::vector<std::string> shown{"Undefined control sequence.", "", "Undefined control sequence."};

    auto first = open();
    EXPECT_EQ(failures(first, book), shown);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3}));
    auto again = open();
    EXPECT_EQ(failures(again, book), shown);
    EXPECT_EQ(ask(again, book)[1]->size, (Size{1, 1}));
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3}));
    // A live preview shows the error too, from the file in a later run, with no picture of its own formula
    // as the last good one.
    const auto live = [&](Entity<Assets>& assets) {
        const auto ask_live = [&] {
            return assets.update([&](Assets& self) {
                auto shown = self.live_math(4, "\\[ \\bad \\]", black);
                self.flush();
                return shown;
            });
        };
        ask_live();
        finish(assets);
        return ask_live();
    };
    for (int run = 0; run < 2; ++run) {
        auto assets = make();
        const auto shown_live = live(assets);
        EXPECT_EQ(shown_live.state, LiveMath::State::Failed);
        EXPECT_EQ(shown_live.message.view(), "Undefined control sequence.");
        EXPECT_FALSE(shown_live.picture);
    }
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3, 1}));

    // An edited formula is typeset, and so is every error under another program.
    open({equation("\\bad x + 1"), equation("y")});
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3, 1, 1}));
    *program = "tectonic /usr/bin/tectonic";
    auto other = open();
    EXPECT_EQ(failures(other, book), shown);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3, 1, 1, 2}));
    // With no program to name, an error is kept in no file.
    *program = std::nullopt;
    open({equation("\\bad w")});
    open({equation("\\bad w")});
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{3, 1, 1, 2, 1, 1}));
}

TEST_F(AssetsTest, AnErrorFromARunThatAPackageInstallEndedDuringIsShownButNotKept) {
    const std::vector formulas{equation("\\bad x"), equation("y")};
    const auto shown = [&](Entity<Assets>& assets) {
        return assets.update([&](Assets& self) {
            return std::string(self.failure(formulas[0], black).value_or(SharedString("")).view());
        });
    };
    *tex.meanwhile = [] { math::failure::count_install(); };
    auto first = make();
    ask(first, formulas);
    finish(first);
    EXPECT_EQ(shown(first), "Undefined control sequence.");
    // TeX ran before the package was there: a later run asks TeX again, and keeps what that one says.
    *tex.meanwhile = nullptr;
    for (int run = 0; run < 2; ++run) {
        auto later = make();
        ask(later, formulas);
        finish(later);
        EXPECT_EQ(shown(later), "Undefined control sequence.");
    }
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{2, 1}));
}

TEST_F(AssetsTest, WithoutAnEngineNothingIsStoredOrQueuedForThirtySeconds) {
    auto assets = make();
    *tex.fails_with = math::installation_problem("Math pictures need Tectonic or TeX. Project Settings > "
                                                 "Manage TeX engines & packages shows how to get one.");
    ask(assets, {equation("a"), equation("b")});
    finish(assets);
    ASSERT_TRUE(assets->blocked);
    EXPECT_TRUE(assets->blocked->second.view().starts_with("Math pictures need Tectonic or TeX."));
    EXPECT_FALSE(assets->drawn.size());

    assets.update([&](Assets& self) {
        const auto slot = self.ask_source("\\[ c \\]", true, black, 7);
        EXPECT_EQ(slot.why->view(), assets->blocked->second.view());
        EXPECT_TRUE(self.requests.empty());
    });
    advance(30s);
    assets.update(
        [&](Assets& self) { EXPECT_TRUE(self.ask_source("\\[ c \\]", true, black, 7).is_pending()); });
}

TEST_F(AssetsTest, TextSizesMakeSeparateRunsAndAnEditedFormulaKeepsItsChunksLastPicture) {
    auto assets = make();
    assets.update([&](Assets& self) {
        (void)self.ask_source("\\[ a \\]", true, black, std::nullopt);
        (void)self.ask_source("\\[ a \\]", true, Ink{black.colour, 20}, std::nullopt);
        (void)self.live_math(3, "\\[ b \\]", black);
        self.flush();
    });
    finish(assets);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{2, 1}));

    assets.update([&](Assets& self) {
        EXPECT_EQ(self.live_math(3, "\\[ b \\]", black).state, LiveMath::State::Ready);
        (void)self.live_math(3, "\\[ bc \\]", black);
        const auto editing = self.live_math(3, "\\[ bcd \\]", black);
        EXPECT_EQ(editing.state, LiveMath::State::Earlier);
        EXPECT_TRUE(editing.pending);
        EXPECT_EQ(self.requests.size(), 1U);  // The chunk's older source is no longer asked for.
        const auto none = self.live_math(3, "no formula", black);
        EXPECT_EQ(none.state, LiveMath::State::Earlier);
        EXPECT_FALSE(none.pending);
        EXPECT_EQ(self.live_math(4, "no formula", black).state, LiveMath::State::Waiting);
    });
}

TEST_F(AssetsTest, KeysTypedWhileAFormulaIsTypesetStartOneRunMoreAndItsPictureStaysDimmedUntilTheNext) {
    // TeX that holds each run until it is let through, counting the runs begun and the pages it gave.
    struct Gate {
        std::mutex mutex;
        std::condition_variable_any changed;
        int allowed = 1000;
        int begun = 0;
        int pages = 0;
    };
    auto gate = std::make_shared<Gate>();
    auto assets = make();
    assets.update([&](Assets& self) {
        self.typesetter =
            [gate, tex = tex.typesetter()](const Path& folder, std::string_view preamble,
                                           std::span<const math::Equation> equations, float scale,
                                           std::stop_token stop) -> Result<std::vector<math::Typeset>> {
            {
                std::unique_lock lock(gate->mutex);
                ++gate->begun;
                gate->changed.notify_all();
                if (!gate->changed.wait(lock, stop, [&] { return gate->allowed > 0; }))
                    return fail("stopped");
                --gate->allowed;
            }
            auto pages = tex(folder, preamble, equations, scale, stop);
            const std::lock_guard lock(gate->mutex);
            gate->pages += pages ? static_cast<int>(pages->size()) : 0;
            return pages;
        };
    });
    const auto counts = [&] {
        const std::lock_guard lock(gate->mutex);
        return std::pair{gate->begun, gate->pages};
    };
    const auto allow = [&](int runs) {
        const std::lock_guard lock(gate->mutex);
        gate->allowed = runs;
        gate->changed.notify_all();
    };
    const auto type = [&](const std::string& source) {
        return assets.update([&](Assets& self) {
            auto live = self.live_math(3, source, black);
            self.flush();
            return live;
        });
    };
    const auto source = [](size_t letters) { return "\\[ a" + std::string(letters, 'b') + " \\]"; };

    (void)type(source(0));
    finish(assets);
    const auto first = type(source(0));
    ASSERT_EQ(first.state, LiveMath::State::Ready);

    // Ten keys typed while TeX works on the first of them. The run goes on, and the sources typed meanwhile
    // replace each other in the queue: only the latest is typeset, after it.
    allow(0);
    (void)type(source(1));
    ASSERT_TRUE(wait_until([&] { return counts().first == 2; }));
    for (size_t letters = 2; letters <= 10; ++letters) {
        const auto live = type(source(letters));
        EXPECT_EQ(live.state, LiveMath::State::Earlier);
        EXPECT_TRUE(live.pending);
        ASSERT_TRUE(live.picture);
        EXPECT_EQ(live.picture->size, first.picture->size);
    }
    EXPECT_FALSE(assets->running->cancel.stop_requested());
    EXPECT_EQ(assets->requests.size(), 1U);

    // The run that was going ends while the latest source is typeset: its picture is the last good one,
    // shown dimmed at the next key until that one's comes.
    allow(1);
    ASSERT_TRUE(wait_until([&] { return counts().first == 3; }));
    EXPECT_EQ(assets->running->keys, std::vector{assets->formula_key(source(10), true, 1.3F)});
    const auto dimmed = type(source(11));
    EXPECT_EQ(dimmed.state, LiveMath::State::Earlier);
    ASSERT_TRUE(dimmed.picture);
    EXPECT_GT(dimmed.picture->size.width, first.picture->size.width);
    allow(1000);
    finish(assets);

    // Twelve keys, four runs and four pictures: one for each run that was free to start.
    EXPECT_EQ(counts(), (std::pair{4, 4}));
    const auto last = type(source(11));
    ASSERT_EQ(last.state, LiveMath::State::Ready);
    EXPECT_GT(last.picture->size.width, dimmed.picture->size.width);
}

TEST_F(AssetsTest, APreviewOutOfViewIsTypesetOnceTheKeysPauseOrWhenItComesIntoView) {
    auto assets = make();
    const auto type = [&](std::uint64_t chunk, const std::string& source) {
        return assets.update([&](Assets& self) {
            auto live = self.live_math(chunk, source, black);
            self.flush();
            return live;
        });
    };
    const auto source = [](size_t letters) { return "\\[ a" + std::string(letters, 'b') + " \\]"; };
    assets.update([](Assets& self) { self.unseen_previews = {3}; });

    // Keys in a display whose preview lies below the window: none is typeset while they come.
    for (size_t letters = 0; letters < 5; ++letters) {
        EXPECT_EQ(type(3, source(letters)).state, LiveMath::State::Waiting);
        advance(100ms);
    }
    settle();
    EXPECT_TRUE(tex.sizes().empty());
    EXPECT_EQ(assets->requests.size(), 1U);

    // A preview in view goes at once, the held one staying queued.
    type(4, "\\[ c \\]");
    ASSERT_TRUE(wait_until([&] { return !tex.sizes().empty() && !assets->running; }));
    EXPECT_EQ(tex.sizes(), std::vector<size_t>{1});
    EXPECT_EQ(assets->requests.size(), 1U);

    // Once the keys rest, the latest source alone is typeset.
    advance(500ms);
    finish(assets);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(type(3, source(4)).state, LiveMath::State::Ready);

    // Scrolled into view, a held preview is typeset at the next flush, without waiting.
    EXPECT_EQ(type(3, source(5)).state, LiveMath::State::Earlier);
    settle();
    EXPECT_EQ(tex.sizes().size(), 2U);
    assets.update([](Assets& self) {
        self.unseen_previews.clear();
        self.flush();
    });
    finish(assets);
    EXPECT_EQ(tex.sizes().size(), 3U);
    EXPECT_EQ(type(3, source(5)).state, LiveMath::State::Ready);

    // Out of view, a source is read only when its turn comes: one that holds no formula waits as any other,
    // then shows the last good picture as invalid, without TeX.
    assets.update([](Assets& self) { self.unseen_previews = {3}; });
    const auto typing = type(3, "no formula");
    EXPECT_EQ(typing.state, LiveMath::State::Earlier);
    EXPECT_TRUE(typing.pending);
    advance(500ms);
    settle();
    EXPECT_TRUE(assets->requests.empty());
    const auto invalid = type(3, "no formula");
    EXPECT_EQ(invalid.state, LiveMath::State::Earlier);
    EXPECT_FALSE(invalid.pending);
    EXPECT_EQ(tex.sizes().size(), 3U);
}

// A row built again without a key, as a caret moved in the display builds it, asks for the preview that is
// queued already: it is typeset from its source read once, whether the preview went out of view or came into
// it between the two frames, not read twice nor typeset as written.
TEST_F(AssetsTest, APreviewAskedForAgainBeforeItsRunIsTypesetFromItsSourceReadOnce) {
    auto assets = make();
    const auto build = [&](std::string_view source, std::vector<std::uint64_t> unseen) {
        return assets.update([&](Assets& self) {
            self.unseen_previews = std::move(unseen);
            return self.live_math(3, source, black);
        });
    };
    for (const auto& [source, first, second] :
         {std::tuple("\\[ a + b \\]", std::vector<std::uint64_t>{}, std::vector<std::uint64_t>{3}),
          std::tuple("\\[ c + d \\]", std::vector<std::uint64_t>{3}, std::vector<std::uint64_t>{})}) {
        build(source, first);
        build(source, second);
        assets.update([](Assets& self) { self.flush(); });
        advance(500ms);
        finish(assets);
        const auto live = build(source, second);
        ASSERT_EQ(live.state, LiveMath::State::Ready) << source;
        EXPECT_EQ(live.picture->size.width, static_cast<float>(math::display(source)->source.size()))
            << source;
    }
}

// Every key holds the scale: what was made, queued or is being typeset at the old one is of no use.
TEST_F(AssetsTest, ANewScaleStopsWhatIsTypesetAtTheOldAndMakesThePicturesAgainAtIt) {
    auto assets = make();
    ask(assets, {equation("ab")});
    finish(assets);
    ASSERT_TRUE(ask(assets, {equation("ab")})[0]);
    assets.update([&](Assets& self) {
        (void)self.ask_only(1, std::vector{equation("ab"), equation("c")}, black);
        (void)self.live_math(3, "\\[ e \\]", black);
        self.flush();
        (void)self.ask_only(2, std::vector{equation("d")}, black);
        ASSERT_TRUE(self.running);
        const auto generation = self.generation;
        self.set_scale(2);
        EXPECT_TRUE(self.running->cancel.stop_requested());
        EXPECT_TRUE(self.requests.empty());
        EXPECT_GT(self.generation, generation);
        EXPECT_EQ(self.drawn.size(), 0U);
    });
    finish(assets);
    // What the stopped run brings back, read from the cache or typeset before it heard, is of the old scale:
    // neither kept nor shown in the meantime at the size of the new.
    assets.update([&](Assets& self) {
        EXPECT_EQ(self.drawn.size(), 0U);
        EXPECT_EQ(self.tinted.size(), 0U);
        EXPECT_EQ(self.chunk_masks.size(), 0U);
        EXPECT_EQ(self.live_math(3, "\\[ e \\]", black).state, LiveMath::State::Waiting);
        self.flush();
    });
    finish(assets);
    EXPECT_FALSE(ask(assets, {equation("ab")})[0]);
    finish(assets);
    const auto picture = ask(assets, {equation("ab")})[0];
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size, (Size{1, 0.5F}));
    EXPECT_FLOAT_EQ(tex.calls->scales.back(), 1.3F * 2);
}

// A book's preview asks for more formulas than the cache kept: one new formula among them, as a key makes in
// the seconds after the book opens, dropped half of those just typeset, and the next ask typeset them again.
// Those that TeX complained of are kept in no file, so each such ask cost a run as long as the first.
TEST_F(AssetsTest, ANewFormulaAmongABooksManyTypesetsItAloneAndKeepsTheOthers) {
    auto assets = make();
    std::vector<math::Equation> book;
    for (int i = 0; i < 700; ++i)
        book.push_back(equation(i % 2 ? fmt::format("\\bad x_{{{}}}", i) : fmt::format("y_{{{}}}", i)));
    ask(assets, book);
    finish(assets);
    ASSERT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 96, 524}));
    for (const bool first : {true, false}) {
        std::vector<math::Equation> typed = book;
        typed.insert(first ? typed.begin() : typed.end(), equation(first ? "z_{first}" : "z_{last}"));
        for (int ask_again = 0; ask_again < 2; ++ask_again) {
            const auto pictures = ask(assets, typed);
            finish(assets);
            EXPECT_EQ(std::ranges::count_if(pictures, [](const auto& p) { return p.has_value(); }),
                      ask_again ? 351 : 350);
        }
    }
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 96, 524, 1, 1}));
}

// A book's displays weigh more once typeset than the cache keeps of other formulas: a formula asked for
// after them, as the one that a hover shows or that the visual editor draws, dropped half of them, and the
// preview's next ask typeset those again that TeX had complained of.
TEST_F(AssetsTest, ABooksHeavyDisplaysStayTypesetWhenAnotherFormulaIsAskedForAfterThem) {
    auto assets = make();
    std::vector<math::Equation> book;
    for (int i = 0; i < 700; ++i)
        book.push_back(
            equation(fmt::format("{}x_{{{}}}{}", i % 2 ? "\\bad " : "", i, std::string(24 << 10, ' '))));
    ask(assets, book);
    finish(assets);
    assets.update([&](Assets& self) {
        (void)self.ask_source("$y$", false, black, std::nullopt);
        self.flush();
    });
    finish(assets);
    const auto pictures = ask(assets, book);
    finish(assets);
    EXPECT_EQ(std::ranges::count_if(pictures, [](const auto& p) { return p.has_value(); }), 350);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 96, 524, 1}));
}

// A "$" typed before a long paragraph's formulas reads what lay between them as formulas, and taken back
// reads them as before: the rows ask for both readings in turn, more formulas in all than a count of 512
// kept. Each key dropped the other reading's, asked for them again and waited for a run to read them back.
TEST_F(AssetsTest, BothReadingsOfALongParagraphStayTypesetAsTheyAreAskedForInTurn) {
    auto assets = make();
    const auto reading = [](std::string_view letter) {
        std::vector<std::string> formulas;
        for (int i = 0; i < 400; ++i)
            formulas.push_back(fmt::format("${}_{{{}}}$", letter, i));
        return formulas;
    };
    const std::vector readings{reading("a"), reading("b")};
    const auto ready = [&](const std::vector<std::string>& formulas) {
        return assets.update([&](Assets& self) {
            const auto count = std::ranges::count_if(formulas, [&](const std::string& formula) {
                return self.ask_source(formula, false, black, std::nullopt).is_ready();
            });
            self.flush();
            return count;
        });
    };
    for (const auto& formulas : readings) {
        EXPECT_EQ(ready(formulas), 0);
        finish(assets);
    }
    for (int turn = 0; turn < 3; ++turn) {
        for (const auto& formulas : readings) {
            EXPECT_EQ(ready(formulas), 400) << "turn " << turn;
            EXPECT_FALSE(assets->running);
        }
    }
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 96, 224, 8, 24, 48, 96, 224}));
}

// A "$" typed in a long paragraph makes a hundred formulas new at once: in one run, those in view waited
// seconds for all of them, shown as their source.
TEST_F(AssetsTest, FormulasInViewAreTypesetFirstInASmallRunThenTheOthersInTheOrderAsked) {
    auto assets = make();
    std::vector<std::string> paragraph;
    for (int i = 0; i < 100; ++i)
        paragraph.push_back(fmt::format("$x_{{{}}}$", i));
    const auto source = [](std::string_view formula) {
        return fmt::format("{}{}$", "$\\vphantom{(}", formula.substr(1, formula.size() - 2));
    };
    assets.update([&](Assets& self) {
        for (const auto& formula : paragraph)
            (void)self.ask_source(formula, false, black, std::nullopt);
        for (int i = 60; i < 70; ++i)
            self.in_view.push_back(self.formula_key(paragraph[i], false, black.text_size / 10));
        self.flush();
    });
    finish(assets);
    const auto runs = tex.runs();
    ASSERT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 20}));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(runs[0][i], source(paragraph[60 + i]));
    EXPECT_EQ(runs[1][0], source(paragraph[68]));
    EXPECT_EQ(runs[1][1], source(paragraph[69]));
    EXPECT_EQ(runs[1][2], source(paragraph[0]));
    EXPECT_EQ(runs.back().back(), source(paragraph[99]));
    std::set<std::string> typeset;
    for (const auto& run : runs)
        typeset.insert(run.begin(), run.end());
    EXPECT_EQ(typeset.size(), 100U) << "each formula once";
    assets.update([&](Assets& self) {
        EXPECT_EQ(
            std::ranges::count_if(paragraph,
                                  [&](const auto& formula) {
                                      return self.ask_source(formula, false, black, std::nullopt).is_ready();
                                  }),
            100);
        // After a rest the next formulas start in a small run again.
        self.in_view.clear();
        for (int i = 0; i < 20; ++i)
            (void)self.ask_source(fmt::format("$y_{{{}}}$", i), false, black, std::nullopt);
        self.flush();
    });
    finish(assets);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{8, 24, 48, 20, 8, 12}));
}

TEST_F(AssetsTest, AskingForNoFormulasDropsTheQueueAndStopsTheOwnersRun) {
    auto assets = make();
    assets.update([&](Assets& self) {
        (void)self.ask_only(1, std::vector{equation("a")}, black);
        self.flush();
        (void)self.ask_only(1, std::vector{equation("a"), equation("b")}, black);
        ASSERT_TRUE(self.running);
        EXPECT_FALSE(self.running->cancel.stop_requested());
        (void)self.ask_only(1, {}, black);
        EXPECT_TRUE(self.running->cancel.stop_requested());
        EXPECT_TRUE(self.requests.empty());
        EXPECT_EQ(self.drawn.find(self.formula_key("b", std::nullopt, 1.3F)), nullptr);
    });
}

TEST_F(AssetsTest, FormulasAskedForWhileThePreambleIsGatheredAreTypesetOnlyWithTheDocumentsPreamble) {
    auto assets = make();
    const auto ask_row = [&] {
        assets.update([&](Assets& self) {
            (void)self.ask_source("$a$", false, black, std::nullopt);
            (void)self.ask_source("\\[ bb \\]", true, black, std::nullopt);
            self.flush();
        });
    };
    assets.update([](Assets& self) { self.hold_runs(true); });
    ask_row();
    EXPECT_FALSE(assets->running);
    EXPECT_EQ(assets->requests.size(), 2U);

    const std::string document = "\\documentclass{book}\n\\newcommand{\\R}{\\mathbb{R}}\n";
    assets.update([&](Assets& self) { self.set_preamble(math::Preamble(document)); });
    ask_row();  // the rows, built again, ask under the new keys
    EXPECT_FALSE(assets->running);
    assets.update([](Assets& self) { self.hold_runs(false); });
    finish(assets);
    // One run, of the two formulas asked for under the document's preamble, and none under the bare one.
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{2}));
    EXPECT_EQ(tex.preambles(), (std::vector<std::string>{document}));
    assets.update([&](Assets& self) {
        EXPECT_TRUE(self.ask_source("$a$", false, black, std::nullopt).is_ready());
        EXPECT_TRUE(self.requests.empty());
    });
}

TEST_F(AssetsTest, FormulasHeldBackAreTypesetWhenThereIsNoPreambleToWaitFor) {
    auto assets = make();
    const std::string bare = assets->math_preamble.text();
    assets.update([](Assets& self) {
        self.hold_runs(true);
        (void)self.ask_only(1, std::vector{equation("a"), equation("bb")}, black);
        self.flush();
        EXPECT_FALSE(self.running);
        // No main document: the preamble stays as it is, and what waited is typeset with it.
        self.hold_runs(false);
        EXPECT_TRUE(self.running);
    });
    finish(assets);
    EXPECT_EQ(tex.sizes(), (std::vector<size_t>{2}));
    EXPECT_EQ(tex.preambles(), (std::vector<std::string>{bare}));
}

TEST_F(AssetsTest, TheEquationNumberSideGoesIntoTheTypesettingPreamble) {
    auto assets = make();
    assets.update([&](Assets& self) {
        const auto before = self.generation;
        self.set_preamble(math::Preamble("\\usepackage{amsmath}\n"));
        EXPECT_EQ(self.math_preamble.text(), "\\usepackage{amsmath}\n");
        EXPECT_GT(self.generation, before);
        self.reqno = false;
        self.set_preamble(math::Preamble("\\documentclass[leqno]{article}\n"));
        EXPECT_EQ(self.math_preamble.text(),
                  "\\PassOptionsToPackage{leqno}{amsmath}\n\\documentclass[leqno]{article}\n");
        self.reqno = true;
        self.retypeset();
        EXPECT_TRUE(self.math_preamble.text().starts_with("\\PassOptionsToPackage{reqno}{amsmath}\n"));

        const auto numbers = self.generation;
        self.set_cite_keys(std::make_shared<std::set<std::string>>(std::set<std::string>{"a"}));
        self.set_cite_keys(std::make_shared<std::set<std::string>>(std::set<std::string>{"a"}));
        EXPECT_EQ(self.generation, numbers + 1);

        // Label numbers are compared by value: another compile that numbers alike rebuilds no row.
        const auto compiled = [](std::string_view aux) {
            return latex::labels::Numbers{
                std::make_shared<latex::labels::Labels>(latex::labels::Labels::parse(aux)), nullptr, false};
        };
        self.set_numbers(compiled("\\newlabel{a}{{1}{2}}\n"));
        self.set_numbers(compiled("\\newlabel{a}{{1}{2}}\n"));
        EXPECT_EQ(self.generation, numbers + 2);
        self.set_numbers(compiled("\\newlabel{a}{{2}{2}}\n"));
        EXPECT_EQ(self.generation, numbers + 3);
    });
}

TEST_F(AssetsTest, FiguresAreFoundInTheProjectAndFoundAgainWhenImageFilesChange) {
    const test::TemporaryFolder root;
    root.write("main.tex", "\\documentclass{article}\n");
    root.write("plot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
    auto assets = make();
    assets.update([&](Assets& self) {
        self.project = std::make_shared<core::Project>(*core::Project::open(root.path()));
    });
    const latex::figures::ImageFolders folders;
    auto look = [&](std::string_view name) {
        FigurePreview preview;
        assets.update([&](Assets& self) {
            preview = self.figure(name, folders);
            self.flush();
        });
        return preview;
    };
    EXPECT_EQ(look("photo").state, FigurePreview::State::Pending);
    EXPECT_EQ(look("plot").state, FigurePreview::State::Pending);
    EXPECT_TRUE(wait_until([&] { return !assets->figures_busy; }));
    EXPECT_EQ(look("photo").state, FigurePreview::State::Missing);
    EXPECT_EQ(look("plot").state, FigurePreview::State::Svg);

    // An image added later shows once the project's images are said to have changed.
    const auto png = encode_png(*Image::from_rgba(3, 2, std::vector<std::uint8_t>(24, 200)));
    root.write("photo.png", *png);
    EXPECT_EQ(look("photo").state, FigurePreview::State::Missing);
    assets.update([](Assets& self) { self.images_changed(); });
    (void)look("photo");
    EXPECT_TRUE(wait_until([&] { return !assets->figures_busy; }));
    const auto shown = look("photo");
    ASSERT_EQ(shown.state, FigurePreview::State::Ready);
    EXPECT_EQ(shown.picture->size, (Size{3, 2}));
}

TEST_F(AssetsTest, PdfFiguresAreCachedAsPngAndHugePagesAreRefused) {
    const test::TemporaryFolder root;
    auto pdf = [&](std::string_view name, int side) {
        return root.write(name, fmt::format("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                            "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 {0} {0}]>>endobj\n"
                                            "trailer<</Root 1 0 R>>\n%%EOF\n",
                                            side));
    };
    const auto small = load_figure(cache / "figures", 5, pdf("small.pdf", 10));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size, (Size{10, 10}));
    EXPECT_TRUE(os::exists(cache / "figures/0000000000000005.png"));
    test::must(os::remove_file(root / "small.pdf"));
    EXPECT_TRUE(load_figure(cache / "figures", 5, root / "small.pdf"));

    // At two pixels a point this page would take 3.3 GB.
    EXPECT_FALSE(load_figure(cache / "figures", 6, pdf("poster.pdf", 14400)));
    EXPECT_FALSE(load_figure(cache / "figures", 7, root.write("broken.png", "not an image")));
}

}  // namespace
}  // namespace quorbin::application::visual
