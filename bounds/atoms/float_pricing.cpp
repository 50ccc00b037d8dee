#include "bounds/atoms/float_pricing.h"

#include <algorithm>
#include <utility>

namespace unionbound::atoms {
namespace {

// How far the costs move for the dual steps, times a share of each atom's own.
constexpr double kCostShift = 1e-6;
// Working sets below this are priced whole at every step.
constexpr std::size_t kWholePricing = 512;

// A number in [0.5, 1.5) of the atom's own (splitmix64 of it).
double Share(Column atom) {
  std::uint64_t z = static_cast<std::uint64_t>(atom) + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return 0.5 + static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The sum of y over the rows, in four running sums: one sum waits on each addition before the
// next, and pricing the working atoms is most of the time of a step.
double SumOver(const std::vector<double>& y, const std::vector<std::int32_t>& rows) {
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

}  // namespace

FloatPricing::FloatPricing(const AtomData& data, const FloatBasis& basis)
    : data_(data), basis_(basis), in_working_(static_cast<std::size_t>(data.atoms()), 0) {}

void FloatPricing::Work(Column atom) {
  if (!in_working_[static_cast<std::size_t>(atom)]) {
    in_working_[static_cast<std::size_t>(atom)] = 1;
    working_.push_back(atom);
    working_rows_.push_back(RowsOf(data_, atom));
  }
}

double FloatPricing::RowEntry(std::size_t r, std::size_t k) const {
  double sum = 0.0;
  for (const std::int32_t row : working_rows_[k]) {
    sum += basis_.InverseEntry(r, static_cast<std::size_t>(row));
  }
  return sum;
}

void FloatPricing::MoveCosts(const Objective& objective) {
  moved_costs_.resize(static_cast<std::size_t>(data_.atoms()));
  for (Column atom = 0; atom < data_.atoms(); ++atom) {
    moved_costs_[static_cast<std::size_t>(atom)] =
        Cost(data_, objective, atom) + kCostShift * Share(atom);
  }
}

double FloatPricing::CostOf(const Objective& objective, Column column) const {
  if (!moved_costs_.empty() && !data_.Artificial(column)) {
    return moved_costs_[static_cast<std::size_t>(column)];
  }
  return Cost(data_, objective, column);
}

double FloatPricing::BasicObjective(const Objective& objective) const {
  double sum = 0.0;
  for (std::size_t i = 0; i < basis_.size(); ++i) {
    sum += CostOf(objective, basis_.basic()[i]) * basis_.x(i);
  }
  return sum;
}

const std::vector<double>& FloatPricing::KeptDuals(const Objective& objective) {
  if (duals_objective_ != &objective) {
    duals_ = Duals(objective);
    duals_objective_ = &objective;
    duals_updated_ = false;
  }
  return duals_;
}

std::vector<double> FloatPricing::Duals(const Objective& objective) const {
  const std::size_t size = basis_.size();
  std::vector<double> y(size, 0.0);
  for (std::size_t i = 0; i < size; ++i) {
    const double cost = CostOf(objective, basis_.basic()[i]);
    if (cost == 0.0) {
      continue;
    }
    for (std::size_t j = 0; j < size; ++j) {
      y[j] += cost * basis_.InverseEntry(i, j);
    }
  }
  return y;
}

double FloatPricing::ReducedBeforePivot(Column entering) const {
  double reduced = 0.0;
  if (duals_objective_ != nullptr) {
    reduced = CostOf(*duals_objective_, entering);
    for (const std::int32_t row : RowsOf(data_, entering)) {
      reduced -= duals_[static_cast<std::size_t>(row)];
    }
  }
  return reduced;
}

void FloatPricing::MoveDuals(double reduced, const double* pivot_row) {
  if (duals_objective_ != nullptr) {
    for (std::size_t j = 0; j < basis_.size(); ++j) {
      duals_[j] += reduced * pivot_row[j];
    }
    duals_updated_ = true;
  }
}

// A large working set is priced a part at a time, round from where the last step left off: the
// best of the first part with an improving atom enters. Pricing every working atom at every step
// cost three quarters of the time at n = 16, where the parts keep the number of steps about the
// same.
Column FloatPricing::BestWorking(const Objective& objective, const std::vector<double>& y,
                                 bool careful) {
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
    if (basis_.IsBasic(atom)) {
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

bool FloatPricing::PriceAll(const Objective& objective, const std::vector<double>& y) {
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
  const std::size_t most = std::max<std::size_t>(32, basis_.size());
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

}  // namespace unionbound::atoms
