#include "input/moment_data.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "input/exact_decimal.h"
#include "input/file_parts.h"
#include "input/input_limits.h"
#include "input/read_messages.h"
#include "input/token_scan.h"
#include "moments/binomial.h"

namespace unionbound {
namespace {

// The exact value of a token the reader took as a number.
Rational ExactValueOf(const Token& token, std::string_view text) {
  if (token.whole) {
    const Rational value = TimesPowerOfTen(mpz_class(token.digits), token.power);
    return token.negative ? Rational(-value) : value;
  }
  // The reader has summed this very text exactly, so it has a value.
  return ExactDecimal(text).value_or(Rational(0));
}

// The first `count` numbers of a file that the reader has read and summed exactly, each exactly,
// in a second pass (at most `count` of them).
std::vector<Rational> ExactValuesOfFile(const std::string& path, std::int64_t count) {
  std::vector<Rational> values;
  values.reserve(static_cast<std::size_t>(count));
  const auto add = [&values](const Token& token, std::string_view text, double) {
    values.push_back(ExactValueOf(token, text));
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  std::vector<char> chunk(std::size_t{1} << 20);
  bool stopped = false;
  while (file != nullptr && !stopped && static_cast<std::int64_t>(values.size()) < count) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    text.append(chunk.data(), got);
    // Only up to the last white space, so that no number is cut at the chunk's end.
    std::size_t whole = text.size();
    if (got != 0) {
      while (whole > 0 && !IsSpace(text[whole - 1])) {
        --whole;
      }
    }
    const std::int64_t left = count - static_cast<std::int64_t>(values.size());
    const std::size_t scanned =
        ScanNumbers(std::string_view(text.data(), whole), left, add, [](const char*) {});
    stopped = got == 0 || scanned < whole;
    text.erase(0, whole);
  }
  if (file != nullptr) {
    std::fclose(file);
  }
  return values;
}

// Whether the second pass read what the first did: as many numbers, and the same sum of each
// block. A pipe cannot be read twice, and a file may change between the reads.
bool SameAsFirstRead(const std::vector<Rational>& values, const ProbabilityRead& read,
                     const std::vector<std::int64_t>& sizes, std::int64_t needed) {
  if (static_cast<std::int64_t>(values.size()) < std::min(needed, read.good)) {
    return false;
  }
  const Rational last = values.empty() ? Rational(0) : values.back();
  auto value = values.begin();
  for (std::size_t block = 0; block < sizes.size(); ++block) {
    Rational sum;
    for (std::int64_t k = 0; k < sizes[block]; ++k) {
      // Where the numbers stopped short, the last one read stands for the rest.
      sum += value != values.end() ? *value++ : last;
    }
    if (sum != read.exact_block_sums[block]) {
      return false;
    }
  }
  return true;
}

}  // namespace

MomentData MomentsFromItems(const std::vector<std::string>& items) {
  MomentData data;
  data.S = {Rational(1)};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::optional<Rational> exact = ExactDecimalOrFraction(items[i]);
    if (!exact) {
      data.refusal = "\"" + items[i] +
                     "\" is not a decimal number or a fraction, with powers of ten up to 10^" +
                     std::to_string(kLargestExactExponent);
      data.refused_item = static_cast<std::int64_t>(i);
      return data;
    }
    data.S.push_back(*exact);
  }
  return data;
}

MomentData MomentsOfFile(const std::string& path, std::int32_t n, std::int32_t m,
                         const FileReading& how) {
  MomentData data;
  data.refusal = SizeProblem(n, m, std::numeric_limits<std::int32_t>::max());
  if (!data.refusal.empty()) {
    return data;
  }
  if (how.keep_values && !IsRegularFile(path)) {
    // Opening a named pipe again would wait for a writer that never comes.
    data.refusal =
        "\"" + path + "\" is not a regular file: the bounds from every intersection read it twice";
    return data;
  }
  ReadPlan plan = MomentBlocks(n, m);
  const std::vector<std::int64_t> order_sizes = plan.sizes;
  plan.progress = how.progress;
  const bool pairs = how.keep_pairs && m >= 2;
  if (pairs) {
    plan.kept = order_sizes[0] + order_sizes[1];
  }
  const ProbabilityRead read = ReadProbabilityFile(path.c_str(), plan);
  ReadMessages messages = ReadWarnings(path, read, n, m);
  data.warnings = std::move(messages.warnings);
  data.refusal = std::move(messages.refusal);
  if (!data.refusal.empty()) {
    return data;
  }
  if (!messages.layout.empty()) {
    // Read as asked, such a file gives numbers of the wrong pairs: no bound comes from them.
    data.warnings.clear();
    data.refusal = WrongLayoutRefusal(path, messages.layout);
    data.wrong_layout = true;
    return data;
  }
  const std::int64_t needed = ProbabilityCount(n, m);
  data.read_whole = read.end == ReadEnd::kCount;
  data.not_read_whole_reason = NotReadWholeReason(path, read, needed);
  if (!how.accept_short && read.WholeNumbers() < needed) {
    // Where reading stopped and why is said; that the last number read stands for the rest is
    // not, since no bound is given.
    const std::string stop = StopWarning(path, read);
    data.warnings = stop.empty() ? std::vector<std::string>{} : std::vector<std::string>{stop};
    data.refusal = NotReadWholeRefusal(path, read.WholeNumbers(), needed);
    data.not_read_whole = true;
    return data;
  }
  if (!read.exact) {
    data.refusal = "\"" + path + "\": " + read.exact_problem;
    return data;
  }
  data.S = {Rational(1)};
  data.S.insert(data.S.end(), read.exact_block_sums.begin(), read.exact_block_sums.end());
  if (how.keep_values) {
    data.values = ExactValuesOfFile(path, needed);
    if (!SameAsFirstRead(data.values, read, order_sizes, needed)) {
      data.refusal = "\"" + path +
                     "\" did not give the same numbers when read again for every intersection: "
                     "it must not change while it is read";
      data.values.clear();
      return data;
    }
    const Rational last = data.values.empty() ? Rational(0) : data.values.back();
    data.values.resize(static_cast<std::size_t>(needed), last);
  }
  data.improbable = FirstImprobableNumber(path, read);
  data.impossible = ImpossibleData(path, read);
  if (pairs) {
    const Vector kept = KeptValues(read, plan.kept);
    const auto singles = static_cast<std::ptrdiff_t>(order_sizes[0]);
    data.singles = Vector(kept.begin(), kept.begin() + singles);
    data.pairs = Vector(kept.begin() + singles, kept.end());
  }
  return data;
}

}  // namespace unionbound
