#include "bounds/atom_columns.h"

#include <algorithm>
#include <bit>

#include "bounds/atom_program.h"

namespace unionbound::atoms {

bool Counted(const Question& question, std::uint32_t atom) {
  const std::int32_t k = std::popcount(atom);
  return CountsAtLeast(question) ? k >= CountedFrom(question) : k == question.r;
}

AtomData MakeData(const Question& question, std::int32_t n, std::int32_t order,
                  const std::vector<Rational>& values) {
  AtomData data;
  data.n = n;
  data.order = order;
  data.question = question;
  data.rows = {0};
  const std::vector<std::uint32_t> subsets = SubsetsInFileOrder(n, order);
  data.rows.insert(data.rows.end(), subsets.begin(), subsets.end());
  data.row_of.assign(static_cast<std::size_t>(data.atoms()), -1);
  data.counted.resize(static_cast<std::size_t>(data.atoms()));
  for (std::uint32_t atom = 0; atom < data.counted.size(); ++atom) {
    data.counted[atom] = Counted(question, atom) ? 1 : 0;
  }
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    data.row_of[data.rows[i]] = static_cast<std::int32_t>(i);
  }
  data.scale = 1;
  for (const Rational& value : values) {
    data.scale = lcm(data.scale, value.get_den());
  }
  data.b = {1.0};
  data.b_scaled = {data.scale};
  for (const Rational& value : values) {
    data.b.push_back(NearestDouble(value));
    data.b_scaled.push_back(value.get_num() * (data.scale / value.get_den()));
  }
  return data;
}

std::vector<std::int32_t> RowsOf(const AtomData& data, Column column) {
  if (data.Artificial(column)) {
    return {static_cast<std::int32_t>(column - data.atoms())};
  }
  const auto atom = static_cast<std::uint32_t>(column);
  // Each subset with its size beside it: counting its bits each time cost more than the rest.
  std::vector<std::uint32_t> subsets = {0};
  std::vector<std::int32_t> sizes = {0};
  for (std::uint32_t rest = atom; rest != 0; rest &= rest - 1) {
    const std::uint32_t bit = rest & (~rest + 1);
    const std::size_t before = subsets.size();
    for (std::size_t k = 0; k < before; ++k) {
      if (sizes[k] < data.order) {
        subsets.push_back(subsets[k] | bit);
        sizes.push_back(sizes[k] + 1);
      }
    }
  }
  std::vector<std::int32_t> rows(subsets.size());
  for (std::size_t k = 0; k < subsets.size(); ++k) {
    rows[k] = data.row_of[subsets[k]];
  }
  return rows;
}

int Cost(const AtomData& data, const Objective& objective, Column column) {
  if (objective.phase_one) {
    return data.Artificial(column) ? 1 : 0;
  }
  if (data.Artificial(column) || !data.counted[static_cast<std::size_t>(column)]) {
    return 0;
  }
  return objective.goal == Goal::kMinimum ? 1 : -1;
}

std::vector<Column> ArtificialBasis(const AtomData& data) {
  std::vector<Column> basic(data.size());
  for (std::size_t i = 0; i < basic.size(); ++i) {
    basic[i] = data.atoms() + static_cast<Column>(i);
  }
  return basic;
}

std::vector<Column> GivenAtomsBasis(const AtomData& data) {
  return std::vector<Column>(data.rows.begin(), data.rows.end());
}

std::vector<Goal> GivenAtomsDualFeasible(const AtomData& data) {
  const std::int32_t n = data.n;
  std::vector<std::int64_t> count(static_cast<std::size_t>(n) + 1);
  for (std::int32_t k = 0; k <= n; ++k) {
    count[static_cast<std::size_t>(k)] =
        Counted(data.question, (std::uint32_t{1} << k) - 1) ? 1 : 0;
  }
  // The forward differences of the count at 0, up to order m.
  std::vector<std::int64_t> differences;
  std::vector<std::int64_t> row = count;
  for (std::int32_t j = 0; j <= data.order; ++j) {
    differences.push_back(row[0]);
    for (std::size_t k = 0; k + 1 < row.size(); ++k) {
      row[k] = row[k + 1] - row[k];
    }
    row.pop_back();
  }
  bool at_or_above = true;
  bool at_or_below = true;
  for (std::int32_t k = 0; k <= n; ++k) {
    std::int64_t kept = 0;
    std::int64_t binomial = 1;  // C(k, j)
    for (std::int32_t j = 0; j <= data.order; ++j) {
      kept += binomial * differences[static_cast<std::size_t>(j)];
      binomial = binomial * (k - j) / (j + 1);
    }
    const std::int64_t remainder = count[static_cast<std::size_t>(k)] - kept;
    at_or_above = at_or_above && remainder >= 0;
    at_or_below = at_or_below && remainder <= 0;
  }
  std::vector<Goal> goals;
  if (at_or_above) {
    goals.push_back(Goal::kMinimum);
  }
  if (at_or_below) {
    goals.push_back(Goal::kMaximum);
  }
  return goals;
}

namespace {

// sum over the subsets T of each atom of values[T], for all atoms at once: n passes over 2^n,
// bit by bit upwards. The low bits go through each block of 2^12 atoms (32 KiB) while it stays in
// the cache; the high bits, with the atoms as rows of a block each, go through a strip of 64
// columns of all rows at a time. Each value sees the same additions in the same order as in n
// whole passes, which read and wrote all 2^n values n times.
void SubsetSums(std::vector<double>& values, std::int32_t n) {
  const std::size_t atoms = values.size();
  double* v = values.data();
  const std::int32_t low = std::min(n, 12);
  const std::size_t block = std::size_t{1} << low;
  for (std::size_t base = 0; base < atoms; base += block) {
    for (std::int32_t bit = 0; bit < low; ++bit) {
      const std::size_t step = std::size_t{1} << bit;
      for (std::size_t start = base; start < base + block; start += 2 * step) {
        for (std::size_t j = start; j < start + step; ++j) {
          v[j + step] += v[j];
        }
      }
    }
  }
  const std::size_t rows = atoms / block;
  const std::size_t strip = std::min<std::size_t>(block, 64);
  for (std::size_t column = 0; column < block; column += strip) {
    for (std::int32_t bit = low; bit < n; ++bit) {
      const std::size_t step = std::size_t{1} << (bit - low);
      for (std::size_t start = 0; start < rows; start += 2 * step) {
        for (std::size_t row = start; row < start + step; ++row) {
          const double* from = v + row * block + column;
          double* to = v + (row + step) * block + column;
          for (std::size_t j = 0; j < strip; ++j) {
            to[j] += from[j];
          }
        }
      }
    }
  }
}

}  // namespace

std::vector<double> SpreadOverAtoms(const AtomData& data, const std::vector<double>& by_row) {
  std::vector<double> values(static_cast<std::size_t>(data.atoms()), 0.0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    values[data.rows[i]] = by_row[i];
  }
  SubsetSums(values, data.n);
  return values;
}

}  // namespace unionbound::atoms
