#include "bench/prob_text.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace unionbound::bench {
namespace {

// Collects the text in a buffer and hands it to the stream a megabyte at a time.
class TextBuffer {
 public:
  explicit TextBuffer(std::ostream& out) : out_(out) {}
  ~TextBuffer() { Flush(); }

  void Append(const char* first, const char* last) {
    text_.append(first, last);
    if (text_.size() > (1u << 20)) {
      Flush();
    }
  }
  void Append(char c) { text_ += c; }
  void Append(std::string_view text) { text_ += text; }

 private:
  void Flush() {
    out_ << text_;
    text_.clear();
  }

  std::ostream& out_;
  std::string text_;
};

// 4 to 17 significant digits, ten numbers a line.
class RandomDigitsWriter {
 public:
  RandomDigitsWriter(std::ostream& out, std::uint64_t seed)
      : buffer_(out), digits_(seed ^ 0x9e3779b9u) {}

  void Number(double x) {
    char text[64];
    const int precision = std::uniform_int_distribution<int>(4, 17)(digits_);
    const auto result =
        std::to_chars(text, text + sizeof text, x, std::chars_format::general, precision);
    buffer_.Append(text, result.ptr);
    buffer_.Append((++count_ % 10 == 0) ? '\n' : ' ');
  }

  std::int64_t count() const { return count_; }

 private:
  TextBuffer buffer_;
  std::mt19937_64 digits_;
  std::int64_t count_ = 0;
};

// The formats and layout of WriteMixedFormatText.
class MixedFormatWriter {
 public:
  MixedFormatWriter(std::ostream& out, std::uint64_t seed)
      : buffer_(out), choices_(seed ^ 0x5bd1e995u) {
    StartLine();
  }

  void Number(double x) {
    char text[64];
    const int percent = std::uniform_int_distribution<int>(0, 99)(choices_);
    const char* const format = percent < 80   ? "%.9f"
                               : percent < 88 ? "%.9e"
                               : percent < 95 ? "%.17g"
                                              : "%.6E";
    const int length = std::snprintf(text, sizeof text, format, x);
    buffer_.Append(text, text + length);
    ++count_;
    if (--left_on_line_ > 0) {
      const int blank = std::uniform_int_distribution<int>(0, 9)(choices_);
      buffer_.Append(blank < 6 ? " " : blank < 9 ? "\t" : "  ");
      return;
    }
    if (std::uniform_int_distribution<int>(0, 9)(choices_) == 0) {
      buffer_.Append('\r');
    }
    buffer_.Append('\n');
    StartLine();
  }

  std::int64_t count() const { return count_; }

 private:
  void StartLine() { left_on_line_ = std::uniform_int_distribution<int>(1, 40)(choices_); }

  TextBuffer buffer_;
  std::mt19937_64 choices_;
  std::int64_t count_ = 0;
  int left_on_line_ = 0;
};

// Every `size`-subset of events from `first` on, in lexicographic order, times `prefix`.
template <class Writer>
void WriteProducts(const std::vector<double>& p, std::size_t first, int size, double prefix,
                   Writer& writer) {
  for (std::size_t k = first; k + static_cast<std::size_t>(size) <= p.size(); ++k) {
    if (size == 1) {
      writer.Number(prefix * p[k]);
    } else {
      WriteProducts(p, k + 1, size - 1, prefix * p[k], writer);
    }
  }
}

template <class Writer>
std::int64_t WriteIntersections(std::int32_t n, std::int32_t m, double low, double high,
                                std::uint64_t seed, Writer& writer) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> probability(low, high);
  std::vector<double> p(static_cast<std::size_t>(n));
  for (double& x : p) {
    x = probability(generator);
  }
  for (int order = 1; order <= m && order <= n; ++order) {
    WriteProducts(p, 0, order, 1.0, writer);
  }
  return writer.count();
}

}  // namespace

std::int64_t WriteProbabilityText(std::int32_t n, std::int32_t m, std::uint64_t seed,
                                  std::ostream& out) {
  RandomDigitsWriter writer(out, seed);
  return WriteIntersections(n, m, 0.05, 0.5, seed, writer);
}

std::int64_t WriteMixedFormatText(std::int32_t n, std::int32_t m, double low, double high,
                                  std::uint64_t seed, std::ostream& out) {
  MixedFormatWriter writer(out, seed);
  return WriteIntersections(n, m, low, high, seed, writer);
}

}  // namespace unionbound::bench
