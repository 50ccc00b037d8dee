#include "bounds/atoms/column_generation.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "bounds/atoms/atom_search.h"
#include "bounds/common/clock.h"
#include "bounds/common/solve_end.h"
#include "moments/file_subsets.h"
#include "numeric/modular_solve.h"

namespace unionbound {

using atoms::WideAtom;

std::string ColumnGenerationLimit(std::int32_t n, std::int32_t m,
                                  const std::vector<Rational>& values) {
  if (n > kMostColumnEvents) {
    return "the program over the atoms by columns takes n up to " +
           std::to_string(kMostColumnEvents) + ", not n = " + std::to_string(n);
  }
  // The intersections given 0 leave the program (see MakeRows).
  const auto rows =
      1 + std::count_if(values.begin(), values.end(), [](const Rational& v) { return v != 0; });
  if (rows > kMostColumnRows) {
    return "the program over the atoms by columns takes at most " +
           std::to_string(kMostColumnRows) +
           " intersections of probability above 0, and n = " + std::to_string(n) +
           ", m = " + std::to_string(m) + " give " + std::to_string(rows - 1);
  }
  return "";
}

namespace {

constexpr double kPivotTolerance = 1e-9;
constexpr double kPriceTolerance = 1e-9;
// New atoms a search brings in at once: most of them enter in the next few steps.
constexpr std::size_t kAtomsASearch = 16;

// The rows: the empty intersection (the total, 1), then the given ones of probability above 0, in
// the file's order. An intersection given 0 holds no atom of any distribution that fits, so its
// row goes, and the atoms that hold it with it: the search never offers them. Sparse data lose
// most of their rows so (n = 40, m = 2, events holding 1 outcome in 20: some 90 % of the pairs
// are given 0), and the search most of its atoms.
struct Rows {
  std::int32_t n = 0;
  std::int32_t order = 0;
  std::vector<WideAtom> subsets;
  std::vector<std::size_t> source;  // each row's place in the data, the total's 0
  std::vector<WideAtom> zero;       // the intersections given 0 that hold none given 0
  std::unordered_map<WideAtom, std::int32_t> row_of;
  std::string no_distribution_reason;  // the data given below 0, or above 0 where a part is 0
  std::size_t size() const { return subsets.size(); }
};

// `b` is the data with the total first, in the file's order.
Rows MakeRows(std::int32_t n, std::int32_t order, const std::vector<Rational>& b) {
  Rows rows;
  rows.n = n;
  rows.order = order;
  rows.subsets.push_back(0);
  rows.source.push_back(0);
  std::unordered_set<WideAtom> zero;
  std::vector<WideAtom> every = {0};
  for (std::int32_t k = 1; k <= order; ++k) {
    EventList events(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      events[static_cast<std::size_t>(i)] = i;
    }
    do {
      WideAtom subset = 0;
      for (const std::int32_t e : events) {
        subset |= WideAtom{1} << e;
      }
      const std::size_t place = every.size();
      every.push_back(subset);
      if (b[place] < 0) {
        rows.no_distribution_reason = "the probabilities given fit no distribution: one is below 0";
      } else if (b[place] == 0) {
        zero.insert(subset);
      } else {
        rows.subsets.push_back(subset);
        rows.source.push_back(place);
      }
    } while (NextCombination(events, n));
  }
  // Whether one of the subsets of a set with one event fewer was given 0: every smaller
  // subset given 0 lies in one of those, which is then given 0 too, or is refused itself.
  auto holds_zero = [&](WideAtom subset) {
    for (WideAtom rest = subset; rest != 0; rest &= rest - 1) {
      if (zero.count(subset & ~(rest & -rest)) != 0) {
        return true;
      }
    }
    return false;
  };
  for (const WideAtom subset : rows.subsets) {
    if (holds_zero(subset)) {
      rows.no_distribution_reason =
          "the probabilities given fit no distribution: an intersection given above 0 lies in "
          "one given 0";
    }
  }
  for (const WideAtom subset : every) {
    if (zero.count(subset) != 0 && !holds_zero(subset)) {
      rows.zero.push_back(subset);
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows.row_of.emplace(rows.subsets[r], static_cast<std::int32_t>(r));
  }
  return rows;
}

// The rows an atom meets: every given intersection of events that all occur in it. The atom
// holds no intersection given 0.
std::vector<std::int32_t> RowsOf(const Rows& rows, WideAtom atom) {
  std::vector<std::int32_t> events;
  for (WideAtom rest = atom; rest != 0; rest &= rest - 1) {
    events.push_back(std::countr_zero(rest));
  }
  std::vector<std::int32_t> met;
  // Every subset of at most `order` of the atom's events, by their places in `events`.
  const auto k = static_cast<std::int32_t>(events.size());
  auto add = [&](auto&& self, std::int32_t from, WideAtom subset) -> void {
    met.push_back(rows.row_of.at(subset));
    if (std::popcount(subset) == rows.order) {
      return;
    }
    for (std::int32_t i = from; i < k; ++i) {
      self(self, i + 1, subset | (WideAtom{1} << events[static_cast<std::size_t>(i)]));
    }
  };
  add(add, 0, 0);
  std::sort(met.begin(), met.end());
  return met;
}

// A column of the restricted program: an atom of the pool (from 0), or the artificial one.
using Column = std::int64_t;
constexpr Column kArtificial = -1;

enum class Phase { kOne, kTwo };

// The restricted program over the pool of atoms, in doubles, with the basis's inverse dense.
class Master {
 public:
  Master(const Rows& rows, const Question& question, std::vector<double> b)
      : rows_(rows), question_(question), b_(std::move(b)), size_(rows.size()) {
    // The start: the atoms that are the given intersections, each in its own row's place. The
    // basis is triangular, and its inverse is the Moebius function of inclusion, +-1 from
    // each intersection to every one that holds it; the basic values are the atoms that
    // inclusion and exclusion give, some of them below 0.
    inverse_.assign(size_ * size_, 0.0);
    for (std::size_t j = 0; j < size_; ++j) {
      AddAtom(rows_.subsets[j]);
      basis_.push_back(static_cast<Column>(j));
      basic_[j] = 1;
      const WideAtom subset = rows_.subsets[j];
      for (std::size_t r = 0; r < size_; ++r) {
        const WideAtom holder = rows_.subsets[r];
        if ((subset & ~holder) == 0) {
          inverse_[j * size_ + r] = (std::popcount(holder ^ subset) % 2 == 0) ? 1.0 : -1.0;
        }
      }
    }
    x_.assign(size_, 0.0);
    SetData(b_);
    // One artificial column lifts every value below 0 at once: it is minus the sum of their
    // atoms' columns, so that at the most negative value's size it brings them all to 0 or
    // above. The first phase then minimises it alone.
    std::vector<double> lift(size_, 0.0);
    std::optional<std::size_t> lowest;
    for (std::size_t j = 0; j < size_; ++j) {
      if (x_[j] < 0) {
        lift[j] = -1.0;
        if (!lowest || x_[j] < x_[*lowest]) {
          lowest = j;
        }
      }
    }
    artificial_.assign(size_, 0.0);
    for (std::size_t j = 0; j < size_; ++j) {
      if (lift[j] != 0) {
        for (const std::int32_t r : rows_of_[j]) {
          artificial_[static_cast<std::size_t>(r)] -= 1.0;
        }
      }
    }
    if (lowest) {
      Pivot(*lowest, lift, x_[*lowest] / lift[*lowest], kArtificial);
    }
  }

  // Minimises the artificial columns' sum (phase one) or sign times the question's probability,
  // from the basis there is, feasible for the data there are.
  SolveEnd Solve(Phase phase, int sign, const Deadline& deadline) {
    phase_ = phase;
    sign_ = sign;
    std::int64_t stalls = 0;
    std::vector<double> y;
    for (std::int64_t step = 0;; ++step) {
      if (Passed(deadline)) {
        return SolveEnd::kGaveUp;
      }
      if (step > 0 && step % Refresh() == 0 && !Reinvert()) {
        return SolveEnd::kBrokeDown;
      }
      // The duals are carried through each pivot, and worked out afresh now and then against
      // the drift.
      if (step % 64 == 0) {
        y = Duals();
      }
      std::optional<std::size_t> entering = BestInPool(y, stalls > 30);
      if (!entering) {
        y = Duals();
        const atoms::AtomSearch search = Search(y, kPriceTolerance, kAtomsASearch, deadline);
        for (const auto& [atom, gain] : search.found) {
          if (AddAtom(atom) && !entering) {
            entering = pool_.size() - 1;
          }
        }
        if (!entering) {
          return search.complete ? SolveEnd::kOptimal : SolveEnd::kGaveUp;
        }
      }
      const auto q = static_cast<Column>(*entering);
      const std::vector<double> d = Direction(rows_of_[*entering]);
      const std::optional<std::size_t> leaving = Leaving(d);
      if (!leaving) {
        return SolveEnd::kBrokeDown;
      }
      const double theta = basis_[*leaving] < 0 && phase == Phase::kTwo
                               ? 0.0
                               : std::max(0.0, x_[*leaving]) / d[*leaving];
      stalls = theta > 0 ? 0 : stalls + 1;
      const double reduced = Reduced(y, q);
      Pivot(*leaving, d, theta, q);
      const double* row = &inverse_[*leaving * size_];
      for (std::size_t r = 0; r < size_; ++r) {
        y[r] += reduced * row[r];
      }
    }
  }

  // Dual steps among the pool's atoms from a basis that no atom prices below 0, until every
  // basic atom is at or above 0 and every artificial column at 0: the basis of data moved a
  // little, mended for the data themselves. False where no atom of the pool can mend a row.
  bool Mend(const Deadline& deadline) {
    phase_ = Phase::kTwo;
    for (;;) {
      if (Passed(deadline)) {
        return false;
      }
      std::optional<std::size_t> worst;
      double most = kPivotTolerance;
      for (std::size_t i = 0; i < size_; ++i) {
        const double off = basis_[i] < 0 ? std::abs(x_[i]) : -x_[i];
        if (off > most) {
          most = off;
          worst = i;
        }
      }
      if (!worst) {
        return true;
      }
      const std::size_t r = *worst;
      const double side = x_[r] < 0 ? -1.0 : 1.0;  // the sign of the row's entry that moves it
      const double* row = &inverse_[r * size_];
      const std::vector<double> y = Duals();
      std::optional<std::size_t> entering;
      double best_ratio = std::numeric_limits<double>::infinity();
      double best_alpha = 0.0;
      for (std::size_t k = 0; k < pool_.size(); ++k) {
        if (basic_[k]) {
          continue;
        }
        double alpha = 0.0;
        for (const std::int32_t t : rows_of_[k]) {
          alpha += row[t];
        }
        alpha *= side;
        if (alpha <= kPivotTolerance) {
          continue;
        }
        const double ratio = std::max(0.0, Reduced(y, static_cast<Column>(k))) / alpha;
        if (ratio < best_ratio - 1e-12 || (ratio <= best_ratio + 1e-12 && alpha > best_alpha)) {
          entering = k;
          best_ratio = std::min(best_ratio, ratio);
          best_alpha = alpha;
        }
      }
      if (!entering) {
        return false;
      }
      const std::vector<double> d = Direction(rows_of_[*entering]);
      Pivot(r, d, x_[r] / d[r], static_cast<Column>(*entering));
    }
  }

  // The data the steps work on, with the basic values for them.
  void SetData(std::vector<double> b) {
    b_ = std::move(b);
    WorkOutValues();
  }

  // x = B^-1 b afresh.
  void WorkOutValues() {
    for (std::size_t i = 0; i < size_; ++i) {
      const double* row = &inverse_[i * size_];
      double sum = 0.0;
      for (std::size_t r = 0; r < size_; ++r) {
        sum += row[r] * b_[r];
      }
      x_[i] = sum;
    }
  }

  struct Snapshot {
    std::vector<Column> basis;
    std::vector<double> inverse;
    std::vector<double> x;
    std::vector<double> b;
  };
  Snapshot Save() const { return {basis_, inverse_, x_, b_}; }
  void Restore(Snapshot snapshot) {
    for (const Column column : basis_) {
      if (column >= 0) {
        basic_[static_cast<std::size_t>(column)] = 0;
      }
    }
    basis_ = std::move(snapshot.basis);
    inverse_ = std::move(snapshot.inverse);
    x_ = std::move(snapshot.x);
    b_ = std::move(snapshot.b);
    for (const Column column : basis_) {
      if (column >= 0) {
        basic_[static_cast<std::size_t>(column)] = 1;
      }
    }
  }

  double Objective() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < size_; ++i) {
      sum += Cost(basis_[i]) * x_[i];
    }
    return sum;
  }

  // y = c_B B^-1.
  std::vector<double> Duals() const {
    std::vector<double> y(size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      const double c = Cost(basis_[i]);
      if (c == 0) {
        continue;
      }
      const double* row = &inverse_[i * size_];
      for (std::size_t r = 0; r < size_; ++r) {
        y[r] += c * row[r];
      }
    }
    return y;
  }

  // The polynomial whose value at an atom is its reduced cost negated, under duals y.
  atoms::SubsetPolynomial Gains(const std::vector<double>& y, Phase phase, int sign) const {
    atoms::SubsetPolynomial g;
    g.n = rows_.n;
    g.constant = y[0];
    g.subsets.assign(rows_.subsets.begin() + 1, rows_.subsets.end());
    g.weights.assign(y.begin() + 1, y.end());
    g.forbidden = rows_.zero;
    for (std::int32_t k = 0; k <= rows_.n; ++k) {
      g.count_cost.push_back(phase == Phase::kOne ? 0.0
                                                  : sign * (Counts(question_, k) ? 1.0 : 0.0));
    }
    return g;
  }

  // An atom of a distribution known to have the data, for the pool before any search.
  void Offer(WideAtom atom) { AddAtom(atom); }

  std::int64_t basis_changes() const { return basis_changes_; }
  std::size_t atoms() const { return pool_.size(); }
  const std::vector<Column>& basis() const { return basis_; }
  WideAtom atom(Column column) const { return pool_[static_cast<std::size_t>(column)]; }
  const std::vector<std::int32_t>& rows_of(Column column) const {
    return rows_of_[static_cast<std::size_t>(column)];
  }

 private:
  double Reduced(const std::vector<double>& y, Column column) const {
    double reduced = Cost(column);
    for (const std::int32_t r : rows_of(column)) {
      reduced -= y[static_cast<std::size_t>(r)];
    }
    return reduced;
  }

  double Cost(Column column) const {
    if (column < 0) {
      return phase_ == Phase::kOne ? 1.0 : 0.0;
    }
    return phase_ == Phase::kOne ? 0.0
                                 : sign_ * (counted_[static_cast<std::size_t>(column)] ? 1.0 : 0.0);
  }

  bool AddAtom(WideAtom atom) {
    if (!in_pool_.insert(atom).second) {
      return false;
    }
    pool_.push_back(atom);
    rows_of_.push_back(RowsOf(rows_, atom));
    counted_.push_back(Counts(question_, std::popcount(atom)) ? 1 : 0);
    basic_.push_back(0);
    return true;
  }

  // The pool's atom of most negative reduced cost over the square root of the rows it meets
  // (an atom of many events meets most rows, and its reduced cost is large only for that), or
  // with `careful` the first one below 0 (Bland's rule, against cycling among degenerate
  // bases). The scaling halves the steps on these data.
  std::optional<std::size_t> BestInPool(const std::vector<double>& y, bool careful) const {
    std::optional<std::size_t> best;
    double most = 0;
    for (std::size_t k = 0; k < pool_.size(); ++k) {
      if (basic_[k]) {
        continue;
      }
      const double reduced = Reduced(y, static_cast<Column>(k));
      if (reduced >= -kPriceTolerance) {
        continue;
      }
      const double scaled = reduced / std::sqrt(static_cast<double>(rows_of_[k].size()));
      if (scaled < most) {
        best = k;
        if (careful) {
          return best;
        }
        most = scaled;
      }
    }
    return best;
  }

  atoms::AtomSearch Search(const std::vector<double>& y, double threshold, std::size_t count,
                           const Deadline& deadline) const {
    atoms::SearchLimits limits;
    limits.threshold = threshold;
    limits.most_found = count;
    limits.deadline = deadline;
    return atoms::SearchAtoms(Gains(y, phase_, sign_), limits);
  }

  std::vector<double> Direction(const std::vector<std::int32_t>& met) const {
    std::vector<double> d(size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      const double* row = &inverse_[i * size_];
      double sum = 0.0;
      for (const std::int32_t r : met) {
        sum += row[r];
      }
      d[i] = sum;
    }
    return d;
  }

  // The ratio test: the basic value that first reaches 0, the largest step among ties; in the
  // second phase an artificial column still basic (at 0) leaves at a step of 0 wherever the
  // entering column moves it, either way.
  std::optional<std::size_t> Leaving(const std::vector<double>& d) const {
    std::optional<std::size_t> leaving;
    double best_ratio = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < size_; ++i) {
      double ratio = 0;
      if (phase_ == Phase::kTwo && basis_[i] < 0) {
        if (std::abs(d[i]) <= kPivotTolerance) {
          continue;
        }
      } else if (d[i] > kPivotTolerance) {
        ratio = std::max(0.0, x_[i]) / d[i];
      } else {
        continue;
      }
      if (ratio < best_ratio - 1e-12 ||
          (ratio <= best_ratio + 1e-12 && std::abs(d[i]) > std::abs(d[*leaving]))) {
        leaving = i;
        best_ratio = std::min(best_ratio, ratio);
      }
    }
    return leaving;
  }

  void Pivot(std::size_t r, const std::vector<double>& d, double theta, Column entering) {
    double* pivot_row = &inverse_[r * size_];
    const double pivot = d[r];
    for (std::size_t c = 0; c < size_; ++c) {
      pivot_row[c] /= pivot;
    }
    for (std::size_t i = 0; i < size_; ++i) {
      if (i == r || d[i] == 0) {
        continue;
      }
      double* row = &inverse_[i * size_];
      const double factor = d[i];
      for (std::size_t c = 0; c < size_; ++c) {
        row[c] -= factor * pivot_row[c];
      }
      x_[i] -= theta * d[i];
    }
    x_[r] = theta;
    if (basis_[r] >= 0) {
      basic_[static_cast<std::size_t>(basis_[r])] = 0;
    }
    basis_[r] = entering;
    if (entering >= 0) {
      basic_[static_cast<std::size_t>(entering)] = 1;
    }
    ++basis_changes_;
  }

  // Pivots between fresh inversions, each of which costs about size^3; none past 2500 rows,
  // where one would take longer than the steps.
  std::int64_t Refresh() const {
    return size_ <= 2500 ? 1000 : std::numeric_limits<std::int64_t>::max();
  }

  // The inverse afresh, by Gauss-Jordan elimination with partial pivoting, and the basic values
  // from it.
  bool Reinvert() {
    std::vector<double> a(size_ * size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      if (basis_[i] == kArtificial) {
        for (std::size_t r = 0; r < size_; ++r) {
          a[r * size_ + i] = artificial_[r];
        }
      } else {
        for (const std::int32_t r : rows_of(basis_[i])) {
          a[static_cast<std::size_t>(r) * size_ + i] = 1.0;
        }
      }
    }
    std::vector<double> inverse(size_ * size_, 0.0);
    for (std::size_t i = 0; i < size_; ++i) {
      inverse[i * size_ + i] = 1.0;
    }
    for (std::size_t col = 0; col < size_; ++col) {
      std::size_t pivot = col;
      for (std::size_t i = col + 1; i < size_; ++i) {
        if (std::abs(a[i * size_ + col]) > std::abs(a[pivot * size_ + col])) {
          pivot = i;
        }
      }
      if (std::abs(a[pivot * size_ + col]) < 1e-12) {
        return false;
      }
      if (pivot != col) {
        std::swap_ranges(&a[pivot * size_], &a[pivot * size_] + size_, &a[col * size_]);
        std::swap_ranges(&inverse[pivot * size_], &inverse[pivot * size_] + size_,
                         &inverse[col * size_]);
      }
      const double p = a[col * size_ + col];
      for (std::size_t c = 0; c < size_; ++c) {
        a[col * size_ + c] /= p;
        inverse[col * size_ + c] /= p;
      }
      for (std::size_t i = 0; i < size_; ++i) {
        const double factor = a[i * size_ + col];
        if (i == col || factor == 0) {
          continue;
        }
        for (std::size_t c = 0; c < size_; ++c) {
          a[i * size_ + c] -= factor * a[col * size_ + c];
          inverse[i * size_ + c] -= factor * inverse[col * size_ + c];
        }
      }
    }
    inverse_ = std::move(inverse);
    WorkOutValues();
    return true;
  }

  const Rows& rows_;
  Question question_;
  std::vector<double> b_;
  std::size_t size_;
  Phase phase_ = Phase::kOne;
  int sign_ = 1;
  std::vector<Column> basis_;
  std::vector<double> inverse_;     // row i: the basic column i's row of B^-1
  std::vector<double> artificial_;  // the artificial column, by row
  std::vector<double> x_;
  std::vector<WideAtom> pool_;
  std::vector<std::vector<std::int32_t>> rows_of_;
  std::vector<std::uint8_t> counted_;
  std::vector<std::uint8_t> basic_;
  std::unordered_set<WideAtom> in_pool_;
  std::int64_t basis_changes_ = 0;
};

// The exact data: b times `scale`, whole numbers.
struct ScaledData {
  std::vector<mpz_class> b;
  mpz_class scale = 1;
};

ScaledData Scaled(const std::vector<Rational>& b) {
  ScaledData data;
  for (const Rational& value : b) {
    data.scale = lcm(data.scale, value.get_den());
  }
  for (const Rational& value : b) {
    data.b.push_back(value.get_num() * (data.scale / value.get_den()));
  }
  return data;
}

// The least value over every distribution of sign times the question's probability, or any
// lower bound on it: y . b less the search's bound on every atom's gain, less what rounding may
// have hidden, exactly.
// None where the steps' doubles have broken down (a value not finite), which no bound can
// come from.
std::optional<Rational> DualBound(const atoms::SubsetPolynomial& g, const std::vector<double>& y,
                                  const std::vector<Rational>& b, const Deadline& deadline) {
  for (const double dual : y) {
    if (!std::isfinite(dual)) {
      return std::nullopt;
    }
  }
  atoms::SearchLimits limits;
  limits.threshold = -std::numeric_limits<double>::infinity();
  limits.deadline = deadline;
  const atoms::AtomSearch search = atoms::SearchAtoms(g, limits);
  const double error = atoms::SearchErrorBound(g);
  if (!std::isfinite(search.most) || !std::isfinite(error)) {
    return std::nullopt;
  }
  Rational bound = 0;
  for (std::size_t r = 0; r < b.size(); ++r) {
    bound += Rational(y[r]) * b[r];
  }
  return bound - Rational(search.most) - Rational(error);
}

// The basis proved optimal exactly: its distribution solved and checked, its exact duals
// checked against every atom. Empty where it is not.
std::optional<ColumnBound> Prove(const Master& master, const Rows& rows, const Question& question,
                                 int sign, const ScaledData& data, const Deadline& deadline) {
  const std::size_t size = rows.size();
  const std::vector<Column>& basis = master.basis();
  std::vector<std::int8_t> matrix(size * size, 0);
  std::vector<mpz_class> costs(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (basis[i] == kArtificial) {
      return std::nullopt;  // still basic, at 0 or not: no distribution of atoms alone
    }
    for (const std::int32_t r : master.rows_of(basis[i])) {
      matrix[static_cast<std::size_t>(r) * size + i] = 1;
    }
    costs[i] = Counts(question, std::popcount(master.atom(basis[i]))) ? sign : 0;
  }
  ModularSystem system;
  if (!system.Factor(matrix, size)) {
    return std::nullopt;
  }
  const IntegerSolution x = system.Solve(data.b);
  if (x.numerators.size() != size) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const int s = sgn(x.numerators[i]);
    if (s < 0) {
      return std::nullopt;
    }
  }
  const IntegerSolution y = system.Solve(costs, true);
  if (y.numerators.size() != size) {
    return std::nullopt;
  }
  std::vector<double> y_near(size);
  for (std::size_t r = 0; r < size; ++r) {
    y_near[r] = NearestDouble(Rational(y.numerators[r], y.denominator));
  }
  atoms::SubsetPolynomial g = master.Gains(y_near, Phase::kTwo, sign);
  // The atom's exact gain, y . a - c times the denominator, above 0: it prices out.
  auto prices_out = [&](WideAtom atom) {
    mpz_class gain = -(Counts(question, std::popcount(atom)) ? sign : 0) * y.denominator;
    for (const std::int32_t r : RowsOf(rows, atom)) {
      gain += y.numerators[static_cast<std::size_t>(r)];
    }
    return gain > 0;
  };
  // A branch's bound in exact arithmetic, without division: each free event's lone weight plus
  // every positive weight of a larger subset of free events it lies in, counted whole (never
  // below the shares the doubles take), the best j of them for each count j, less its cost.
  // At or below 0: no atom of the branch prices out.
  const WideAtom all = rows.n == 64 ? ~WideAtom{0} : (WideAtom{1} << rows.n) - 1;
  auto settled = [&](WideAtom ones, WideAtom zeros) {
    const WideAtom free = all & ~(ones | zeros);
    mpz_class base = y.numerators[0];
    std::vector<mpz_class> lone(static_cast<std::size_t>(rows.n));
    for (std::size_t r = 1; r < size; ++r) {
      const WideAtom subset = rows.subsets[r];
      const mpz_class& weight = y.numerators[r];
      if ((subset & zeros) != 0) {
        continue;
      }
      const WideAtom left = subset & free;
      if (left == 0) {
        base += weight;
      } else if (std::popcount(left) == 1 || weight > 0) {
        for (WideAtom rest = left; rest != 0; rest &= rest - 1) {
          lone[static_cast<std::size_t>(std::countr_zero(rest))] += weight;
        }
      }
    }
    std::vector<mpz_class> gains;
    for (WideAtom rest = free; rest != 0; rest &= rest - 1) {
      gains.push_back(lone[static_cast<std::size_t>(std::countr_zero(rest))]);
    }
    std::sort(gains.begin(), gains.end(), std::greater<>());
    auto cost = [&](int count) {
      return mpz_class((Counts(question, count) ? sign : 0) * y.denominator);
    };
    int count = std::popcount(ones);
    mpz_class sum = base;
    if (sum - cost(count) > 0) {
      return false;
    }
    for (const mpz_class& gain : gains) {
      sum += gain;
      if (sum - cost(++count) > 0) {
        return false;
      }
    }
    return true;
  };
  atoms::SearchLimits limits;
  // Twice the rounding: once for the search's sums, once for the duals rounded to doubles.
  limits.threshold = -2 * atoms::SearchErrorBound(g);
  limits.deadline = deadline;
  limits.confirm = prices_out;
  limits.settle = settled;
  limits.settle_within = -2 * limits.threshold;
  const atoms::AtomSearch search = atoms::SearchAtoms(g, limits);
  if (!search.complete || !search.found.empty()) {
    return std::nullopt;
  }
  ColumnBound bound;
  bound.found = true;
  bound.sharp = true;
  const mpz_class denominator = x.denominator * data.scale;
  mpz_class total = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (basis[i] >= 0 && x.numerators[i] > 0) {
      total += costs[i] * x.numerators[i];
      bound.distribution.emplace_back(master.atom(basis[i]),
                                      Rational(x.numerators[i], denominator));
      bound.distribution.back().second.canonicalize();
    }
  }
  bound.value = Rational(total * sign, denominator);
  bound.value.canonicalize();
  return bound;
}

// The data mixed with a hundred-thousandth of those of a distribution of random positive
// weight on the atoms that are the given intersections themselves (and the empty one): still
// feasible where the data are, and no longer degenerate, so that the primal steps make
// progress instead of wandering among the bases of one vertex. The weights are drawn the same
// way in every run.
std::vector<double> Mixed(const Rows& rows, const std::vector<double>& b) {
  constexpr double kShare = 1e-5;
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> weight(0.5, 1.5);
  std::vector<double> weights(rows.size());
  double total = 0.0;
  for (double& w : weights) {
    w = weight(random);
    total += w;
  }
  // The mixture's value at each row: the weight of the atoms that hold its intersection.
  std::vector<double> mixture(rows.size(), 0.0);
  for (std::size_t j = 0; j < rows.size(); ++j) {
    for (const std::int32_t r : RowsOf(rows, rows.subsets[j])) {
      mixture[static_cast<std::size_t>(r)] += weights[j] / total;
    }
  }
  std::vector<double> mixed(b.size());
  for (std::size_t r = 0; r < b.size(); ++r) {
    mixed[r] = (1.0 - kShare) * b[r] + kShare * mixture[r];
  }
  return mixed;
}

}  // namespace

ColumnInterval SolveAtomIntervalByColumns(const Question& question, std::int32_t n, std::int32_t m,
                                          const std::vector<Rational>& values, double time_limit,
                                          bool lower_only,
                                          const std::vector<std::uint64_t>& known_atoms) {
  const auto start = std::chrono::steady_clock::now();
  const std::int32_t order = std::min(m, n);
  std::vector<Rational> given = {Rational(1)};
  given.insert(given.end(), values.begin(), values.end());
  const Rows rows = MakeRows(n, order, given);
  ColumnInterval interval;
  if (!rows.no_distribution_reason.empty()) {
    interval.no_distribution_reason = rows.no_distribution_reason;
    interval.seconds = SecondsSince(start);
    return interval;
  }
  std::vector<Rational> b_exact;
  for (const std::size_t place : rows.source) {
    b_exact.push_back(given[place]);
  }
  std::vector<double> b;
  for (const Rational& value : b_exact) {
    b.push_back(NearestDouble(value));
  }
  const ScaledData data = Scaled(b_exact);
  // A share of the time left, or never without a limit.
  auto share = [&](double fraction) {
    if (time_limit <= 0) {
      return Deadline::max();
    }
    const double left = time_limit - SecondsSince(start);
    return DeadlineAfter(std::max(1e-6, left * fraction));
  };
  Master master(rows, question, Mixed(rows, b));
  for (const WideAtom atom : known_atoms) {
    master.Offer(atom);
  }
  const SolveEnd first = master.Solve(Phase::kOne, 1, share(0.4));
  if (first != SolveEnd::kOptimal || master.Objective() > 1e-7) {
    if (first == SolveEnd::kOptimal) {
      // Proved where some duals y give y . b above y . a for every atom: a distribution would
      // make y . b an average of those.
      const std::vector<double> y = master.Duals();
      const std::optional<Rational> least =
          DualBound(master.Gains(y, Phase::kOne, 1), y, b_exact, share(0.5));
      if (least && *least > 0) {
        interval.no_distribution_reason = "the probabilities given fit no distribution of the " +
                                          std::to_string(n) + " events, though those of any " +
                                          std::to_string(std::min(order, 3)) + " of them do";
      }
    }
    interval.basis_changes = master.basis_changes();
    interval.atoms = static_cast<std::int64_t>(master.atoms());
    interval.seconds = SecondsSince(start);
    return interval;
  }
  std::optional<Master::Snapshot> mixed_feasible;
  for (const Side side : {Side::kLower, Side::kUpper}) {
    if (side == Side::kUpper && lower_only) {
      break;
    }
    const int sign = side == Side::kLower ? 1 : -1;
    // The lower side takes half of what is left (all of it alone), the upper all of the rest;
    // each keeps a tenth of its share for the bound that holds where the proof does not come.
    const double part = side == Side::kLower && !lower_only ? 0.5 : 1.0;
    const Deadline steps_deadline = share(0.7 * part);
    const Deadline proof_deadline = share(0.9 * part);
    if (mixed_feasible) {
      master.Restore(std::move(*mixed_feasible));
    }
    // The steps on the mixed data, whose bases are not degenerate; their optimum is then
    // mended for the data themselves, and the steps go on from there, few if any.
    SolveEnd end = master.Solve(Phase::kTwo, sign, steps_deadline);
    std::vector<double> y = master.Duals();
    if (end == SolveEnd::kOptimal) {
      if (side == Side::kLower) {
        mixed_feasible = master.Save();
      }
      master.SetData(b);
      if (master.Mend(steps_deadline)) {
        end = master.Solve(Phase::kTwo, sign, steps_deadline);
        y = master.Duals();
      } else {
        end = SolveEnd::kBrokeDown;
      }
    }
    std::optional<ColumnBound> proved;
    if (end == SolveEnd::kOptimal) {
      proved = Prove(master, rows, question, sign, data, proof_deadline);
    }
    ColumnBound& bound = interval[side];
    if (proved) {
      bound = std::move(*proved);
    } else {
      const std::optional<Rational> least =
          DualBound(master.Gains(y, Phase::kTwo, sign), y, b_exact,
                    share(side == Side::kLower && !lower_only ? 0.1 : 1.0));
      if (!least) {
        continue;
      }
      bound.found = true;
      bound.value = sign * *least;
      bound.value = side == Side::kLower ? std::max(bound.value, Rational(0))
                                         : std::min(bound.value, Rational(1));
    }
  }
  interval.basis_changes = master.basis_changes();
  interval.atoms = static_cast<std::int64_t>(master.atoms());
  interval.seconds = SecondsSince(start);
  return interval;
}

}  // namespace unionbound
