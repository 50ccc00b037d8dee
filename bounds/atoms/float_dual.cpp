#include "bounds/atoms/float_dual.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bounds/atoms/atom_parts.h"

namespace unionbound::atoms {
namespace {

constexpr std::size_t kMostCandidates = 4096;
constexpr double kPivotTolerance = 1e-7;
constexpr std::int64_t kLeastRefresh = 16;

// What the first pass of a dual step over the atoms reads: the leaving row spread over them, the
// row of the step before, and their reduced costs, which move along that row by `moved_by`.
struct FirstPassData {
  const double* row;
  const double* last_row;
  double* reduced;
  double sign;
  double moved_by;
};

// Whether any atom of [first, last) lies within the bound so far, its pivot entry above
// `pivot_tolerance` and its reduced cost at most `least` times that entry; the reduced costs move
// along the way. It neither branches nor divides, and takes two atoms at a time where the
// machine has the instructions: the compiler does not run the loop in vectors by itself. Once the
// bound has come down, few chunks hold such an atom. A basic atom may pass for one (its entry is
// 0 but for rounding): the caller looks at each atom of a chunk that holds one.
template <bool kMoving>
bool AnyWithinBound(const FirstPassData& chunk, std::size_t first, std::size_t last, double least,
                    double pivot_tolerance) {
  std::size_t a = first;
  bool found = false;
#if defined(__SSE2__)
  const __m128d tolerances = _mm_set1_pd(pivot_tolerance);
  const __m128d signs = _mm_set1_pd(chunk.sign);
  const __m128d moves = _mm_set1_pd(chunk.moved_by);
  const __m128d bounds = _mm_set1_pd(least);
  __m128d any = _mm_setzero_pd();
  for (; a + 2 <= last; a += 2) {
    __m128d d = _mm_loadu_pd(chunk.reduced + a);
    if constexpr (kMoving) {
      d = _mm_sub_pd(d, _mm_mul_pd(moves, _mm_loadu_pd(chunk.last_row + a)));
      _mm_storeu_pd(chunk.reduced + a, d);
    }
    const __m128d pivot = _mm_mul_pd(signs, _mm_loadu_pd(chunk.row + a));
    any = _mm_or_pd(any, _mm_and_pd(_mm_cmpgt_pd(pivot, tolerances),
                                    _mm_cmple_pd(d, _mm_mul_pd(bounds, pivot))));
  }
  found = _mm_movemask_pd(any) != 0;
#endif
  for (; a < last; ++a) {
    double d = chunk.reduced[a];
    if constexpr (kMoving) {
      d -= chunk.moved_by * chunk.last_row[a];
      chunk.reduced[a] = d;
    }
    const double pivot = chunk.sign * chunk.row[a];
    found = found || (pivot > pivot_tolerance && d <= least * pivot);
  }
  return found;
}

// SteepEntering's first pass over the atoms [first, last): a cheap look at each chunk, and a
// careful one only where the look finds an atom within the bound.
struct Pass : FirstPassData {
  const char* basic;

  template <bool kMoving>
  void Run(std::size_t first, std::size_t last, double& bound,
           std::vector<std::size_t>& candidates) const {
    candidates.clear();
    candidates.reserve(kMostCandidates);
    double least = bound;
    for (std::size_t chunk = first; chunk < last; chunk += kChunk) {
      const std::size_t end = std::min(chunk + kChunk, last);
      if (!AnyWithinBound<kMoving>(*this, chunk, end, least, kPivotTolerance)) {
        continue;
      }
      for (std::size_t a = chunk; a < end; ++a) {
        const double d = reduced[a];
        const double pivot = sign * row[a];
        if (!(pivot > kPivotTolerance) || basic[a] != 0) {
          continue;
        }
        if (d + kTolerance < least * pivot) {
          least = (d + kTolerance) / pivot;
        }
        if (d <= least * pivot) {
          if (candidates.size() == kMostCandidates) {
            std::erase_if(candidates,
                          [&](std::size_t c) { return reduced[c] > least * (sign * row[c]); });
          }
          candidates.push_back(a);
        }
      }
    }
    bound = least;
  }

  static constexpr std::size_t kChunk = 64;
};

}  // namespace

void FloatDualSteps::StartSteep() {
  steep_ = true;
  broke_down_ = false;
  steep_refresh_ = std::min<std::int64_t>(tableau_.Refresh(), 128);
  tableau_.basis.StartMeasuring();
}

void FloatDualSteps::StopSteep() {
  steep_ = false;
  tableau_.basis.StopMeasuring();
  reduced_.clear();
  moved_by_ = 0.0;
}

bool FloatDualSteps::Run(const Objective& objective, std::int64_t& basis_changes,
                         std::size_t most_steps) {
  FloatBasis& basis = tableau_.basis;
  FloatPricing& pricing = tableau_.pricing;
  const AtomData& data = tableau_.data;
  const std::size_t size = basis.size();
  pricing.Forget();
  bool moved = false;
  if (!basis.HasValues()) {
    return moved;
  }
  double highest = -INFINITY;                      // of the objective, for the steep steps
  std::vector<Column> checkpoint = basis.basic();  // as last inverted
  std::int64_t since_inversion = 0;
  for (std::size_t step = 0;
       step < most_steps && !tableau_.Expired(static_cast<std::int64_t>(step)); ++step) {
    std::ptrdiff_t leaving = -1;
    double worst = steep_ ? 0.0 : kTolerance;
    bool artificial_leaves = false;
    for (std::size_t i = 0; i < size; ++i) {
      const bool stays_zero = data.Artificial(basis.basic()[i]) && !objective.phase_one;
      const double away = stays_zero ? std::fabs(basis.x(i)) : -basis.x(i);
      // Dual steepest edge: the value's square over the squared length of its row of the
      // inverse, at hand in full with the inverse held dense.
      const double score = !steep_             ? away
                           : away > kTolerance ? away * away / basis.RowLength(i)
                                               : 0.0;
      // In the dual steps from a start, the artificial columns away from 0 leave before any
      // atom below 0: at n = 20 with three orders this took 2,602 steps to 461.
      const bool artificial = steep_ && stays_zero && score > 0.0;
      if (artificial && !artificial_leaves) {
        artificial_leaves = true;
        worst = 0.0;
      }
      if (artificial == artificial_leaves && score > worst) {
        worst = score;
        leaving = static_cast<std::ptrdiff_t>(i);
      }
    }
    if (leaving < 0) {
      break;
    }
    const auto r = static_cast<std::size_t>(leaving);
    const double sign = basis.x(r) < 0 ? -1.0 : 1.0;
    const std::vector<double>& y = pricing.KeptDuals(objective);
    const Column entering =
        steep_ ? SteepEntering(objective, r, sign, y) : WorkingFirstEntering(objective, r, sign, y);
    if (entering < 0) {
      break;  // no distribution has these data, as far as the doubles tell
    }
    pricing.Work(entering);
    const std::vector<double> alpha = basis.ColumnOf(entering);
    if (std::fabs(alpha[r]) <= kTolerance) {
      break;
    }
    tableau_.Pivot(r, alpha, basis.x(r) / alpha[r], entering);
    moved = true;
    ++basis_changes;
    if (steep_) {
      MoveReduced(entering);
      // Dual steps never lower the objective but for the tolerance of Harris's test. Where
      // it falls by much, the doubles have lost their digits near a nearly singular basis:
      // the steps after it wander without end (seen at n = 16 with three orders, each value
      // far beyond a probability). They go back and invert more often; where that fails
      // too, the caller sets out from elsewhere.
      const double value = pricing.BasicObjective(objective);
      if (!std::isfinite(value) || value < highest - 1e-3 * (1.0 + std::fabs(highest))) {
        if (steep_refresh_ <= kLeastRefresh) {
          broke_down_ = true;
          break;
        }
        // Back to the basis of the last inversion, inverted afresh four times as often.
        steep_refresh_ = std::max(kLeastRefresh, steep_refresh_ / 4);
        tableau_.SetBasis(checkpoint);
        if (!tableau_.Reinvert()) {
          broke_down_ = true;
          break;
        }
        since_inversion = 0;
        highest = -INFINITY;
        continue;
      }
      highest = std::max(highest, value);
    }
    if (steep_ ? ++since_inversion >= steep_refresh_ : basis_changes % tableau_.Refresh() == 0) {
      if (!tableau_.Reinvert()) {
        break;
      }
      since_inversion = 0;
      checkpoint = basis.basic();
    }
  }
  return moved;
}

// The entering atom of a dual step on row r: the least ratio of reduced cost to pivot entry
// keeps every reduced cost at or above 0. The working atoms are tried first: the primal steps
// that follow mend any atom outside them that the step leaves below 0, and a pass over all 2^n
// atoms costs far more. -1 where no atom qualifies.
Column FloatDualSteps::WorkingFirstEntering(const Objective& objective, std::size_t r, double sign,
                                            const std::vector<double>& y) const {
  const FloatBasis& basis = tableau_.basis;
  const FloatPricing& pricing = tableau_.pricing;
  const AtomData& data = tableau_.data;
  Column entering = -1;
  double best_ratio = INFINITY;
  double best_pivot = 0.0;
  const auto consider = [&](Column atom, double entry, double reduced) {
    const double pivot = sign * entry;
    if (basis.IsBasic(atom) || pivot <= kTolerance) {
      return;
    }
    const double ratio = std::max(reduced, 0.0) / pivot;
    if (ratio < best_ratio - kTolerance ||
        (ratio <= best_ratio + kTolerance && pivot > best_pivot)) {
      best_ratio = std::min(ratio, best_ratio);
      best_pivot = pivot;
      entering = atom;
    }
  };
  // The reduced cost only where the pivot entry can take part: most cannot.
  for (std::size_t k = 0; k < pricing.working_count(); ++k) {
    const Column atom = pricing.working(k);
    if (basis.IsBasic(atom)) {
      continue;
    }
    const double entry = pricing.RowEntry(r, k);
    if (sign * entry <= kTolerance) {
      continue;
    }
    double reduced = pricing.CostOf(objective, atom);
    for (const std::int32_t row : pricing.working_rows(k)) {
      reduced -= y[static_cast<std::size_t>(row)];
    }
    consider(atom, entry, reduced);
  }
  if (entering < 0) {
    const std::vector<double> costs = SpreadOverAtoms(data, y);
    const std::vector<double> row = SpreadOverAtoms(data, basis.RowOfInverse(r));
    for (Column atom = 0; atom < data.atoms(); ++atom) {
      const auto a = static_cast<std::size_t>(atom);
      consider(atom, row[a], pricing.CostOf(objective, atom) - costs[a]);
    }
  }
  return entering;
}

// The entering atom of a dual step on row r from all 2^n atoms, by Harris's two passes: the
// longest step that leaves no reduced cost more than the tolerance below 0, then the largest
// pivot entry within it. Pivot entries below kPivotTolerance are passed over: near the end they
// would take the inverse's digits. -1 where no atom qualifies.
Column FloatDualSteps::SteepEntering(const Objective& objective, std::size_t r, double sign,
                                     const std::vector<double>& y) {
  const AtomData& data = tableau_.data;
  const auto atoms = static_cast<std::size_t>(data.atoms());
  if (!ReducedKept()) {
    const std::vector<double> sums = SpreadOverAtoms(data, y);
    reduced_.resize(atoms);
    for (std::size_t a = 0; a < atoms; ++a) {
      reduced_[a] = tableau_.pricing.CostOf(objective, static_cast<Column>(a)) - sums[a];
    }
    reduced_inversion_ = tableau_.inversions;
    moved_by_ = 0.0;
  }
  SpreadOverAtoms(data, tableau_.basis.InverseRow(r), row_spread_, tableau_.runner);
  const double* row = row_spread_.data();
  const double* last_row = last_spread_.data();
  double* reduced = reduced_.data();
  // The first pass, over the atoms in parts on the cores, also moves the reduced costs along
  // the last step's row; it keeps the atoms whose ratio is within the least so far, all the
  // second pass needs to look at.
  const std::size_t parts = PartsFor(atoms);
  part_bounds_.assign(parts, INFINITY);
  part_candidates_.resize(parts);
  const bool moving = moved_by_ != 0.0;
  tableau_.runner.Run(parts, [&](std::size_t part) {
    const auto [first, last] = PartOf(atoms, part, parts);
    const Pass pass{{row, last_row, reduced, sign, moved_by_}, tableau_.basis.basic_atoms()};
    std::vector<std::size_t>& candidates = part_candidates_[part];
    if (moving) {
      pass.Run<true>(first, last, part_bounds_[part], candidates);
    } else {
      pass.Run<false>(first, last, part_bounds_[part], candidates);
    }
  });
  if (moving) {
    reduced[moved_atom_] = 0.0;
    moved_by_ = 0.0;
  }
  const double bound = *std::min_element(part_bounds_.begin(), part_bounds_.end());
  Column entering = -1;
  double largest = 0.0;
  for (const std::vector<std::size_t>& candidates : part_candidates_) {
    for (const std::size_t a : candidates) {
      const double pivot = sign * row[a];
      if (pivot > largest && reduced[a] <= bound * pivot) {
        largest = pivot;
        entering = static_cast<Column>(a);
      }
    }
  }
  return entering;
}

// After a dual step on the row whose spread SteepEntering left: the reduced costs of all 2^n
// atoms move along that row, d_j - (d_q / a_rq) a_rj, which the next SteepEntering does in its
// first pass, where pricing afresh would spread the duals over the atoms again. They are worked
// out afresh after each inversion.
void FloatDualSteps::MoveReduced(Column entering) {
  if (!ReducedKept()) {
    return;
  }
  moved_atom_ = static_cast<std::size_t>(entering);
  moved_by_ = reduced_[moved_atom_] / row_spread_[moved_atom_];
  std::swap(row_spread_, last_spread_);
}

}  // namespace unionbound::atoms
