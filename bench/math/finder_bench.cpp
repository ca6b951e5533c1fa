#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/typing.h"
#include "math/equation.h"
#include "support/verify.h"

#include <memory>
#include <string>

namespace quorbin::math {
namespace {

/// A version of the text, as the editor hands the readers one.
std::shared_ptr<const std::string> shared(const std::string& text) {
    return std::make_shared<const std::string>(text);
}

/// The formulas of the book again after each key typed in its middle, as the source editor finds them at a
/// pause, with a proof begun near the book's top and never ended: the finder reads the book in parts past it
/// too, the part that begins it with the few after it.
void formulas_after_a_key_in_a_proof_left_open(benchmark::State& state) {
    std::string text = bench::book();
    text.insert(text.find("\n\n", text.find("\\section")) + 2, "\\begin{proof}\nBy the lemma above.\n\n");
    const std::size_t at = text.find(' ', text.find("\n\n", text.size() / 2)) + 1;
    FormulaFinder finder;
    VERIFY(finder.find(shared(text)));
    bench::Typing key(at);
    key.next(text);
    const auto found = finder.find(shared(text));
    VERIFY(found && found->size() == find(text).size());
    // The fresh search's tree took the turn of the rest's, which the finder reads afresh once more.
    key.next(text);
    VERIFY(finder.find(shared(text)));
    for (auto _ : state) {
        key.next(text);
        benchmark::DoNotOptimize(finder.find(shared(text)));
    }
    bench::set_target(state, "under 16 ms, on a worker");
}

BENCHMARK(formulas_after_a_key_in_a_proof_left_open)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::math
