#include "bounds/atoms/atom_float_simplex.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bounds/atoms/atom_parts.h"

namespace unionbound::atoms {
namespace {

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

}  // namespace

class FloatSimplex::State {
 public:
  explicit State(const AtomData& data)
      : data_(data),
        size_(data.size()),
        in_working_(static_cast<std::size_t>(data.atoms()), 0),
        atom_basic_(static_cast<std::size_t>(data.atoms()), 0) {}

  std::vector<Column> Run(const Objective& objective, const std::vector<Column>& start,
                          std::int64_t& pivots) {
    SetBasis(start);
    return PrimalThenMend(objective, start, Mixed(), !objective.phase_one, pivots);
  }

  std::vector<Column> RunFeasible(const Objective& objective, const std::vector<Column>& start,
                                  std::int64_t& pivots) {
    SetBasis(start);
    return PrimalThenMend(objective, start, Lifted(), false, pivots);
  }

  std::vector<Column> RunDual(const Objective& objective, const std::vector<Column>& start,
                              std::int64_t& pivots) {
    SetBasis(start);
    rhs_ = data_.b;
    if (!Reinvert()) {
      return start;
    }
    // Costs moved by about a millionth, an amount of each atom's own: the dual steps would
    // otherwise tie at ratio 0 on most steps and wander among bases of one dual solution.
    perturbed_costs_.resize(static_cast<std::size_t>(data_.atoms()));
    for (Column atom = 0; atom < data_.atoms(); ++atom) {
      perturbed_costs_[static_cast<std::size_t>(atom)] =
          Cost(data_, objective, atom) + kCostShift * Share(atom);
    }
    steep_ = true;
    broke_down_ = false;
    steep_refresh_ = std::min<std::int64_t>(Refresh(), 128);
    MeasureRows();
    Dual(objective, pivots, 50 * size_ + 1000);
    steep_ = false;
    reduced_.clear();
    moved_by_ = 0.0;
    perturbed_costs_.clear();
    duals_objective_ = nullptr;
    if (!broke_down_) {
      Mend(objective, pivots);
    }
    return basic_;
  }

  bool Feasible() const {
    for (std::size_t i = 0; i < size_; ++i) {
      if (data_.Artificial(basic_[i]) ? std::fabs(x_[i]) > kTolerance : x_[i] < -kTolerance) {
        return false;
      }
    }
    return true;
  }

 private:
  void SetBasis(const std::vector<Column>& start) {
    basic_ = start;
    std::fill(atom_basic_.begin(), atom_basic_.end(), 0);
    for (const Column column : basic_) {
      if (!data_.Artificial(column)) {
        atom_basic_[static_cast<std::size_t>(column)] = 1;
        Work(column);
      }
    }
  }

  // Primal steps on data `moved` off the true data, then the true data mended; the start where
  // a basis cannot be factored.
  std::vector<Column> PrimalThenMend(const Objective& objective, const std::vector<Column>& start,
                                     std::vector<double> moved, bool drive_out,
                                     std::int64_t& pivots) {
    rhs_ = std::move(moved);
    if (!Reinvert()) {
      return start;
    }
    if (drive_out) {
      DriveOutArtificials(pivots);
    }
    Primal(objective, pivots);
    rhs_ = data_.b;
    if (!Reinvert()) {
      return start;
    }
    Mend(objective, pivots);
    return basic_;
  }

  // The data moved so that every basic value gains about a ten-thousandth, an amount of its own:
  // a feasible basis stays feasible and is no longer degenerate.
  std::vector<double> Lifted() const {
    std::vector<double> lifted = data_.b;
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> share(0.5, 1.5);
    for (const Column column : basic_) {
      const double lift = 1e-4 * share(random);
      for (const std::int32_t row : RowsOf(data_, column)) {
        lifted[static_cast<std::size_t>(row)] += lift;
      }
    }
    return lifted;
  }

  // On the true data: dual steps to mend basic values below 0, primal steps to mend reduced
  // costs below 0, by turns until neither finds anything to mend.
  void Mend(const Objective& objective, std::int64_t& pivots) {
    for (int round = 0; round < 8; ++round) {
      const bool dual = Dual(objective, pivots, 4 * size_ + 100);
      const bool primal = Primal(objective, pivots);
      if (!dual && !primal) {
        break;
      }
    }
  }

  std::vector<double> Mixed() const {
    constexpr double kShare = 1e-4;
    std::mt19937_64 random(20261211);
    std::uniform_real_distribution<double> weight(0.5, 1.5);
    std::vector<double> above(static_cast<std::size_t>(data_.atoms()));
    for (double& w : above) {
      w = weight(random);
    }
    // P(all events of T occur) for these weights: the sums over the atoms containing T.
    for (std::int32_t bit = 0; bit < data_.n; ++bit) {
      const std::size_t step = std::size_t{1} << bit;
      for (std::size_t atom = 0; atom < above.size(); ++atom) {
        if ((atom & step) == 0) {
          above[atom] += above[atom | step];
        }
      }
    }
    std::vector<double> mixed(size_);
    for (std::size_t i = 0; i < size_; ++i) {
      mixed[i] = (1 - kShare) * data_.b[i] + kShare * above[data_.rows[i]] / above[0];
    }
    return mixed;
  }

  // After the first phase: each artificial column left in the basis (at 0) gives way to the
  // atom of the largest entry in its row, a step that moves no value. Left to the ratio test,
  // they would leave on whatever tiny entry came first, and the inverse would lose its digits.
  void DriveOutArtificials(std::int64_t& pivots) {
    for (std::size_t r = 0; r < size_; ++r) {
      if (!data_.Artificial(basic_[r])) {
        continue;
      }
      // The working atoms first; all 2^n only when none of them has an entry to pivot on.
      Column entering = -1;
      double largest = 1e-7;
      const auto consider = [&](Column atom, double entry) {
        if (!atom_basic_[static_cast<std::size_t>(atom)] && std::fabs(entry) > largest) {
          largest = std::fabs(entry);
          entering = atom;
        }
      };
      for (std::size_t k = 0; k < working_.size(); ++k) {
        consider(working_[k], RowEntry(r, k));
      }
      if (entering < 0) {
        const std::vector<double> row = SpreadOverAtoms(data_, RowOfInverse(r));
        for (Column atom = 0; atom < data_.atoms(); ++atom) {
          consider(atom, row[static_cast<std::size_t>(atom)]);
        }
      }
      if (entering < 0) {
        continue;
      }
      Work(entering);
      const std::vector<double> alpha = ColumnOf(entering);
      Pivot(r, alpha, x_[r] / alpha[r], entering);
      ++pivots;
    }
    Reinvert();
  }

  // The squared length of each row of the inverse, for the dual steepest edge.
  void MeasureRows() {
    row_lengths_.assign(size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      row_lengths_[i] = SquaredLength(&binv_[i * size_], size_);
    }
  }

  // In four running sums: one sum would wait on each addition and take longer than the pivot's
  // update of the row.
  static double SquaredLength(const double* row, std::size_t size) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t j = 0;
    for (; j + 4 <= size; j += 4) {
      for (std::size_t k = 0; k < 4; ++k) {
        sums[k] += row[j + k] * row[j + k];
      }
    }
    for (; j < size; ++j) {
      sums[0] += row[j] * row[j];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
  }

  std::vector<double> RowOfInverse(std::size_t r) const {
    return std::vector<double>(binv_.begin() + static_cast<std::ptrdiff_t>(r * size_),
                               binv_.begin() + static_cast<std::ptrdiff_t>((r + 1) * size_));
  }

  // Row r of the inverse times the column of the k-th working atom.
  double RowEntry(std::size_t r, std::size_t k) const {
    double sum = 0.0;
    for (const std::int32_t row : working_rows_[k]) {
      sum += binv_[r * size_ + static_cast<std::size_t>(row)];
    }
    return sum;
  }

  // Primal steps until no atom improves; whether any was taken.
  bool Primal(const Objective& objective, std::int64_t& pivots) {
    duals_objective_ = nullptr;
    const std::int64_t most = 400 * static_cast<std::int64_t>(size_) + 50000;
    std::int32_t degenerate_run = 0;
    bool moved = false;
    for (std::int64_t step = 0; step < most; ++step) {
      if (objective.phase_one && Infeasibility() <= kTolerance) {
        break;  // any feasible basis ends the first phase
      }
      const std::vector<double>& y = KeptDuals(objective);
      const bool careful = degenerate_run > 30;
      const Column entering = BestWorking(objective, y, careful);
      if (entering < 0) {
        if (!PriceAll(objective, y)) {
          if (duals_updated_) {
            // No atom improves on duals carried through pivots: decided on fresh ones.
            duals_objective_ = nullptr;
            continue;
          }
          break;
        }
        continue;
      }
      const std::vector<double> alpha = ColumnOf(entering);
      const std::ptrdiff_t leaving = Leaving(objective, alpha, careful);
      if (leaving < 0) {
        break;  // unbounded in doubles: the exact pivots decide
      }
      const auto r = static_cast<std::size_t>(leaving);
      const double theta = std::max(Level(r) / alpha[r], 0.0);
      degenerate_run = theta > kTolerance ? 0 : degenerate_run + 1;
      Pivot(r, alpha, theta, entering);
      moved = true;
      ++pivots;
      if (pivots % Refresh() == 0 && !Reinvert()) {
        break;
      }
    }
    return moved;
  }

  // Dual steps while a basic value lies below 0 (or an artificial one of the second phase away
  // from 0), each keeping every reduced cost of the 2^n atoms at or above 0; whether any was
  // taken.
  bool Dual(const Objective& objective, std::int64_t& pivots, std::size_t most_steps) {
    duals_objective_ = nullptr;
    bool moved = false;
    double highest = -INFINITY;               // of the objective, for the steep steps
    std::vector<Column> checkpoint = basic_;  // as last inverted
    std::int64_t since_inversion = 0;
    for (std::size_t step = 0; step < most_steps; ++step) {
      std::ptrdiff_t leaving = -1;
      double worst = steep_ ? 0.0 : kTolerance;
      bool artificial_leaves = false;
      for (std::size_t i = 0; i < size_; ++i) {
        const bool stays_zero = data_.Artificial(basic_[i]) && !objective.phase_one;
        const double away = stays_zero ? std::fabs(x_[i]) : -x_[i];
        // Dual steepest edge: the value's square over the squared length of its row of the
        // inverse, at hand in full with the inverse held dense.
        const double score = !steep_             ? away
                             : away > kTolerance ? away * away / row_lengths_[i]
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
      const double sign = x_[r] < 0 ? -1.0 : 1.0;
      const std::vector<double>& y = KeptDuals(objective);
      const Column entering = steep_ ? SteepEntering(objective, r, sign, y)
                                     : WorkingFirstEntering(objective, r, sign, y);
      if (entering < 0) {
        break;  // no distribution has these data, as far as the doubles tell
      }
      Work(entering);
      const std::vector<double> alpha = ColumnOf(entering);
      if (std::fabs(alpha[r]) <= kTolerance) {
        break;
      }
      Pivot(r, alpha, x_[r] / alpha[r], entering);
      moved = true;
      ++pivots;
      if (steep_) {
        MoveReduced(entering);
        // Dual steps never lower the objective but for the tolerance of Harris's test. Where
        // it falls by much, the doubles have lost their digits near a nearly singular basis:
        // the steps after it wander without end (seen at n = 16 with three orders, each value
        // far beyond a probability). They go back and invert more often; where that fails
        // too, the caller sets out from elsewhere.
        const double value = BasicObjective(objective);
        if (!std::isfinite(value) || value < highest - 1e-3 * (1.0 + std::fabs(highest))) {
          if (steep_refresh_ <= kLeastRefresh) {
            broke_down_ = true;
            break;
          }
          // Back to the basis of the last inversion, inverted afresh four times as often.
          steep_refresh_ = std::max(kLeastRefresh, steep_refresh_ / 4);
          SetBasis(checkpoint);
          if (!Reinvert()) {
            broke_down_ = true;
            break;
          }
          since_inversion = 0;
          highest = -INFINITY;
          continue;
        }
        highest = std::max(highest, value);
      }
      if (steep_ ? ++since_inversion >= steep_refresh_ : pivots % Refresh() == 0) {
        if (!Reinvert()) {
          break;
        }
        since_inversion = 0;
        checkpoint = basic_;
      }
    }
    return moved;
  }

  // The objective at the basic values, with the costs as the steps see them.
  double BasicObjective(const Objective& objective) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < size_; ++i) {
      sum += CostOf(objective, basic_[i]) * x_[i];
    }
    return sum;
  }

  // The cost of a column: while the dual steps run from the given atoms, moved a little.
  double CostOf(const Objective& objective, Column column) const {
    if (!perturbed_costs_.empty() && !data_.Artificial(column)) {
      return perturbed_costs_[static_cast<std::size_t>(column)];
    }
    return Cost(data_, objective, column);
  }

  // A number in [0.5, 1.5) of the atom's own (splitmix64 of it).
  static double Share(Column atom) {
    std::uint64_t z = static_cast<std::uint64_t>(atom) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return 0.5 + static_cast<double>(z >> 11) * 0x1.0p-53;
  }

  // The entering atom of a dual step on row r: the least ratio of reduced cost to pivot entry
  // keeps every reduced cost at or above 0. The working atoms are tried first: the primal steps
  // that follow mend any atom outside them that the step leaves below 0, and a pass over all 2^n
  // atoms costs far more. -1 where no atom qualifies.
  Column WorkingFirstEntering(const Objective& objective, std::size_t r, double sign,
                              const std::vector<double>& y) const {
    Column entering = -1;
    double best_ratio = INFINITY;
    double best_pivot = 0.0;
    const auto consider = [&](Column atom, double entry, double reduced) {
      const double pivot = sign * entry;
      if (atom_basic_[static_cast<std::size_t>(atom)] || pivot <= kTolerance) {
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
    for (std::size_t k = 0; k < working_.size(); ++k) {
      const Column atom = working_[k];
      if (atom_basic_[static_cast<std::size_t>(atom)]) {
        continue;
      }
      const double entry = RowEntry(r, k);
      if (sign * entry <= kTolerance) {
        continue;
      }
      double reduced = CostOf(objective, atom);
      for (const std::int32_t row : working_rows_[k]) {
        reduced -= y[static_cast<std::size_t>(row)];
      }
      consider(atom, entry, reduced);
    }
    if (entering < 0) {
      const std::vector<double> costs = SpreadOverAtoms(data_, y);
      const std::vector<double> row = SpreadOverAtoms(data_, RowOfInverse(r));
      for (Column atom = 0; atom < data_.atoms(); ++atom) {
        const auto a = static_cast<std::size_t>(atom);
        consider(atom, row[a], CostOf(objective, atom) - costs[a]);
      }
    }
    return entering;
  }

  // The entering atom of a dual step on row r from all 2^n atoms, by Harris's two passes: the
  // longest step that leaves no reduced cost more than the tolerance below 0, then the largest
  // pivot entry within it. Pivot entries below kPivotTolerance are passed over: near the end
  // they would take the inverse's digits. -1 where no atom qualifies.
  Column SteepEntering(const Objective& objective, std::size_t r, double sign,
                       const std::vector<double>& y) {
    const auto atoms = static_cast<std::size_t>(data_.atoms());
    if (reduced_.empty()) {
      const std::vector<double> sums = SpreadOverAtoms(data_, y);
      reduced_.resize(atoms);
      for (std::size_t a = 0; a < atoms; ++a) {
        reduced_[a] = CostOf(objective, static_cast<Column>(a)) - sums[a];
      }
      moved_by_ = 0.0;
    }
    SpreadOverAtoms(data_, &binv_[r * size_], row_spread_, runner_);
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
    runner_.Run(parts, [&](std::size_t part) {
      const auto [first, last] = PartOf(atoms, part, parts);
      const Pass pass{{row, last_row, reduced, sign, moved_by_}, atom_basic_.data()};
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

  // After a dual step on the row whose spread SteepEntering left: the reduced costs of all 2^n
  // atoms move along that row, d_j - (d_q / a_rq) a_rj, which the next SteepEntering does in
  // its first pass, where pricing afresh would spread the duals over the atoms again. They are
  // worked out afresh at each inversion.
  void MoveReduced(Column entering) {
    if (reduced_.empty()) {
      return;
    }
    moved_atom_ = static_cast<std::size_t>(entering);
    moved_by_ = reduced_[moved_atom_] / row_spread_[moved_atom_];
    std::swap(row_spread_, last_spread_);
  }

  // Pivots between fresh inversions: each costs about size^3, a pivot size^2.
  std::int64_t Refresh() const {
    return std::max<std::int64_t>(64, static_cast<std::int64_t>(size_));
  }

  std::vector<double> ColumnOf(Column column) const {
    const std::vector<std::int32_t> rows = RowsOf(data_, column);
    std::vector<double> alpha(size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      double sum = 0.0;
      for (const std::int32_t r : rows) {
        sum += binv_[i * size_ + static_cast<std::size_t>(r)];
      }
      alpha[i] = sum;
    }
    return alpha;
  }

  // A basic value for the ratio test: rounding noise around 0 counts as 0, so that ties at a
  // degenerate vertex are ties.
  double Level(std::size_t i) const { return x_[i] > 1e-12 ? x_[i] : 0.0; }

 private:
  double Infeasibility() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (data_.Artificial(basic_[i])) {
        sum += std::fabs(x_[i]);
      }
    }
    return sum;
  }

  void Work(Column atom) {
    if (!in_working_[static_cast<std::size_t>(atom)]) {
      in_working_[static_cast<std::size_t>(atom)] = 1;
      working_.push_back(atom);
      working_rows_.push_back(RowsOf(data_, atom));
    }
  }

  // Gauss-Jordan with partial pivoting on the basis matrix, in place: column k, once eliminated,
  // holds column k of the inverse (of the rows as swapped), a third fewer operations than
  // eliminating beside an identity; false when it is singular.
  bool Reinvert() {
    duals_objective_ = nullptr;
    const std::size_t size = size_;
    std::vector<double>& a = binv_;
    a.assign(size * size, 0.0);
    for (std::size_t k = 0; k < size; ++k) {
      for (const std::int32_t r : RowsOf(data_, basic_[k])) {
        a[static_cast<std::size_t>(r) * size + k] = 1.0;
      }
    }
    std::vector<std::size_t> swapped(size);
    for (std::size_t k = 0; k < size; ++k) {
      std::size_t pivot = k;
      for (std::size_t i = k + 1; i < size; ++i) {
        if (std::fabs(a[i * size + k]) > std::fabs(a[pivot * size + k])) {
          pivot = i;
        }
      }
      if (std::fabs(a[pivot * size + k]) < 1e-11) {
        return false;
      }
      swapped[k] = pivot;
      if (pivot != k) {
        std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(k * size),
                         a.begin() + static_cast<std::ptrdiff_t>((k + 1) * size),
                         a.begin() + static_cast<std::ptrdiff_t>(pivot * size));
      }
      double* pivot_row = &a[k * size];
      const double inverse = 1.0 / pivot_row[k];
      pivot_row[k] = 1.0;
      for (std::size_t j = 0; j < size; ++j) {
        pivot_row[j] *= inverse;
      }
      for (std::size_t i = 0; i < size; ++i) {
        double* row = &a[i * size];
        const double factor = row[k];
        if (i == k || factor == 0.0) {
          continue;
        }
        row[k] = 0.0;
        for (std::size_t j = 0; j < size; ++j) {
          row[j] -= factor * pivot_row[j];
        }
      }
    }
    // The rows were swapped on the way; the inverse's columns are swapped back, last first.
    for (std::size_t k = size; k-- > 0;) {
      if (swapped[k] != k) {
        for (std::size_t i = 0; i < size; ++i) {
          std::swap(a[i * size + k], a[i * size + swapped[k]]);
        }
      }
    }
    x_.assign(size, 0.0);
    for (std::size_t i = 0; i < size; ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < size; ++j) {
        sum += binv_[i * size + j] * rhs_[j];
      }
      x_[i] = sum;
    }
    reduced_.clear();
    if (steep_) {
      MeasureRows();
    }
    return true;
  }

  // The duals of the basis for `objective`, worked out afresh after an inversion and kept up to
  // date by each pivot in O(rows): a fresh product costs rows^2 a step, as much as the pivot.
  const std::vector<double>& KeptDuals(const Objective& objective) {
    if (duals_objective_ != &objective) {
      duals_ = Duals(objective);
      duals_objective_ = &objective;
      duals_updated_ = false;
    }
    return duals_;
  }

  std::vector<double> Duals(const Objective& objective) const {
    std::vector<double> y(size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      const double cost = CostOf(objective, basic_[i]);
      if (cost == 0.0) {
        continue;
      }
      for (std::size_t j = 0; j < size_; ++j) {
        y[j] += cost * binv_[i * size_ + j];
      }
    }
    return y;
  }

  // The working atom of the most negative reduced cost (the first negative one when `careful`,
  // which cannot cycle), or -1 when none is below the tolerance. A large working set is priced
  // a part at a time, round from where the last step left off: the best of the first part with
  // an improving atom enters. Pricing every working atom at every step cost three quarters of
  // the time at n = 16, where the parts keep the number of steps about the same.
  Column BestWorking(const Objective& objective, const std::vector<double>& y, bool careful) {
    const std::size_t count = working_.size();
    const std::size_t part =
        careful || count < kWholePricing ? count : std::max(kWholePricing, count / 8);
    Column best = -1;
    double best_cost = -kTolerance;
    std::size_t priced = 0;
    std::size_t k = careful || part == count ? 0 : cursor_ % count;
    for (; priced < count; ++priced, k = k + 1 == count ? 0 : k + 1) {
      if (priced > 0 && priced % part == 0 && best >= 0) {
        break;
      }
      const Column atom = working_[k];
      if (atom_basic_[static_cast<std::size_t>(atom)]) {
        continue;
      }
      const double reduced = CostOf(objective, atom) - SumOver(y, working_rows_[k]);
      if (reduced < best_cost && (!careful || best < 0 || atom < best)) {
        best = atom;
        best_cost = careful ? -kTolerance : reduced;
      }
    }
    cursor_ = k;
    return best;
  }

  // The sum of y over the rows, in four running sums: one sum waits on each addition before the
  // next, and pricing the working atoms is most of the time of a step.
  static double SumOver(const std::vector<double>& y, const std::vector<std::int32_t>& rows) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    const std::size_t count = rows.size();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
      for (std::size_t j = 0; j < 4; ++j) {
        sums[j] += y[static_cast<std::size_t>(rows[i + j])];
      }
    }
    for (; i < count; ++i) {
      sums[0] += y[static_cast<std::size_t>(rows[i])];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
  }

  // Adds the atoms outside the working set with the most negative reduced costs; false when
  // there are none.
  bool PriceAll(const Objective& objective, const std::vector<double>& y) {
    const std::vector<double> sums = SpreadOverAtoms(data_, y);
    std::vector<std::pair<double, Column>> candidates;
    for (Column atom = 0; atom < data_.atoms(); ++atom) {
      const auto a = static_cast<std::size_t>(atom);
      if (in_working_[a]) {
        continue;
      }
      const double reduced = CostOf(objective, atom) - sums[a];
      if (reduced < -kTolerance) {
        candidates.emplace_back(reduced, atom);
      }
    }
    if (candidates.empty()) {
      return false;
    }
    const std::size_t most = std::max<std::size_t>(32, size_);
    if (candidates.size() > most) {
      std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(most),
                       candidates.end());
      candidates.resize(most);
    }
    for (const auto& candidate : candidates) {
      Work(candidate.second);
    }
    return true;
  }

  // Harris's two passes: the largest pivot among the rows whose ratio is within the tolerance
  // of the least. In the second phase an artificial column in the basis must stay at 0, so it
  // leaves first whenever the entering column moves it.
  std::ptrdiff_t Leaving(const Objective& objective, const std::vector<double>& alpha,
                         bool careful) const {
    if (!objective.phase_one) {
      std::ptrdiff_t artificial = -1;
      for (std::size_t i = 0; i < size_; ++i) {
        if (data_.Artificial(basic_[i]) && std::fabs(alpha[i]) > kTolerance &&
            (artificial < 0 ||
             std::fabs(alpha[i]) > std::fabs(alpha[static_cast<std::size_t>(artificial)]))) {
          artificial = static_cast<std::ptrdiff_t>(i);
        }
      }
      if (artificial >= 0) {
        return artificial;
      }
    }
    // Bland's rule needs the true least ratio (ties broken by the least column), which a
    // tolerance would widen.
    const double slack = careful ? 0.0 : kTolerance;
    double bound = INFINITY;
    for (std::size_t i = 0; i < size_; ++i) {
      if (alpha[i] > kTolerance) {
        bound = std::min(bound, (Level(i) + slack) / alpha[i]);
      }
    }
    if (careful) {
      bound += 1e-14 * std::max(bound, 1.0);
    }
    std::ptrdiff_t leaving = -1;
    for (std::size_t i = 0; i < size_; ++i) {
      if (alpha[i] <= kTolerance || Level(i) / alpha[i] > bound) {
        continue;
      }
      const auto l = static_cast<std::size_t>(leaving);
      if (leaving < 0 || (careful ? basic_[i] < basic_[l] : alpha[i] > alpha[l])) {
        leaving = static_cast<std::ptrdiff_t>(i);
      }
    }
    return leaving;
  }

  // Row i of the inverse, for i in [first, last) but the pivot row r, less alpha[i] times the
  // pivot row (already divided by its pivot entry).
  void EliminateRows(std::size_t r, const std::vector<double>& alpha, std::size_t first,
                     std::size_t last) {
    const std::size_t size = size_;
    const double* pivot_row = &binv_[r * size];
    for (std::size_t i = first; i < last; ++i) {
      if (i == r || alpha[i] == 0.0) {
        continue;
      }
      const double factor = alpha[i];
      double* row = &binv_[i * size];
      if (steep_) {
        row_lengths_[i] = EliminateAndMeasure(row, pivot_row, factor, size);
        continue;
      }
      for (std::size_t j = 0; j < size; ++j) {
        row[j] -= factor * pivot_row[j];
      }
    }
  }

  // row - factor pivot_row into row, and the new row's squared length, in one pass over it: the
  // length as SquaredLength sums it, in four running sums.
  static double EliminateAndMeasure(double* __restrict row, const double* __restrict pivot_row,
                                    double factor, std::size_t size) {
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t j = 0;
    for (; j + 4 <= size; j += 4) {
      for (std::size_t k = 0; k < 4; ++k) {
        const double value = row[j + k] - factor * pivot_row[j + k];
        row[j + k] = value;
        sums[k] += value * value;
      }
    }
    for (; j < size; ++j) {
      row[j] -= factor * pivot_row[j];
      sums[0] += row[j] * row[j];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
  }

  void Pivot(std::size_t r, const std::vector<double>& alpha, double theta, Column entering) {
    const std::size_t size = size_;
    for (std::size_t i = 0; i < size; ++i) {
      x_[i] -= theta * alpha[i];
    }
    x_[r] = theta;
    // With the pivot row of the new inverse, y' = y + d_q (row r) for the entering column's
    // reduced cost d_q under the old duals.
    double reduced = 0.0;
    if (duals_objective_ != nullptr) {
      reduced = CostOf(*duals_objective_, entering);
      for (const std::int32_t row : RowsOf(data_, entering)) {
        reduced -= duals_[static_cast<std::size_t>(row)];
      }
    }
    const double inverse = 1.0 / alpha[r];
    double* pivot_row = &binv_[r * size];
    for (std::size_t j = 0; j < size; ++j) {
      pivot_row[j] *= inverse;
    }
    if (duals_objective_ != nullptr) {
      for (std::size_t j = 0; j < size; ++j) {
        duals_[j] += reduced * pivot_row[j];
      }
      duals_updated_ = true;
    }
    const std::size_t parts = PartsFor(size * size);
    runner_.Run(parts, [&](std::size_t part) {
      const auto [first, last] = PartOf(size, part, parts);
      EliminateRows(r, alpha, first, last);
    });
    if (steep_) {
      row_lengths_[r] = SquaredLength(pivot_row, size);
    }
    if (!data_.Artificial(basic_[r])) {
      atom_basic_[static_cast<std::size_t>(basic_[r])] = 0;
    }
    basic_[r] = entering;
    atom_basic_[static_cast<std::size_t>(entering)] = 1;
  }

  const AtomData& data_;
  std::size_t size_;
  PartRunner runner_;  // for the passes over all atoms and the pivots' row updates
  std::vector<Column> working_;
  std::vector<std::vector<std::int32_t>> working_rows_;
  std::vector<char> in_working_;
  std::vector<char> atom_basic_;
  std::vector<Column> basic_;
  std::vector<double> binv_;  // row i belongs to basic_[i]
  std::vector<double> x_;
  std::vector<double> rhs_;  // the data the basic values solve for
  // The dual steps of RunDual: rows by dual steepest edge, atoms from all 2^n by Harris's test.
  bool steep_ = false;
  bool broke_down_ = false;  // the steep steps stopped where the doubles lost their digits
  std::vector<double> perturbed_costs_;  // for every atom, while the dual steps run
  std::vector<double> row_lengths_;      // squared, of each row of the inverse, while they run
  std::vector<double> reduced_;          // of every atom, kept through their pivots
  std::vector<double> row_spread_;       // the leaving row times every atom's column
  std::vector<double> last_spread_;      // the same for the step before
  double moved_by_ = 0.0;                // how far reduced_ has yet to move along last_spread_
  std::size_t moved_atom_ = 0;           // the atom that entered on that step
  std::vector<double> part_bounds_;      // SteepEntering's least ratio in each part
  std::vector<std::vector<std::size_t>> part_candidates_;  // and the atoms within it
  static constexpr std::size_t kMostCandidates = 4096;
  static constexpr double kCostShift = 1e-6;
  static constexpr double kPivotTolerance = 1e-7;
  // Pivots between fresh inversions in the steep dual steps: at most 128 (with one every 697,
  // n = 16 with three orders lost its digits within 250 pivots of one), fewer after each loss,
  // down to the least.
  std::int64_t steep_refresh_ = 0;
  static constexpr std::int64_t kLeastRefresh = 16;
  std::size_t cursor_ = 0;  // where the pricing of the working atoms goes on
  std::vector<double> duals_;
  const Objective* duals_objective_ = nullptr;  // what duals_ hold the duals for, if anything
  bool duals_updated_ = false;                  // by pivots since they were worked out
  // Working sets below this are priced whole at every step.
  static constexpr std::size_t kWholePricing = 512;
};

FloatSimplex::FloatSimplex(const AtomData& data) : state_(std::make_unique<State>(data)) {}

FloatSimplex::~FloatSimplex() = default;

std::vector<Column> FloatSimplex::Run(const Objective& objective, const std::vector<Column>& start,
                                      std::int64_t& pivots) {
  return state_->Run(objective, start, pivots);
}

std::vector<Column> FloatSimplex::RunFeasible(const Objective& objective,
                                              const std::vector<Column>& start,
                                              std::int64_t& pivots) {
  return state_->RunFeasible(objective, start, pivots);
}

std::vector<Column> FloatSimplex::RunDual(const Objective& objective,
                                          const std::vector<Column>& start, std::int64_t& pivots) {
  return state_->RunDual(objective, start, pivots);
}

bool FloatSimplex::Feasible() const {
  return state_->Feasible();
}

}  // namespace unionbound::atoms
