// Scanning and redacting 2 MB of adversarial text: long runs of "eyJ"
// without dots, a Base64-encoded JSON document, and text dense with keys
// and labelled secrets. Targets: under 0.5 s per scan and per redaction in
// the release build, and linear growth: the counter `growth_x2` (time for
// 2 MB divided by time for 1 MB of the same text, measured in the same run)
// stays near 2, where a quadratic search would give 4.
//
// What scripts/bench-check reads:
// bench-check: BM_ScanSecrets seconds < 0.5
// bench-check: BM_ScanSecrets growth_x2 <= 2.5
// bench-check: BM_RedactSecrets seconds < 0.5
// bench-check: BM_RedactSecrets growth_x2 <= 2.5
#include "bench_support.h"
#include "core/diagnostics/secret_redactor.h"
#include "core/security/secret_scanner.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

constexpr qsizetype kChars = 2 << 20;

enum class Input { repeatedEyJ, base64Json, denseKeys, denseLabels };

QString makeInput(Input kind, qsizetype chars) {
  QString text;
  text.reserve(chars + 64);
  switch (kind) {
    case Input::repeatedEyJ:
      while (text.size() < chars) text += QStringLiteral("eyJ");
      break;
    case Input::base64Json: {
      QByteArray json = "{\"items\":[";
      for (int i = 0; json.size() < chars * 3 / 4; ++i) {
        json += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"item " + QByteArray::number(i) + "\"},";
      }
      json += "{}]}";
      text = QString::fromLatin1(json.toBase64());
      break;
    }
    case Input::denseKeys:
      for (int i = 0; text.size() < chars; ++i) text += QStringLiteral("AKIA%1 ").arg(i, 16, 10, QLatin1Char('0'));
      break;
    case Input::denseLabels:
      for (int i = 0; text.size() < chars; ++i) {
        text += QStringLiteral("password=p%1 {\"access_token\":\"t%1\"} Bearer b%1 https://u:p@h/?code=c%1\n").arg(i);
      }
      break;
  }
  text.truncate(chars);
  return text;
}

template <typename Work>
void measure(benchmark::State& state, Work work) {
  const auto kind = static_cast<Input>(state.range(0));
  const QString full = makeInput(kind, kChars);
  const QString half = makeInput(kind, kChars / 2);
  double total = 0;
  for (auto _ : state) total += seconds([&] { benchmark::DoNotOptimize(work(full)); });
  // The fastest of three runs of each size, so that a busy machine skews
  // the ratio less.
  double halfTime = 1e9;
  double fullTime = 1e9;
  for (int run = 0; run < 3; ++run) {
    halfTime = std::min(halfTime, seconds([&] { benchmark::DoNotOptimize(work(half)); }));
    fullTime = std::min(fullTime, seconds([&] { benchmark::DoNotOptimize(work(full)); }));
  }
  state.counters["seconds"] = total / static_cast<double>(state.iterations());
  state.counters["growth_x2"] = fullTime / halfTime;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChars);
}

void BM_ScanSecrets(benchmark::State& state) {
  measure(state, [](const QString& text) { return zelk::SecretScanner().matches(text).size(); });
}

void BM_RedactSecrets(benchmark::State& state) {
  measure(state, [](const QString& text) { return zelk::SecretRedactor::redact(text).size(); });
}

void inputs(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("input");
  for (Input kind : {Input::repeatedEyJ, Input::base64Json, Input::denseKeys, Input::denseLabels}) {
    benchmark->Arg(static_cast<int64_t>(kind));
  }
}

}  // namespace

BENCHMARK(BM_ScanSecrets)->Apply(inputs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedactSecrets)->Apply(inputs)->Unit(benchmark::kMillisecond)->Iterations(3);
