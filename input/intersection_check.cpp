#include "input/intersection_check.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "moments/binomial.h"
#include "moments/file_subsets.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

// Four doubles at a time: the fast pass looks at four sets per step and keeps the least atom it
// sees, which alone says whether a set needs a closer look. Compiled twice on x86-64, for AVX2
// and for the baseline, the one the machine runs chosen when the program starts. Its vectors
// never cross a call (a vector passed to a function built for another target changes how it
// is passed), so the loads, minima and the last least are written out where they are used.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::int64_t kLanes = 4;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define UNIONBOUND_FAST_PASS __attribute__((target_clones("avx2", "default")))
#else
#define UNIONBOUND_FAST_PASS
#endif

// The fast pass sums its atoms in another order than the look that names them, so it looks
// closer a little above the noise, lest a rounding apart hide one.
constexpr double kCloserLook = -kCheckNoise / 2;

// The atoms of a pair (a, b) and of a triple (a, b, c), from all of the events occurring down to
// none (bit k of an atom for the k-th event of the set), as the messages name them. The values
// are summed left to right, the same in the fast pass and here.
struct Atom {
  std::uint32_t occur = 0;
  double value = 0.0;
};

// The first atom below the noise in that order; all of the events occurring, with the value
// given, where none is.
Atom FirstPairAtomBelow(double sa, double sb, double t) {
  const double atoms[4] = {1 - sa - sb + t, sa - t, sb - t, t};
  for (std::uint32_t occur = 3;; --occur) {
    if (atoms[occur] < -kCheckNoise) {
      return {occur, atoms[occur]};
    }
    if (occur == 0) {
      return {3, t};
    }
  }
}

struct TripleValues {
  double sa, sb, sc, pab, pac, pbc, t;
};

Atom FirstTripleAtomBelow(const TripleValues& v) {
  const double atoms[8] = {
      1 - v.sa - v.sb - v.sc + v.pab + v.pac + v.pbc - v.t,  // none
      v.sa - v.pab - v.pac + v.t,                            // a only
      v.sb - v.pab - v.pbc + v.t,                            // b only
      v.pab - v.t,                                           // a and b
      v.sc - v.pac - v.pbc + v.t,                            // c only
      v.pac - v.t,                                           // a and c
      v.pbc - v.t,                                           // b and c
      v.t,                                                   // all three
  };
  for (std::uint32_t occur = 7;; --occur) {
    if (atoms[occur] < -kCheckNoise) {
      return {occur, atoms[occur]};
    }
    if (occur == 0) {
      return {7, v.t};
    }
  }
}

// An atom's value as a message shows it: six digits are enough to see how far below 0.
std::string ShownAtom(double x) {
  return SignificantText(x, 6);
}

// A value the check computed (a sum of given ones): fifteen digits, enough to show a shortfall
// that rounding explains and few enough to hide the rounding of the sum itself.
std::string ShownSum(double x) {
  return SignificantText(x, 15);
}

// "0.2, 0.5 and 0.4".
std::string ListOf(std::initializer_list<double> values) {
  std::string list;
  std::size_t k = 0;
  for (const double x : values) {
    list += (k == 0 ? "" : k + 1 == values.size() ? " and " : ", ") + ShortestText(x);
    ++k;
  }
  return list;
}

// The set, the values given for it and its subsets, and the atom they make negative.
std::string AtomReason(const EventList& among, const std::string& given, const Atom& atom) {
  return "the probabilities given for " + NamedEvents(among) + " (" + given +
         ") fit no distribution: the probability that " + AtomWords(among, atom.occur) +
         " would be " + ShownAtom(atom.value);
}

std::string PairGiven(double sa, double sb, double t) {
  return ListOf({sa, sb}) + ", and " + ShortestText(t) + " together";
}

std::string TripleGiven(const TripleValues& v) {
  return ListOf({v.sa, v.sb, v.sc}) + "; " + ListOf({v.pab, v.pac, v.pbc}) + " in pairs; " +
         ShortestText(v.t) + " together";
}

// The least atom of the pairs (a, b + j) of a run, a's probability `sa`, b + j's sb[j], the
// pair's t[j]; summed otherwise than FirstPairAtomBelow, for speed, so a screen only.
UNIONBOUND_FAST_PASS
double LeastPairAtom(double sa, const double* sb, const double* t, std::int64_t length) {
  const double none_first = 1 - sa;
  const Lanes A = {sa, sa, sa, sa};
  const Lanes none_part = {none_first, none_first, none_first, none_first};
  Lanes lowest = {1, 1, 1, 1};
  std::int64_t j = 0;
  for (; j + kLanes <= length; j += kLanes) {
    Lanes T;
    Lanes B;
    std::memcpy(&T, t + j, sizeof T);
    std::memcpy(&B, sb + j, sizeof B);
    const Lanes none = none_part - B + T;
    const Lanes a_only = A - T;
    const Lanes b_only = B - T;
    const Lanes first = none < a_only ? none : a_only;
    const Lanes second = b_only < T ? b_only : T;
    const Lanes both = first < second ? first : second;
    lowest = both < lowest ? both : lowest;
  }
  double least = 1;
  for (std::int64_t k = 0; k < kLanes; ++k) {
    least = lowest[k] < least ? lowest[k] : least;
  }
  for (; j < length; ++j) {
    least = std::min({least, 1 - sa - sb[j] + t[j], sa - t[j], sb[j] - t[j], t[j]});
  }
  return least;
}

// The least atom of the triples (a, b, c + j) of a run, as LeastPairAtom: v holds a's and b's
// values, sc, pac, pbc and t those of c + j.
UNIONBOUND_FAST_PASS
double LeastTripleAtom(const TripleValues& v, const double* sc, const double* pac,
                       const double* pbc, const double* t, std::int64_t length) {
  const double none_first = 1 - v.sa - v.sb + v.pab;
  const double a_first = v.sa - v.pab;
  const double b_first = v.sb - v.pab;
  const Lanes none_part = {none_first, none_first, none_first, none_first};
  const Lanes AB = {v.pab, v.pab, v.pab, v.pab};
  const Lanes A_part = {a_first, a_first, a_first, a_first};
  const Lanes B_part = {b_first, b_first, b_first, b_first};
  Lanes lowest = {1, 1, 1, 1};
  std::int64_t j = 0;
  for (; j + kLanes <= length; j += kLanes) {
    Lanes T;
    Lanes C;
    Lanes AC;
    Lanes BC;
    std::memcpy(&T, t + j, sizeof T);
    std::memcpy(&C, sc + j, sizeof C);
    std::memcpy(&AC, pac + j, sizeof AC);
    std::memcpy(&BC, pbc + j, sizeof BC);
    // What c adds beyond a and b: T - AC - BC, which "none" takes away and "c only" adds.
    const Lanes U = T - (AC + BC);
    const Lanes none = none_part - C - U;
    const Lanes c_only = C + U;
    const Lanes a_only = A_part - AC + T;
    const Lanes b_only = B_part - BC + T;
    const Lanes ab = AB - T;
    const Lanes ac = AC - T;
    const Lanes bc = BC - T;
    const Lanes m1 = none < c_only ? none : c_only;
    const Lanes m2 = a_only < b_only ? a_only : b_only;
    const Lanes m3 = ab < ac ? ab : ac;
    const Lanes m4 = bc < T ? bc : T;
    const Lanes m12 = m1 < m2 ? m1 : m2;
    const Lanes m34 = m3 < m4 ? m3 : m4;
    const Lanes all = m12 < m34 ? m12 : m34;
    lowest = all < lowest ? all : lowest;
  }
  double least = 1;
  for (std::int64_t k = 0; k < kLanes; ++k) {
    least = lowest[k] < least ? lowest[k] : least;
  }
  for (; j < length; ++j) {
    const double u = t[j] - (pac[j] + pbc[j]);
    least = std::min({least, none_first - sc[j] - u, sc[j] + u, a_first - pac[j] + t[j],
                      b_first - pbc[j] + t[j], v.pab - t[j], pac[j] - t[j], pbc[j] - t[j], t[j]});
  }
  return least;
}

// Takes one set found below the noise: a refusal beyond the rounding slack, else a set that
// rounding explains. False once a refusal is held.
bool Take(SetFindings& found, std::int64_t place, double value, const std::string& reason) {
  SetFinding finding{place, -value, reason};
  if (-value > kRoundingSlack) {
    found.refused = std::move(finding);
    return false;
  }
  if (found.rounded_count++ == 0) {
    found.rounded = std::move(finding);
  }
  return true;
}

// Calls `run(events, first, length)` for the runs of consecutive combinations of `order` events
// from rank `rank` on, `count` in all: within a run the first order - 1 events stay and the last
// one counts up from events.back(); `first` is the run's first number among the `count`.
template <class Run>
void ForEachRun(std::int32_t n, std::int32_t order, std::int64_t rank, std::int64_t count,
                Run run) {
  EventList events = CombinationAt(n, order, rank);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t length = std::min<std::int64_t>(count - done, n - events.back());
    if (!run(events, done, length)) {
      return;
    }
    done += length;
    if (done < count) {
      events.back() = n - 1;
      NextCombination(events, n);
    }
  }
}

// The place among the pairs of n events of the pair (a, a + 1); the pair (a, b) is b - a - 1
// further.
std::int64_t FirstPairOf(std::int32_t n, std::int32_t a) {
  const std::int64_t N = n;
  return a * (2 * N - a - 1) / 2;
}

// A run of sets: the first order - 1 events stay, the last counts up from events.back().
struct Run {
  const EventList& events;
  const double* values;  // one per set
  std::int64_t length;
  std::int64_t place;  // of the first set's number in the file
};

// Each pair (a, b) of the run: every atom, two pairs at a time, and one by one only where some
// atom lies below the noise. False once a refusal is found.
bool CheckPairRun(const Run& run, const double* singles, SetFindings& found) {
  const std::int32_t a = run.events[0];
  const std::int32_t b = run.events[1];
  const double sa = singles[a];
  const double* t = run.values;
  const double* sb = singles + b;
  const bool any = LeastPairAtom(sa, sb, t, run.length) < kCloserLook;
  for (std::int64_t j = 0; any && j < run.length; ++j) {
    const Atom atom = FirstPairAtomBelow(sa, sb[j], t[j]);
    if (atom.value < -kCheckNoise && !Take(found, run.place + j, atom.value,
                                           AtomReason({a, static_cast<std::int32_t>(b + j)},
                                                      PairGiven(sa, sb[j], t[j]), atom))) {
      return false;
    }
  }
  return true;
}

// Each triple (a, b, c) of the run, with the pairs kept: every atom, as for the pairs.
bool CheckTripleRun(const Run& run, std::int32_t n, const double* singles, const double* pairs,
                    SetFindings& found) {
  const std::int32_t a = run.events[0];
  const std::int32_t b = run.events[1];
  const std::int32_t c = run.events[2];
  TripleValues v{};
  v.sa = singles[a];
  v.sb = singles[b];
  v.pab = pairs[FirstPairOf(n, a) + (b - a - 1)];
  const double* t = run.values;
  const double* sc = singles + c;
  const double* pac = pairs + FirstPairOf(n, a) + (c - a - 1);
  const double* pbc = pairs + FirstPairOf(n, b) + (c - b - 1);
  const auto values_at = [&](std::int64_t k) {
    TripleValues at = v;
    at.sc = sc[k];
    at.pac = pac[k];
    at.pbc = pbc[k];
    at.t = t[k];
    return at;
  };
  const bool any = LeastTripleAtom(v, sc, pac, pbc, t, run.length) < kCloserLook;
  for (std::int64_t j = 0; any && j < run.length; ++j) {
    const Atom atom = FirstTripleAtomBelow(values_at(j));
    if (atom.value < -kCheckNoise && !Take(found, run.place + j, atom.value,
                                           AtomReason({a, b, static_cast<std::int32_t>(c + j)},
                                                      TripleGiven(values_at(j)), atom))) {
      return false;
    }
  }
  return true;
}

// Each set of the run against its events alone: at most the least of their probabilities, at
// least their sum less k - 1 (all but k - 1 of them must occur together at least that often).
bool CheckRunAgainstEvents(const Run& run, const double* singles, SetFindings& found) {
  const auto order = static_cast<std::int32_t>(run.events.size());
  double least_before = std::numeric_limits<double>::infinity();
  std::int32_t least_event = -1;
  double sum_before = 0.0;
  for (std::size_t k = 0; k + 1 < run.events.size(); ++k) {
    const double s = singles[run.events[k]];
    if (s < least_before) {
      least_before = s;
      least_event = run.events[k];
    }
    sum_before += s;
  }
  const std::int32_t last = run.events.back();
  for (std::int64_t j = 0; j < run.length; ++j) {
    const double t = run.values[j];
    const double s = singles[last + j];
    const bool last_least = s < least_before;
    const double least = last_least ? s : least_before;
    const double floor = sum_before + s - (order - 1);
    const double above = least - t;
    const double below = t - floor;
    if (above >= -kCheckNoise && below >= -kCheckNoise) {
      continue;
    }
    EventList set = run.events;
    set.back() = static_cast<std::int32_t>(last + j);
    const std::string given =
        "the probability given for " + NamedEvents(set) + " together, " + ShortestText(t) + ", ";
    const bool is_above = above < -kCheckNoise;
    const std::string reason = is_above ? given + "is above that of " +
                                              NamedEvents({last_least ? set.back() : least_event}) +
                                              ", " + ShortestText(least)
                                        : given + "is below the sum of theirs less " +
                                              std::to_string(order - 1) + ", " + ShownSum(floor);
    if (!Take(found, run.place + j, is_above ? above : below, reason)) {
      return false;
    }
  }
  return true;
}

}  // namespace

SetFindings CheckGivenIntersections(std::int32_t n, std::int32_t m,
                                    const std::vector<double>& values) {
  SetFindings found;
  IntersectionCheck check(n, m);
  std::int64_t place = 0;
  for (std::int32_t order = 1; order <= std::min(n, m); ++order) {
    const auto block = static_cast<std::size_t>(order - 1);
    const std::int64_t size = std::min<std::int64_t>(
        BinomialCount(n, order), static_cast<std::int64_t>(values.size()) - place);
    if (size <= 0) {
      break;
    }
    const double* first = values.data() + place;
    if (check.Keeps(block)) {
      check.Keep(block, first, size);
    }
    check.Check(block, place, first, size, found);
    place += size;
  }
  return found;
}

void MergeFindings(SetFindings& into, const SetFindings& other) {
  const auto earlier = [](const SetFinding& x, const SetFinding& y) {
    return x.place >= 0 && (y.place < 0 || x.place < y.place);
  };
  if (earlier(other.refused, into.refused)) {
    into.refused = other.refused;
  }
  if (earlier(other.rounded, into.rounded)) {
    into.rounded = other.rounded;
  }
  into.rounded_count += other.rounded_count;
}

IntersectionCheck::IntersectionCheck(std::int32_t n, std::int32_t m, std::size_t kept_bytes)
    : n_(n), m_(m) {
  if (!active()) {
    return;
  }
  const std::int32_t orders = std::min(n, m);
  kept_.resize(static_cast<std::size_t>(orders));
  for (std::int32_t order = 1; order <= orders; ++order) {
    block_start_.push_back(ProbabilityCount(n, order - 1));
  }
  // The singles always; the pairs where the triples are given and the pairs fit.
  kept_[0].keep = true;
  const std::int64_t pairs = BinomialCount(n, 2);
  if (orders >= 3 && pairs <= static_cast<std::int64_t>(kept_bytes / sizeof(double))) {
    kept_[1].keep = true;
    kept_[1].values.reserve(static_cast<std::size_t>(pairs));
  }
}

void IntersectionCheck::Keep(std::size_t block, const double* values, std::int64_t count) {
  std::vector<double>& kept = kept_[block].values;
  kept.insert(kept.end(), values, values + count);
}

void IntersectionCheck::Check(std::size_t block, std::int64_t place, const double* values,
                              std::int64_t count, SetFindings& found) const {
  const auto order = static_cast<std::int32_t>(block) + 1;
  if (!active() || block == 0 || block >= kept_.size() || count <= 0 || found.refused.place >= 0 ||
      kept_[0].values.size() != static_cast<std::size_t>(n_)) {
    return;
  }
  const std::int64_t rank = place - block_start_[block];
  const double* singles = kept_[0].values.data();
  const bool pairs_kept =
      Keeps(1) && kept_[1].values.size() == static_cast<std::size_t>(BinomialCount(n_, 2));
  ForEachRun(n_, order, rank, count,
             [&](const EventList& events, std::int64_t first, std::int64_t length) {
               const Run run{events, values + first, length, place + first};
               if (order == 2) {
                 return CheckPairRun(run, singles, found);
               }
               if (order == 3 && pairs_kept) {
                 return CheckTripleRun(run, n_, singles, kept_[1].values.data(), found);
               }
               return CheckRunAgainstEvents(run, singles, found);
             });
}

}  // namespace unionbound
