// A file cut into parts at drawn byte offsets, each part counted and summed from its first index,
// the parts merged in a drawn order: whenever every part is summed, the merged sums answer as the
// whole read does (the same moments, warnings and refusal), and where a part refuses a word the
// whole read refuses the file too. And the partial sums' JSON: the
// merged sums round-trip, and the input itself read as JSON is refused or round-trips, never
// crashes.
//
// Input: n (1 .. 6), m (1 .. 3), the number of cuts (0 .. 15), two bytes for each cut, one byte
// for the order of merging, then the file's text.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/file_parts.h"
#include "input/moment_data.h"
#include "unionbound/partial_sums.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "file_parts_fuzz: %s\n", what);
    std::abort();
  }
}

// The input read as partial sums' JSON: refused, or written back the same way twice.
void CheckJson(const std::string& text) {
  try {
    const std::string once = unionbound::ToJson(unionbound::PartialSumsFromJson(text));
    Check(unionbound::ToJson(unionbound::PartialSumsFromJson(once)) == once,
          "accepted JSON does not round-trip");
  } catch (const unionbound::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckJson(input);
  if (size < 4) {
    return 0;
  }
  const std::int32_t n = 1 + data[0] % 6;
  const std::int32_t m = 1 + data[1] % 3;
  const std::size_t cuts = data[2] % 16;
  std::size_t at = 3;
  if (size < at + 2 * cuts + 1) {
    return 0;
  }
  std::vector<std::uint16_t> drawn;
  for (std::size_t k = 0; k < cuts; ++k, at += 2) {
    drawn.push_back(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
  }
  const std::uint8_t order = data[at++];
  const std::string text = input.substr(at);

  const std::string path = "/tmp/unionbound-file-parts-fuzz-" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot write the scratch file");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);

  const auto length = static_cast<std::int64_t>(text.size());
  std::vector<std::int64_t> offsets = {0, length};
  for (const std::uint16_t cut : drawn) {
    offsets.push_back(cut % (length + 1));
  }
  std::sort(offsets.begin(), offsets.end());

  std::vector<unionbound::PartSums> parts;
  std::int64_t first = 0;
  bool all_summed = true;
  // Two numbers in one word ("0.5-0.25") are two numbers to the whole read, as to a stream
  // extraction, and one word that is not one number to a part: the only refusal they differ on.
  bool glued_numbers = false;
  for (std::size_t k = 0; k + 1 < offsets.size(); ++k) {
    const unionbound::WordCount count = unionbound::CountWords(path, offsets[k], offsets[k + 1]);
    Check(count.problem.empty(), "the count failed");
    const unionbound::PartResult part =
        unionbound::SumFilePart({path, offsets[k], offsets[k + 1], first, 0}, n, m);
    all_summed = all_summed && part.refusal.empty();
    glued_numbers = glued_numbers || part.refusal.find(
                                         "two numbers without white space between "
                                         "them") != std::string::npos;
    parts.push_back(part.sums);
    first += count.words;
  }
  const unionbound::MomentData whole = unionbound::MomentsOfFile(path, n, m, {});
  std::remove(path.c_str());
  if (!all_summed) {
    // A word the parts cannot take is one the whole read does not read whole either, wherever
    // it stands, the last number asked for included.
    Check(glued_numbers || !whole.refusal.empty(), "a part refuses, the whole read answers");
    return 0;
  }
  // Merged from the end, the start or alternately, as the order byte says.
  unionbound::PartSums merged;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::size_t pick = order % 3 == 0   ? k
                             : order % 3 == 1 ? parts.size() - 1 - k
                                              : (k % 2 == 0 ? k / 2 : parts.size() - 1 - k / 2);
    Check(unionbound::MergeParts(merged, parts[pick]).empty(), "the parts do not merge");
  }
  const unionbound::MomentData from_parts = unionbound::MomentsOfParts(merged);
  Check(from_parts.refusal.empty() == whole.refusal.empty(), "one refuses, the other not");
  if (whole.refusal.empty()) {
    Check(from_parts.S == whole.S, "other moments");
    Check(from_parts.warnings == whole.warnings, "other warnings");
    Check(from_parts.improbable == whole.improbable, "another first improbable number");
    // The same first set refused. The parts keep only the first number outside [0, 1]: where
    // it lies within rounding of [0, 1] and a later one far from it, the whole read alone names
    // the later one.
    const bool later_far_number =
        from_parts.impossible.empty() && whole.impossible.find("lies outside") != std::string::npos;
    Check(from_parts.impossible.empty() == whole.impossible.empty() || later_far_number,
          "the parts and the whole read disagree on whether the data are impossible");
    Check(from_parts.impossible == whole.impossible ||
              whole.impossible.find("lies outside") != std::string::npos,
          "the parts and the whole read name other sets");
  }
  return 0;
}
