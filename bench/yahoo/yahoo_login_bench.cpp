// The Yahoo login runs synchronously on the loop thread: these measure its worst cases.
#include <benchmark/benchmark.h>

#include "protocols/yahoo/yahoo_auth.h"

namespace quillo {
namespace {

// Twenty decoded bytes that no depth and count reproduce: the search runs to its end.
constexpr StrView8 kUnanswerable = "a+b-c*d/e%f^g&h|a+b-c*d/e%f^g&h|a+b-c*d/e%f^g&h|a+b-c*d/e%f^";
// Depth 4 and count 65 534: the search finds it on its last count, and the transform chains
// are as long as they get.
constexpr StrView8 kLastCount = "u|s&u*5-n/x%4%l&j+g%1%n|p%m+z|x%5^j-p|y|l|z%t-e^e&w^e-5*a*e*m*d|";

void BM_SearchWithoutMatch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SolveYahooChallenge(kUnanswerable));
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMillisecond);

// Both answers of one login, as the session computes them.
void BM_LoginAnswersAtLastCount(benchmark::State& state) {
    for (auto _ : state) {
        const auto solved = SolveYahooChallenge(kLastCount);
        StrBuf8<kYahooAnswerLength> plain;
        StrBuf8<kYahooAnswerLength> crypt;
        YahooAnswer(*solved, "hunter2", YahooAnswerVariant::kPasswordMd5, plain);
        YahooAnswer(*solved, "hunter2", YahooAnswerVariant::kCryptMd5, crypt);
        benchmark::DoNotOptimize(plain.Data());
        benchmark::DoNotOptimize(crypt.Data());
    }
}
BENCHMARK(BM_LoginAnswersAtLastCount)->Unit(benchmark::kMillisecond);

void BM_KeyTransformAtLastCount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TransformYahooKey({0xFF, 0xFE, 0xFD, 0xFC}, 4, 0xFFFE));
}
BENCHMARK(BM_KeyTransformAtLastCount)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillo
