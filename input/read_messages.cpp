#include "input/read_messages.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "input/decimal_syntax.h"
#include "input/file_parts.h"
#include "moments/binomial.h"
#include "moments/file_subsets.h"

namespace unionbound {

std::string ReadRefusal(const std::string& path, const std::string& problem, std::int64_t good,
                        std::int64_t needed) {
  if (!problem.empty()) {
    return "cannot read \"" + path + "\": " + problem;
  }
  if (needed > 0 && good == 0) {
    return "\"" + path + "\" starts with no number; " + std::to_string(needed) +
           " intersection probabilities are needed";
  }
  return "";
}

std::string NotReadWholeRefusal(const std::string& path, std::int64_t good, std::int64_t needed) {
  if (good >= needed) {
    return "";
  }
  return "\"" + path + "\" gave " + std::to_string(good) + " of the " + std::to_string(needed) +
         " numbers needed, and no bounds are given from data that were not read whole";
}

std::string ShortReadWarning(const std::string& path, std::int64_t good, std::int64_t needed) {
  if (good >= needed) {
    return "";
  }
  return "warning: \"" + path + "\" gave " + std::to_string(good) + " of the " +
         std::to_string(needed) + " numbers needed; the last number read stands for the other " +
         std::to_string(needed - good);
}

// The word as shown in a message: quoted, bytes that do not print escaped, "..." when cut.
std::string ShownWord(std::string_view word, bool cut) {
  std::string shown = "\"";
  for (const char c : word) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7f) {
      shown += c;
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      shown += {'\\', 'x', kHex[code >> 4], kHex[code & 15]};
    }
  }
  return shown + (cut ? "...\"" : "\"");
}

namespace {

bool StartsWithIgnoringCase(std::string_view word, std::string_view start) {
  return word.size() >= start.size() && std::equal(start.begin(), start.end(), word.begin(),
                                                   [](char a, char b) { return a == (b | 0x20); });
}

// A whole number as written, such as the "0" of the decimal comma "0,5".
bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && IsSign(text.front())) {
    text.remove_prefix(1);
  }
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

}  // namespace

std::string StopCause(const StopPlace& stop) {
  if (stop.overlong) {
    return "a word of more than " + std::to_string(kLongestWord) +
           " bytes without white space; no number is that long";
  }
  const std::string_view word = stop.word;
  const bool glued = !stop.number_before.empty();
  const char first = word.empty() ? ' ' : word.front();
  if (first == ',' && glued && IsWholeNumber(stop.number_before) && word.size() > 1 &&
      IsDigit(word[1])) {
    return "a decimal comma? The decimal mark is a point: 0.5, not 0,5";
  }
  if (first == ',' || first == ';') {
    return std::string("a ") + (first == ',' ? "comma" : "semicolon") +
           " between numbers? Numbers are separated by white space";
  }
  if (first == '/' && glued) {
    return "a fraction? Write each number as a decimal: 0.5, not 1/2";
  }
  if (first == '%' && glued) {
    return "a percentage? Write each probability as a number from 0 to 1: 0.5, not 50%";
  }
  if (word.starts_with("\xef\xbb\xbf")) {
    return "a byte-order mark, which some editors put at the start of a UTF-8 file; save the "
           "file without it (as UTF-8 without BOM, or plain ASCII)";
  }
  if (StartsWithIgnoringCase(word, "nan") || StartsWithIgnoringCase(word, "inf")) {
    return "no probability is infinite or not a number";
  }
  if (IsDigit(first) || IsSign(first) || first == '.') {
    return "a number cut short or beyond the largest double";
  }
  if (stop.starts_line) {
    return "a header or comment line? The file holds numbers and white space only";
  }
  return "the file holds numbers and white space only";
}

namespace {

std::string StopDescription(const std::string& path, const StopPlace& stop) {
  return "reading \"" + path + "\" stopped at line " + std::to_string(stop.line) + ", column " +
         std::to_string(stop.column) + ", at " + ShownWord(stop.word, stop.word_cut) +
         ", which is not a number: " + StopCause(stop);
}

}  // namespace

std::string StopWarning(const std::string& path, const ProbabilityRead& read) {
  if (read.end != ReadEnd::kNotANumber) {
    return "";
  }
  return "warning: " + StopDescription(path, read.stop);
}

std::string NotReadWholeReason(const std::string& path, const ProbabilityRead& read,
                               std::int64_t needed) {
  if (read.end == ReadEnd::kNotANumber) {
    return StopDescription(path, read.stop);
  }
  if (read.end == ReadEnd::kCount || read.good >= needed) {
    return "";
  }
  return "\"" + path + "\" gave " + std::to_string(read.good) + " of the " +
         std::to_string(needed) + " numbers needed";
}

std::string ExcessWarning(const std::string& path, const ProbabilityRead& read, std::int64_t needed,
                          std::int32_t n, std::int32_t m) {
  return read.more_follows ? ExcessWarning(path, needed, n, m) : "";
}

std::string ExcessWarning(const std::string& path, std::int64_t needed, std::int32_t n,
                          std::int32_t m) {
  return "warning: \"" + path + "\" holds more than the " + std::to_string(needed) +
         " numbers that n=" + std::to_string(n) + ", m=" + std::to_string(m) +
         " need; the rest is ignored: check n and m";
}

std::string FirstImprobableNumber(const std::string& path, const ProbabilityRead& read) {
  return FirstImprobableNumber(path, read.improbable);
}

std::string FirstImprobableNumber(const std::string& path, const ImprobableNumbers& found) {
  if (found.count == 0) {
    return "";
  }
  std::ostringstream reason;
  reason.precision(17);
  reason << "number " << found.first + 1 << " of \"" << path << "\", " << found.first_value
         << ", lies outside [0, 1]";
  return reason.str();
}

std::string ImpossibleData(const std::string& path, const ProbabilityRead& read) {
  const ImprobableNumbers& improbable = read.improbable;
  const SetFinding& set = read.sets.refused;
  if (improbable.first_far >= 0 && (set.place < 0 || improbable.first_far < set.place)) {
    ImprobableNumbers far;
    far.count = 1;
    far.first = improbable.first_far;
    far.first_value = improbable.first_far_value;
    return FirstImprobableNumber(path, far);
  }
  return set.place >= 0 ? set.reason : "";
}

std::string RoundedSetsWarning(const SetFindings& sets) {
  if (sets.rounded_count == 0 || sets.refused.place >= 0) {
    return "";
  }
  std::ostringstream warning;
  warning << "warning: " << sets.rounded.reason;
  if (sets.rounded_count > 1) {
    warning << " (and " << sets.rounded_count - 1 << " more set"
            << (sets.rounded_count == 2 ? "" : "s") << " of events short by as little)";
  }
  warning << "; no more than rounding explains (" << kRoundingSlack
          << " at most), so the data are taken as written";
  return warning.str();
}

std::string ImprobableWarning(const std::string& path, const ProbabilityRead& read) {
  return ImprobableWarning(path, read.improbable, read.good);
}

std::string ImprobableWarning(const std::string& path, const ImprobableNumbers& found,
                              std::int64_t read) {
  if (found.count == 0) {
    return "";
  }
  const double value = found.first_value;
  std::ostringstream warning;
  warning.precision(17);
  warning << "warning: " << found.count << " of the " << read << " numbers read from \"" << path
          << "\" " << (found.count == 1 ? "is" : "are")
          << " no probability (outside [0, 1]); the first is number " << found.first + 1 << ", "
          << value;
  if (value > 1.0 && value <= 100.0 && value == std::floor(value)) {
    warning << " (percentages? 50% is written 0.5)";
  }
  return warning.str();
}

std::string WrongLayoutRefusal(const std::string& path, const std::string& layout) {
  return "\"" + path + "\" holds as many numbers as the singles and " + layout;
}

std::string WrongLayout(std::int32_t n, std::int32_t m, std::int64_t total) {
  if (m != 2 || n < 2) {
    return "";
  }
  // A file of more orders than asked is read in part, as it should be.
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int64_t count = ProbabilityCount(n, k);
    if (count == total) {
      return "";
    }
    if (count > total) {
      break;
    }
  }
  const std::int64_t events = n;
  const std::int64_t pairs = BinomialCount(n, 2);
  const std::string asked = " where the " + std::to_string(pairs) + " pairs " + PairOrderText(n) +
                            " are asked, each once";
  if (total == events + pairs + events) {
    return "the pairs written with the diagonal, " + std::to_string(pairs + events) +
           " numbers (each event's own place (i,i) among them)" + asked;
  }
  if (total == events + events * events) {
    return "the whole matrix of the pairs, " + std::to_string(events * events) +
           " numbers (both (i,j) and (j,i), and (i,i))" + asked;
  }
  if (total == events + 3 * pairs || total == 2 * events + 3 * pairs) {
    return "index columns, \"i j p\" for each pair (" + std::to_string(3 * pairs) + " numbers)" +
           asked + ", the probabilities alone";
  }
  return "";
}

ReadMessages ReadWarnings(const std::string& path, const ProbabilityRead& read, std::int32_t n,
                          std::int32_t m) {
  const std::int64_t needed = ProbabilityCount(n, m);
  ReadMessages messages;
  const std::string stop = StopWarning(path, read);
  messages.refusal = ReadRefusal(path, read.problem, read.good, needed);
  if (!messages.refusal.empty()) {
    if (!stop.empty()) {
      messages.warnings.push_back(stop);
    }
    return messages;
  }
  // When no number is needed the file does not matter (the interactive program does not even
  // open it), so what follows in it is no excess.
  std::string excess = needed > 0 ? ExcessWarning(path, read, needed, n, m) : "";
  if (!excess.empty() && m == 2) {
    // The count of a whole regular file tells a known wrong layout of the pairs: one more pass,
    // only where more than the numbers asked for follow.
    const WordCount count = IsRegularFile(path) ? CountWords(path, 0, -1) : WordCount{};
    if (count.problem.empty() && count.words > 0) {
      messages.layout = WrongLayout(n, m, count.words);
    }
    if (!messages.layout.empty()) {
      excess = "warning: \"" + path + "\" holds " + std::to_string(count.words) +
               " numbers, as many as the singles and " + messages.layout + "; only the first " +
               std::to_string(needed) + " are read";
    }
  }
  for (const std::string& warning :
       {stop, ShortReadWarning(path, read.good, needed), excess, ImprobableWarning(path, read),
        RoundedSetsWarning(read.sets)}) {
    if (!warning.empty()) {
      messages.warnings.push_back(warning);
    }
  }
  return messages;
}

}  // namespace unionbound
