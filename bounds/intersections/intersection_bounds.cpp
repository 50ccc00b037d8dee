#include "bounds/intersections/intersection_bounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "bounds/atoms/given_subsets.h"
#include "bounds/common/clock.h"
#include "bounds/common/pair_terms.h"
#include "bounds/intersections/event_sums_program.h"
#include "bounds/program/ranged_moment_program.h"
#include "moments/binomial.h"
#include "moments/file_subsets.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

const Rational& TripleValue(std::int32_t n, const std::vector<Rational>& values, EventList triple) {
  std::sort(triple.begin(), triple.end());
  return values[static_cast<std::size_t>(PlaceInFile(n, triple))];
}

// The pairs' nearest doubles, by event: near[a][b] for a != b.
std::vector<std::vector<double>> PairDoubles(std::int32_t n, const std::vector<Rational>& values) {
  const auto events = static_cast<std::size_t>(n);
  std::vector<std::vector<double>> near(events, std::vector<double>(events, 0.0));
  std::size_t place = events;
  for (std::size_t a = 0; a < events; ++a) {
    for (std::size_t b = a + 1; b < events; ++b, ++place) {
      near[a][b] = values[place].get_d();
      near[b][a] = near[a][b];
    }
  }
  return near;
}

Rational SumOfSingles(std::int32_t n, const std::vector<Rational>& values) {
  Rational sum;
  for (std::int32_t i = 0; i < n; ++i) {
    sum += values[static_cast<std::size_t>(i)];
  }
  return sum;
}

void Add(IntersectionBounds& bounds, const char* method, Side side, Rational value,
         bool sharp = false) {
  bounds.methods.push_back({method, side, std::move(value), sharp});
}

// The first best of each side: the largest lower bound, the smallest upper bound.
void ChooseBest(IntersectionBounds& bounds) {
  bool lower_seen = false;
  bool upper_seen = false;
  for (std::size_t k = 0; k < bounds.methods.size(); ++k) {
    const MethodBound& method = bounds.methods[k];
    if (method.side == Side::kLower) {
      if (!lower_seen || method.value > bounds.methods[bounds.lower].value) {
        bounds.lower = k;
      }
      lower_seen = true;
    } else {
      if (!upper_seen || method.value < bounds.methods[bounds.upper].value) {
        bounds.upper = k;
      }
      upper_seen = true;
    }
  }
}

}  // namespace

Rational LargestEvent(std::int32_t n, const std::vector<Rational>& values) {
  Rational largest;
  for (std::int32_t i = 0; i < n; ++i) {
    largest = std::max(largest, values[static_cast<std::size_t>(i)]);
  }
  return largest;
}

Rational DeCaenLowerExact(const std::vector<Rational>& singles,
                          const std::vector<Rational>& pair_sums) {
  Rational sum;
  for (std::size_t i = 0; i < singles.size(); ++i) {
    if (singles[i] > 0) {
      sum += DeCaenTerm(singles[i], Rational(singles[i] + pair_sums[i]));
    }
  }
  return sum;
}

Rational KuaiAlajajiTakaharaLowerExact(const std::vector<Rational>& singles,
                                       const std::vector<Rational>& pair_sums) {
  Rational sum;
  for (std::size_t i = 0; i < singles.size(); ++i) {
    if (singles[i] > 0) {
      sum += KuaiAlajajiTakaharaTerm(singles[i], Rational(singles[i] + pair_sums[i]));
    }
  }
  return sum;
}

Rational HunterWorsleyUpperExact(std::int32_t n, const std::vector<Rational>& values) {
  Rational bound = SumOfSingles(n, values);
  MaximumSpanningTree<Rational>(
      n,
      [&](std::int64_t u, std::int64_t v) -> const Rational& {
        return PairInFile(n, values, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v));
      },
      [&](std::int64_t, std::int64_t, const Rational& w) { bound -= w; });
  return bound;
}

Rational HypertreeUpper(std::int32_t n, const std::vector<Rational>& values) {
  Rational bound = SumOfSingles(n, values);
  if (n < 2) {
    return bound;
  }
  const std::vector<std::vector<double>> near = PairDoubles(n, values);
  const auto events = static_cast<std::size_t>(n);
  std::size_t first = 0;
  std::size_t second = 1;
  for (std::size_t a = 0; a < events; ++a) {
    for (std::size_t b = a + 1; b < events; ++b) {
      if (near[a][b] > near[first][second]) {
        first = a;
        second = b;
      }
    }
  }
  const auto n32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  bound -= PairInFile(n, values, n32(first), n32(second));
  auto triple = [&](std::size_t v, std::size_t a, std::size_t b) {
    return TripleValue(n, values, {n32(v), n32(a), n32(b)}).get_d();
  };
  std::vector<bool> in_tree(events, false);
  in_tree[first] = in_tree[second] = true;
  // For each event outside, the edge of the tree it would gain most by joining.
  struct Join {
    double gain;
    std::size_t a;
    std::size_t b;
  };
  std::vector<Join> best(events);
  auto consider = [&](std::size_t v, std::size_t a, std::size_t b, bool first_edge) {
    const double gain = near[v][a] + near[v][b] - triple(v, a, b);
    if (first_edge || gain > best[v].gain) {
      best[v] = {gain, a, b};
    }
  };
  for (std::size_t v = 0; v < events; ++v) {
    if (!in_tree[v]) {
      consider(v, first, second, true);
    }
  }
  for (std::size_t added = 2; added < events; ++added) {
    std::size_t next = events;
    for (std::size_t v = 0; v < events; ++v) {
      if (!in_tree[v] && (next == events || best[v].gain > best[next].gain)) {
        next = v;
      }
    }
    const Join join = best[next];
    in_tree[next] = true;
    bound -= PairInFile(n, values, n32(next), n32(join.a));
    bound -= PairInFile(n, values, n32(next), n32(join.b));
    bound += TripleValue(n, values, {n32(next), n32(join.a), n32(join.b)});
    for (std::size_t v = 0; v < events; ++v) {
      if (!in_tree[v]) {
        consider(v, next, join.a, false);
        consider(v, next, join.b, false);
      }
    }
  }
  return bound;
}

std::string RoundedUpTolerance(const Rational& least) {
  // least = t * 10^e with 1 <= t < 10; two digits: ceil(10 t) / 10.
  long exponent = static_cast<long>(std::floor(std::log10(least.get_d())));
  const auto power = [](long e) {
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(e)));
    return e >= 0 ? Rational(ten) : Rational(mpz_class(1), ten);
  };
  // The doubles' logarithm may be one off at a power of ten.
  while (least >= power(exponent + 1)) {
    ++exponent;
  }
  while (least < power(exponent)) {
    --exponent;
  }
  Rational scaled = least / power(exponent - 1);
  scaled.canonicalize();
  mpz_class digits;
  mpz_cdiv_q(digits.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  if (digits == 100) {
    digits = 10;
    ++exponent;
  }
  // Near 1 as a plain decimal (0.084, 13), else with an exponent (1.3e-17).
  std::string text = digits.get_str();
  if (exponent >= 1 && exponent <= 3) {
    return text + std::string(static_cast<std::size_t>(exponent - 1), '0');
  }
  if (text.back() == '0') {
    text.pop_back();
  }
  if (exponent >= -4 && exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + text;
  }
  const std::string mantissa = text.size() == 1 ? text : text.substr(0, 1) + "." + text.substr(1);
  return exponent == 0 ? mantissa : mantissa + "e" + std::to_string(exponent);
}

namespace {

// The atoms of the distribution the paths of Hunter-Worsley's tree carry, where they carry one:
// a start for the program by columns.
std::vector<std::uint64_t> TreeAtoms(const TreeDistribution& tree) {
  std::vector<std::uint64_t> atoms;
  if (tree.found) {
    for (const auto& [events, weight] : tree.atoms) {
      std::uint64_t atom = 0;
      for (const std::int32_t event : events) {
        atom |= std::uint64_t{1} << event;
      }
      atoms.push_back(atom);
    }
  }
  return atoms;
}

// What the program by columns found, as "every atom": each side proved, or bounded by its last
// duals, where found.
void AddColumnBounds(IntersectionBounds& bounds) {
  for (const Side side : {Side::kLower, Side::kUpper}) {
    const ColumnBound& bound = bounds.columns[side];
    if (bound.found) {
      Add(bounds, "every atom", side, bound.value, bound.sharp);
    }
  }
}

// The program over the atoms: its bounds added as "every atom" (true), or why there are none
// (gave_up, or the reason nothing fits).
//
// From 14 events on, the program by columns is tried first: it usually proves both sides in a
// fraction of the time the listed atoms take (n = 16 to 20 on 40 outcomes, exact data, m = 2:
// milliseconds, where the exact pivots over every atom ran past a minute; m = 3: 2 to 3 ms
// against 0.07 to 0.9 s). It has half the time allowed, and at most kMostColumnSeconds, and the
// listed atoms solve what it leaves in the rest. Where they give up, what the columns found (a
// side proved, or the bound of their last duals) is kept for the caller to add.
bool AddAtomBounds(IntersectionBounds& bounds, const Question& question, std::int32_t n,
                   std::int32_t m, const std::vector<Rational>& values,
                   const IntersectionSettings& settings) {
  double time_limit = settings.time_limit;
  const bool upper_known = bounds.tree.found;
  // Every order given fixes the distribution, which the listed atoms solve at once.
  if (settings.tolerance == 0 && m >= 2 && m < n && n >= 14 &&
      ColumnGenerationLimit(n, m, values).empty()) {
    ColumnInterval columns = SolveAtomIntervalByColumns(
        question, n, m, values,
        time_limit > 0 ? std::min(time_limit / 2, kMostColumnSeconds) : kMostColumnSeconds,
        upper_known, TreeAtoms(bounds.tree));
    if (!columns.no_distribution_reason.empty()) {
      bounds.no_distribution_reason = columns.no_distribution_reason;
      return false;
    }
    const bool both = columns.lower.sharp && (columns.upper.sharp || upper_known);
    if (time_limit > 0) {
      // Never 0, which would mean no limit.
      time_limit = std::max(1e-3, time_limit - columns.seconds);
    }
    bounds.columns_solved = true;
    bounds.columns = std::move(columns);
    if (both) {
      AddColumnBounds(bounds);
      return true;
    }
  }
  AtomInterval atoms = SolveAtomInterval(question, n, m, values, AtomMethod::kFloatThenExact,
                                         settings.tolerance, time_limit);
  bounds.gave_up = atoms.gave_up;
  bounds.no_distribution_reason = atoms.no_distribution_reason;
  if (!bounds.gave_up.empty() || !bounds.no_distribution_reason.empty()) {
    return false;
  }
  bounds.atoms_solved = true;
  bounds.columns_solved = false;
  bounds.atoms = std::move(atoms);
  Add(bounds, "every atom", Side::kLower, bounds.atoms.lower.value, true);
  Add(bounds, "every atom", Side::kUpper, bounds.atoms.upper.value, true);
  return true;
}

// Past 20 events, the program over the atoms by columns: its bounds added as "every atom",
// each sharp where proved (true), or the proof that the data fit nothing (false); the lower
// side alone where the upper is known.
bool AddColumnBounds(IntersectionBounds& bounds, const Question& question, std::int32_t n,
                     std::int32_t m, const std::vector<Rational>& values,
                     const IntersectionSettings& settings, bool lower_only) {
  const double seconds = settings.time_limit > 0 ? std::min(settings.time_limit, kMostColumnSeconds)
                                                 : kMostColumnSeconds;
  bounds.columns = SolveAtomIntervalByColumns(question, n, m, values, seconds, lower_only,
                                              TreeAtoms(bounds.tree));
  bounds.columns_solved = true;
  if (!bounds.columns.no_distribution_reason.empty()) {
    bounds.no_distribution_reason = bounds.columns.no_distribution_reason;
    return false;
  }
  AddColumnBounds(bounds);
  return true;
}

// The values of every distribution within `tolerance` of the given ones lie in a box; a method
// whose bound moves one way with each order's values is bounded over the box at one corner. For
// the upper bounds of the union (Hunter-Worsley, the hypertree: S_1 - pairs + triples) that
// corner raises the odd orders and lowers the even ones, for the lower bounds (the largest
// event, de Caen, Kuai-Alajaji-Takahara: rising with P(A_i), falling with its pairs) the other
// way round; each value stays within [0, 1], as every distribution's does.
std::vector<Rational> CornerOfBox(std::int32_t n, std::int32_t m,
                                  const std::vector<Rational>& values, const Rational& tolerance,
                                  Side side) {
  std::vector<Rational> corner = values;
  std::size_t place = 0;
  for (std::int32_t k = 1; k <= std::min(m, n); ++k) {
    const bool raised = (k % 2 == 1) == (side == Side::kUpper);
    for (std::int64_t i = 0; i < BinomialCount(n, k); ++i, ++place) {
      Rational& value = corner[place];
      value = raised ? std::min(Rational(value + tolerance), Rational(1))
                     : std::max(Rational(value - tolerance), Rational(0));
    }
  }
  return corner;
}

// The sums' bounds where each value is known to within a tolerance: each S_k within C(n, k)
// times it, since each of its C(n, k) intersections may be off by that much. Every distribution
// the intersections allow is among those these ranges allow, so the bounds hold; they are not
// proved sharp. False, with the reason, where the ranges fit nothing.
bool AddToleranceSumsBounds(IntersectionBounds& bounds, const Question& question, std::int32_t n,
                            std::int32_t m, const std::vector<Rational>& values,
                            const Rational& tolerance) {
  const std::int32_t order = std::min(m, n);
  SequenceOf<Rational> lower = {Rational(1)};
  SequenceOf<Rational> upper = {Rational(1)};
  std::size_t place = 0;
  for (std::int32_t k = 1; k <= order; ++k) {
    Rational sum = 0;
    for (std::int64_t i = 0; i < BinomialCount(n, k); ++i, ++place) {
      sum += values[place];
    }
    const Rational allowed = Rational(BinomialCount(n, k)) * tolerance;
    lower.push_back(sum - allowed);
    upper.push_back(sum + allowed);
  }
  const RangedMomentResult least =
      SolveRangedMomentProgram(Goal::kMinimum, question, n, lower, upper);
  if (!least.feasible) {
    bounds.no_distribution_reason = "the probabilities given fit no distribution of the " +
                                    std::to_string(n) + " events even when each may be off by " +
                                    ShortestText(tolerance) + ": their sums S_1 .. S_" +
                                    std::to_string(order) + " fit none within C(n, k) times that";
    return false;
  }
  const RangedMomentResult most =
      SolveRangedMomentProgram(Goal::kMaximum, question, n, lower, upper);
  Add(bounds, "sharp from the sums", Side::kLower, least.value);
  Add(bounds, "sharp from the sums", Side::kUpper, most.value);
  return true;
}

// The classical bounds of the union from single intersections, each over every value within the
// tolerance: `low` and `high` are the box's corners (both the values as given, without a
// tolerance) and `event_sums` those of `low`.
void AddClassicalBounds(IntersectionBounds& bounds, std::int32_t n, std::int32_t m,
                        const std::vector<Rational>& low, const std::vector<Rational>& high,
                        const EventSums& event_sums, const Rational& tolerance) {
  const std::int32_t order = std::min(m, n);
  if (order >= 1) {
    Add(bounds, "largest event", Side::kLower, LargestEvent(n, low));
  }
  if (order >= 2) {
    const EventSums& sums = event_sums;
    Add(bounds, "de Caen", Side::kLower, DeCaenLowerExact(sums.singles, sums.pairs));
    Add(bounds, "Kuai-Alajaji-Takahara", Side::kLower,
        KuaiAlajajiTakaharaLowerExact(sums.singles, sums.pairs));
    // Where the tree's paths carry a distribution, it is this bound's own tree, summed already.
    const bool attained = tolerance == 0 && bounds.tree.found;
    Add(bounds, "Hunter-Worsley", Side::kUpper,
        attained ? bounds.tree.value : HunterWorsleyUpperExact(n, high), attained);
  }
  if (order >= 3) {
    Add(bounds, "hypertree", Side::kUpper, HypertreeUpper(n, high));
  }
}

// The last digit's unit of the values as written, at the largest of them: 10^(e + 1 - s), with
// 10^e the largest value's leading digit and s the most significant digits any value has. A
// value that no decimal writes (a fraction such as 1/3) is taken as exact. 0 where every value
// is 0 or a fraction.
Rational LastDigitUnit(const std::vector<Rational>& values) {
  Rational largest = 0;
  std::size_t most_digits = 0;
  for (const Rational& value : values) {
    if (value == 0) {
      continue;
    }
    // value = q / (2^a 5^b) in lowest terms is written with max(a, b) places, as
    // q * 10^max(a, b) / (2^a 5^b), an integer of as many digits as the value has significant.
    mpz_class rest = value.get_den();
    const std::size_t twos =
        mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(2).get_mpz_t());
    const std::size_t fives =
        mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(5).get_mpz_t());
    if (rest != 1) {
      continue;
    }
    mpz_class ten_power;
    mpz_ui_pow_ui(ten_power.get_mpz_t(), 10, std::max(twos, fives));
    const mpz_class digits = abs(value.get_num()) * ten_power / value.get_den();
    most_digits = std::max(most_digits, digits.get_str().size());
    largest = std::max(largest, Rational(abs(value)));
  }
  if (largest == 0) {
    return Rational(0);
  }
  // The largest value's leading digit, 10^e <= largest < 10^(e + 1).
  Rational unit = 1;
  while (unit > largest) {
    unit /= 10;
  }
  while (unit * 10 <= largest) {
    unit *= 10;
  }
  for (std::size_t digit = 1; digit < most_digits; ++digit) {
    unit /= 10;
  }
  return unit;
}

// A least tolerance beyond this many units of the values' last digit is no rounding: the numbers
// are out of order, or in blocks of the wrong length.
constexpr long kMostRoundingUnits = 1000;

// The reason the data fit nothing, with the least tolerance that makes them fit where the
// program over the atoms finds it within a few seconds (and the time allowed): a refusal found
// at once should not wait a minute for its advice, and with three orders or more the slacks'
// exact steps can take that long. The tolerance is offered only where the values' rounding can
// account for it.
void AddSmallestTolerance(IntersectionBounds& bounds, std::int32_t n, std::int32_t m,
                          const std::vector<Rational>& values, double time_limit) {
  if (!AtomToleranceLimit(n, m).empty()) {
    return;
  }
  constexpr double kMostSeconds = 2.0;
  const double seconds = time_limit > 0.0 ? std::min(time_limit, kMostSeconds) : kMostSeconds;
  const Rational least = SmallestTolerance(n, m, values, AtomMethod::kFloatThenExact, seconds);
  if (least <= 0) {
    return;
  }
  const Rational unit = LastDigitUnit(values);
  if (least <= unit * kMostRoundingUnits) {
    bounds.smallest_tolerance = least;
    bounds.no_distribution_reason += "; they fit one when each may be off by " +
                                     ShortestText(least) +
                                     " (the least that does): a tolerance of " +
                                     RoundedUpTolerance(least) + " gives their bounds";
    return;
  }
  bounds.no_distribution_reason +=
      "; they fit one only when each may be off by " + ShortestText(least) +
      ", far more than their last written digit (" + ShortestText(unit) +
      ") explains: more likely the numbers are out of order (each block lists its sets of events "
      "in lexicographic order: " +
      PairOrderText(n) + ") or a block has the wrong length";
}

// The reason for crossed bounds: the lower bound of one method above the upper bound of another
// proves that no distribution has the values (within the tolerance, where one is given).
std::string CrossedReason(const MethodBound& lower, const MethodBound& upper,
                          const Rational& tolerance) {
  return "the lower bound of " + lower.method + ", " + ShortestText(lower.value) +
         ", lies above the upper bound of " + upper.method + ", " + ShortestText(upper.value) +
         (tolerance > 0 ? ", over every value within " + ShortestText(tolerance) + " of those given"
                        : std::string()) +
         ": no distribution has them";
}

// The methods of polynomial time, after the program over the atoms (where it ran): false, with
// the reason, where one of them proves that the data fit nothing.
bool AddPolynomialBounds(IntersectionBounds& bounds, const Question& question, std::int32_t n,
                         std::int32_t m, const std::vector<Rational>& values,
                         const SumsInterval& sums, const Rational& tolerance) {
  const std::int32_t order = std::min(m, n);
  const bool the_union = question.the_union;
  // The box's corners, copied only with a tolerance (a file of every pair of 4472 events holds
  // ten million values), and each event's sums of the lower one, once for the methods that take
  // them.
  std::vector<Rational> low_corner;
  std::vector<Rational> high_corner;
  if (the_union && tolerance > 0) {
    low_corner = CornerOfBox(n, m, values, tolerance, Side::kLower);
    high_corner = CornerOfBox(n, m, values, tolerance, Side::kUpper);
  }
  const std::vector<Rational>& low = tolerance > 0 ? low_corner : values;
  const std::vector<Rational>& high = tolerance > 0 ? high_corner : values;
  EventSums event_sums;
  if (the_union && order >= 2) {
    event_sums = EventSumsOf(n, m, low);
  }
  if (tolerance > 0) {
    bounds.shifted_by_tolerance = true;
    if (!AddToleranceSumsBounds(bounds, question, n, m, values, tolerance)) {
      return false;
    }
  } else {
    if (the_union && order >= 2) {
      EventSumsInterval interval = SolveEventSums(n, event_sums);
      if (!interval.feasible) {
        bounds.no_distribution_reason = std::move(interval.no_distribution_reason);
        return false;
      }
      Add(bounds, "each event's sums", Side::kLower, std::move(interval.lower));
      Add(bounds, "each event's sums", Side::kUpper, std::move(interval.upper));
    }
    if (!sums.found) {
      bounds.no_distribution_reason = sums.no_distribution_reason.empty()
                                          ? "the probabilities given fit no distribution: their "
                                            "sums S_1 .. S_m fit none"
                                          : sums.no_distribution_reason;
      return false;
    }
    Add(bounds, "sharp from the sums", Side::kLower, sums.lower);
    Add(bounds, "sharp from the sums", Side::kUpper, sums.upper);
  }
  if (the_union) {
    AddClassicalBounds(bounds, n, m, low, high, event_sums, tolerance);
  }
  return true;
}

// The interval of the methods' best bounds: sharp on both sides where a bound that some
// distribution attains meets the other side's, refused where the two cross.
bool SettleInterval(IntersectionBounds& bounds, const Rational& tolerance) {
  ChooseBest(bounds);
  MethodBound& lower = bounds.methods[bounds.lower];
  MethodBound& upper = bounds.methods[bounds.upper];
  if (lower.value > upper.value) {
    bounds.no_distribution_reason = CrossedReason(lower, upper, tolerance);
    return false;
  }
  // A bound that some distribution attains, met by the other side's bound, is that side's
  // optimum too.
  if (lower.value == upper.value && (lower.sharp || upper.sharp)) {
    lower.sharp = true;
    upper.sharp = true;
  }
  bounds.feasible = true;
  return true;
}

}  // namespace

IntersectionBounds SolveIntersectionBounds(const Question& question, std::int32_t n, std::int32_t m,
                                           const std::vector<Rational>& values,
                                           const SumsInterval& sums,
                                           const IntersectionSettings& settings) {
  IntersectionBounds bounds;
  const Rational& tolerance = settings.tolerance;
  const std::int32_t order = std::min(m, n);
  if (tolerance == 0) {
    if (std::string reason = FirstLocalInconsistency(n, order, values); !reason.empty()) {
      bounds.no_distribution_reason = std::move(reason);
      AddSmallestTolerance(bounds, n, m, values, settings.time_limit);
      return bounds;
    }
    // Every distribution of the atoms is one of the count with these sums, so the sums' single
    // value is the interval, without a program over the atoms (2^n columns, and for m = n as
    // many rows).
    bounds.decided_by_sums = sums.found && sums.lower == sums.upper;
    // Below 14 events the listed atoms take milliseconds and show their distributions; from
    // there on, and past them, data alike for every set of a size need no program.
    const bool atoms_quick = n < 14 && AtomProgramLimit(n, m).empty();
    bounds.same_for_every_size = !bounds.decided_by_sums && !atoms_quick && sums.found &&
                                 SameForEverySetOfASize(n, order, values);
    if (bounds.decided_by_sums || bounds.same_for_every_size) {
      Add(bounds, "sharp from the sums", Side::kLower, sums.lower, true);
      Add(bounds, "sharp from the sums", Side::kUpper, sums.upper, true);
      ChooseBest(bounds);
      bounds.feasible = true;
      return bounds;
    }
    if (question.the_union && order == 2) {
      bounds.tree = HunterWorsleyAttained(n, values);
    }
  }
  const bool atoms_run =
      tolerance > 0 ? AtomToleranceLimit(n, m).empty() : AtomProgramLimit(n, m).empty();
  if (atoms_run && !AddAtomBounds(bounds, question, n, m, values, settings)) {
    if (bounds.gave_up.empty()) {
      if (tolerance == 0) {
        AddSmallestTolerance(bounds, n, m, values, settings.time_limit);
      }
      return bounds;
    }
    // The time ran out: the interval is the other methods', with what the columns found.
    if (bounds.columns_solved) {
      AddColumnBounds(bounds);
    }
  }
  if (bounds.atoms_solved && tolerance > 0) {
    // The exact interval over the box, which the other methods could only widen.
    SettleInterval(bounds, tolerance);
    return bounds;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!AddPolynomialBounds(bounds, question, n, m, values, sums, tolerance)) {
    return bounds;
  }
  ChooseBest(bounds);
  bounds.seconds = SecondsSince(start);
  // Past 20 events, the program over the atoms by columns, where the other methods leave a gap
  // (their checks come first: their reasons say more); its bounds go first, as the program over
  // every atom does below 20.
  if (tolerance == 0 && !atoms_run && ColumnGenerationLimit(n, m, values).empty() &&
      bounds.methods[bounds.lower].value < bounds.methods[bounds.upper].value) {
    IntersectionBounds columns;
    if (!AddColumnBounds(columns, question, n, m, values, settings, bounds.tree.found)) {
      return columns;
    }
    bounds.columns_solved = true;
    bounds.columns = std::move(columns.columns);
    bounds.methods.insert(bounds.methods.begin(), columns.methods.begin(), columns.methods.end());
  }
  SettleInterval(bounds, tolerance);
  return bounds;
}

}  // namespace unionbound
