#include "unionbound/partial_sums.h"

#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "api/bounds_of_data.h"
#include "api/json_text.h"
#include "input/file_parts.h"
#include "numeric/exact_number.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

// The format's name and version, the first member of every object, so that a file of
// something else is told apart at once.
constexpr const char* kFormat = "unionbound partial sums";
constexpr int kFormatVersion = 1;

std::string HexDigest(std::uint64_t digest) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int k = 15; k >= 0; --k, digest >>= 4) {
    hex[static_cast<std::size_t>(k)] = kHex[digest & 15];
  }
  return hex;
}

std::optional<std::uint64_t> DigestOfHex(const std::string& hex) {
  std::uint64_t digest = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), digest, 16);
  if (hex.size() != 16 || error != std::errc() || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return digest;
}

// The fields the public and the internal sums share by name.
template <class From, class To>
void CopyCountsAndImprobable(const From& from, To& to) {
  to.counts = from.counts;
  to.improbable = from.improbable;
  to.improbable_order = from.improbable_order;
  to.improbable_path = from.improbable_path;
  to.improbable_index = from.improbable_index;
  to.improbable_value = from.improbable_value;
}

PartialSums Public(const PartSums& sums) {
  PartialSums out;
  out.n = sums.n;
  out.m = sums.m;
  for (const PartFilePieces& file : sums.files) {
    PartialSums::File shown{
        file.file.path, file.file.size, HexDigest(file.file.head), file.file.order, {}};
    for (const PartPiece& piece : file.pieces) {
      shown.pieces.push_back({piece.byte_from, piece.byte_to, piece.index_from, piece.index_to});
    }
    out.files.push_back(std::move(shown));
  }
  for (const Rational& sum : sums.sums) {
    out.sums.push_back(sum.get_str());
  }
  CopyCountsAndImprobable(sums, out);
  out.impossible_index = sums.sets.refused.place;
  out.impossible_reason = sums.sets.refused.reason;
  out.rounded_sets = sums.sets.rounded_count;
  out.rounded_index = sums.sets.rounded.place;
  out.rounded_reason = sums.sets.rounded.reason;
  return out;
}

[[noreturn]] void Unusable(const std::string& what) {
  throw Error("partial sums: " + what, Error::Cause::kInput);
}

// The internal sums of the public ones, each field checked: a value that did not come from
// SumPart or MergeSums (a JSON file edited by hand, say) is refused rather than trusted.
PartSums Internal(const PartialSums& sums) {
  if (sums.n < 0 || sums.m < 0 || sums.sums.size() != static_cast<std::size_t>(sums.m) ||
      sums.counts.size() != static_cast<std::size_t>(sums.m)) {
    Unusable("n and m must be from 0 on, with one sum and one count for each order 1 .. m");
  }
  PartSums out;
  out.n = sums.n;
  out.m = sums.m;
  for (const PartialSums::File& file : sums.files) {
    const std::optional<std::uint64_t> head = DigestOfHex(file.head);
    if (!head || file.size < 0 || file.order < 0 || file.order > sums.m) {
      Unusable("the file \"" + file.path + "\" has no valid size, digest or order");
    }
    PartFilePieces pieces{{file.path, file.size, *head, file.order}, {}};
    for (const PartialSums::Piece& piece : file.pieces) {
      if (piece.byte_from < 0 || piece.byte_from > piece.byte_to || piece.byte_to > file.size ||
          piece.index_from < 0 || piece.index_from > piece.index_to) {
        Unusable("a piece of \"" + file.path + "\" is no range of its bytes and indices");
      }
      pieces.pieces.push_back({piece.byte_from, piece.byte_to, piece.index_from, piece.index_to});
    }
    out.files.push_back(std::move(pieces));
  }
  for (const std::string& text : sums.sums) {
    Rational sum;
    if (sum.set_str(text, 10) != 0 || text.find_first_of(" \t\n+") != std::string::npos ||
        sum.get_den() == 0) {
      // Built in steps: g++ 12 takes the one-line concatenation for an overlapping copy
      // (-Wrestrict).
      std::string message = "\"";
      message += text.substr(0, 40);
      message += "\" is not a fraction";
      Unusable(message);
    }
    sum.canonicalize();
    out.sums.push_back(std::move(sum));
  }
  CopyCountsAndImprobable(sums, out);
  const auto finding = [](std::int64_t index, const std::string& reason) {
    if (index < -1 || (index >= 0) == reason.empty()) {
      Unusable("a set's index and reason go together, the index from 0 on");
    }
    return SetFinding{index, 0.0, reason};
  };
  out.sets.refused = finding(sums.impossible_index, sums.impossible_reason);
  out.sets.rounded = finding(sums.rounded_index, sums.rounded_reason);
  if (sums.rounded_sets < 0 || (sums.rounded_sets > 0) != (sums.rounded_index >= 0)) {
    Unusable("the count of sets short by rounding goes with the first of them");
  }
  out.sets.rounded_count = sums.rounded_sets;
  return out;
}

std::string Number(std::int64_t x) {
  return std::to_string(x);
}

template <class Integer>
Integer IntegerOf(const JsonValue* value, const char* name) {
  Integer x = 0;
  if (value == nullptr || value->kind != JsonValue::Kind::kNumber) {
    Unusable(std::string("\"") + name + "\" is missing or not a number");
  }
  const std::string& text = value->text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  if (error != std::errc() || end != text.data() + text.size()) {
    Unusable(std::string("\"") + name + "\" is not a whole number within range: " + text);
  }
  return x;
}

const std::string& StringOf(const JsonValue* value, const char* name) {
  if (value == nullptr || value->kind != JsonValue::Kind::kString) {
    Unusable(std::string("\"") + name + "\" is missing or not a string");
  }
  return value->text;
}

const std::vector<JsonValue>& ArrayOf(const JsonValue* value, const char* name) {
  if (value == nullptr || value->kind != JsonValue::Kind::kArray) {
    Unusable(std::string("\"") + name + "\" is missing or not an array");
  }
  return value->items;
}

}  // namespace

std::int64_t CountNumbers(const std::string& path, std::int64_t from, std::int64_t to) {
  const WordCount count = CountWords(path, from, to);
  if (!count.problem.empty()) {
    throw Error(count.problem, Error::Cause::kInput);
  }
  return count.words;
}

PartialSums SumPart(const FilePart& part, std::int32_t n, std::int32_t m) {
  if (n < 0 || m < 0) {
    throw Error("n and m must be whole numbers from 0 to 2147483647");
  }
  if (part.order < 0 || part.order > m) {
    throw Error("the order of a file's numbers is from 1 to m=" + std::to_string(m) + ", not " +
                std::to_string(part.order));
  }
  const PartResult result =
      SumFilePart({part.path, part.from, part.to, part.first_index, part.order}, n, m);
  if (!result.refusal.empty()) {
    throw Error(result.refusal,
                result.not_read_whole ? Error::Cause::kNotReadWhole : Error::Cause::kInput);
  }
  return Public(result.sums);
}

PartialSums MergeSums(const PartialSums& a, const PartialSums& b) {
  PartSums merged = Internal(a);
  if (const std::string refusal = MergeParts(merged, Internal(b)); !refusal.empty()) {
    throw Error(refusal, Error::Cause::kInput);
  }
  return Public(merged);
}

std::string ToJson(const PartialSums& sums) {
  std::string json = "{\"format\": " + JsonString(kFormat) +
                     ", \"version\": " + std::to_string(kFormatVersion) +
                     ", \"n\": " + Number(std::int64_t{sums.n}) +
                     ", \"m\": " + Number(std::int64_t{sums.m}) + ", \"sums\": [";
  for (std::size_t k = 0; k < sums.sums.size(); ++k) {
    json += (k > 0 ? ", " : "") + JsonString(sums.sums[k]);
  }
  json += "], \"counts\": [";
  for (std::size_t k = 0; k < sums.counts.size(); ++k) {
    json += (k > 0 ? ", " : "") + Number(sums.counts[k]);
  }
  json += "], \"files\": [";
  for (std::size_t f = 0; f < sums.files.size(); ++f) {
    const PartialSums::File& file = sums.files[f];
    json += std::string(f > 0 ? ", " : "") + "{\"path\": " + JsonString(file.path) +
            ", \"size\": " + Number(file.size) + ", \"head\": " + JsonString(file.head) +
            ", \"order\": " + Number(std::int64_t{file.order}) + ", \"pieces\": [";
    for (std::size_t k = 0; k < file.pieces.size(); ++k) {
      const PartialSums::Piece& piece = file.pieces[k];
      json += std::string(k > 0 ? ", " : "") + "{\"bytes\": [" + Number(piece.byte_from) + ", " +
              Number(piece.byte_to) + "], \"indices\": [" + Number(piece.index_from) + ", " +
              Number(piece.index_to) + "]}";
    }
    json += "]}";
  }
  json += "], \"improbable\": {\"count\": " + Number(sums.improbable);
  if (sums.improbable > 0) {
    json += ", \"order\": " + Number(std::int64_t{sums.improbable_order}) +
            ", \"path\": " + JsonString(sums.improbable_path) +
            ", \"index\": " + Number(sums.improbable_index) +
            ", \"value\": " + ShortestText(sums.improbable_value);
  }
  json += "}, \"sets\": {\"rounded\": " + Number(sums.rounded_sets);
  if (sums.rounded_sets > 0) {
    json += ", \"rounded_index\": " + Number(sums.rounded_index) +
            ", \"rounded_reason\": " + JsonString(sums.rounded_reason);
  }
  if (sums.impossible_index >= 0) {
    json += ", \"impossible_index\": " + Number(sums.impossible_index) +
            ", \"impossible_reason\": " + JsonString(sums.impossible_reason);
  }
  return json + "}}";
}

PartialSums PartialSumsFromJson(const std::string& json) {
  std::string problem;
  const std::optional<JsonValue> parsed = ParseJson(json, problem);
  if (!parsed) {
    Unusable("not JSON: " + problem);
  }
  const JsonValue& root = *parsed;
  if (root.kind != JsonValue::Kind::kObject || root.Find("format") == nullptr ||
      root.Find("format")->text != kFormat) {
    Unusable(std::string("not an object with \"format\": \"") + kFormat + "\"");
  }
  if (IntegerOf<int>(root.Find("version"), "version") != kFormatVersion) {
    Unusable("version " + root.Find("version")->text + ", where this program reads version " +
             std::to_string(kFormatVersion));
  }
  PartialSums sums;
  sums.n = IntegerOf<std::int32_t>(root.Find("n"), "n");
  sums.m = IntegerOf<std::int32_t>(root.Find("m"), "m");
  for (const JsonValue& sum : ArrayOf(root.Find("sums"), "sums")) {
    sums.sums.push_back(StringOf(&sum, "sums"));
  }
  for (const JsonValue& count : ArrayOf(root.Find("counts"), "counts")) {
    sums.counts.push_back(IntegerOf<std::int64_t>(&count, "counts"));
  }
  for (const JsonValue& file : ArrayOf(root.Find("files"), "files")) {
    PartialSums::File read;
    read.path = StringOf(file.Find("path"), "path");
    read.size = IntegerOf<std::int64_t>(file.Find("size"), "size");
    read.head = StringOf(file.Find("head"), "head");
    read.order = IntegerOf<std::int32_t>(file.Find("order"), "order");
    for (const JsonValue& piece : ArrayOf(file.Find("pieces"), "pieces")) {
      const std::vector<JsonValue>& bytes = ArrayOf(piece.Find("bytes"), "bytes");
      const std::vector<JsonValue>& indices = ArrayOf(piece.Find("indices"), "indices");
      if (bytes.size() != 2 || indices.size() != 2) {
        Unusable("\"bytes\" and \"indices\" are each a pair [from, to]");
      }
      read.pieces.push_back({IntegerOf<std::int64_t>(&bytes[0], "bytes"),
                             IntegerOf<std::int64_t>(&bytes[1], "bytes"),
                             IntegerOf<std::int64_t>(&indices[0], "indices"),
                             IntegerOf<std::int64_t>(&indices[1], "indices")});
    }
    sums.files.push_back(std::move(read));
  }
  const JsonValue* improbable = root.Find("improbable");
  if (improbable == nullptr || improbable->kind != JsonValue::Kind::kObject) {
    Unusable("\"improbable\" is missing or not an object");
  }
  sums.improbable = IntegerOf<std::int64_t>(improbable->Find("count"), "count");
  if (sums.improbable > 0) {
    sums.improbable_order = IntegerOf<std::int32_t>(improbable->Find("order"), "order");
    sums.improbable_path = StringOf(improbable->Find("path"), "path");
    sums.improbable_index = IntegerOf<std::int64_t>(improbable->Find("index"), "index");
    const JsonValue* value = improbable->Find("value");
    if (value == nullptr || value->kind != JsonValue::Kind::kNumber) {
      Unusable("\"value\" is missing or not a number");
    }
    std::from_chars(value->text.data(), value->text.data() + value->text.size(),
                    sums.improbable_value);
  }
  // The sets' findings; lines written before parts checked them have none.
  if (const JsonValue* sets = root.Find("sets"); sets != nullptr) {
    if (sets->kind != JsonValue::Kind::kObject) {
      Unusable("\"sets\" is not an object");
    }
    sums.rounded_sets = IntegerOf<std::int64_t>(sets->Find("rounded"), "rounded");
    if (sums.rounded_sets > 0) {
      sums.rounded_index = IntegerOf<std::int64_t>(sets->Find("rounded_index"), "rounded_index");
      sums.rounded_reason = StringOf(sets->Find("rounded_reason"), "rounded_reason");
    }
    if (sets->Find("impossible_index") != nullptr) {
      sums.impossible_index =
          IntegerOf<std::int64_t>(sets->Find("impossible_index"), "impossible_index");
      sums.impossible_reason = StringOf(sets->Find("impossible_reason"), "impossible_reason");
    }
  }
  Internal(sums);  // every field checked
  return sums;
}

Bounds SharpBoundsFromSums(const PartialSums& sums, const Options& options) {
  MomentData data = MomentsOfParts(Internal(sums));
  if (options.classical && data.refusal.empty()) {
    data.warnings.push_back(
        "note: the bounds that use each pair (de Caen, Kuai-Alajaji-Takahara, Hunter-Worsley) "
        "need the pairwise probabilities themselves, which sums do not keep; they are not shown");
  }
  return BoundsOfData(sums.n, std::move(data), options);
}

std::vector<std::string> MomentsFromSums(const PartialSums& sums) {
  const MomentData data = UsableData(MomentsOfParts(Internal(sums)));
  std::vector<std::string> moments;
  for (std::size_t k = 1; k < data.S.size(); ++k) {
    moments.push_back(data.S[k].get_str());
  }
  return moments;
}

}  // namespace unionbound
