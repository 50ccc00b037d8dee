#include "bounds/atoms/atom_columns.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "bounds/atoms/atom_parts.h"
#include "bounds/atoms/given_subsets.h"

namespace unionbound::atoms {

bool Counted(const Question& question, std::uint32_t atom) {
  const std::int32_t k = std::popcount(atom);
  return Counts(question, k);
}

AtomData MakeData(const Question& question, std::int32_t n, std::int32_t order,
                  const std::vector<Rational>& values, const Rational& tolerance) {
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
  data.scale = tolerance.get_den();
  for (const Rational& value : values) {
    data.scale = lcm(data.scale, value.get_den());
  }
  data.tolerance_scaled = tolerance.get_num() * (data.scale / tolerance.get_den());
  data.b = {1.0};
  data.b_scaled = {data.scale};
  for (const Rational& value : values) {
    data.b.push_back(NearestDouble(value));
    data.b_scaled.push_back(value.get_num() * (data.scale / value.get_den()));
  }
  return data;
}

std::vector<std::int32_t> RowsOf(const AtomData& data, Column column) {
  if (data.Slack(column)) {
    return {static_cast<std::int32_t>(data.RowOfSlack(column))};
  }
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
  if (data.Slack(column)) {
    return 0;
  }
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

namespace {

// The goals for which the basis of the atoms of up to `order` events (artificial columns in the
// rows above) is dual feasible: where what the count's Newton series keeps beyond `order` has one
// sign at every number of events.
std::vector<Goal> DualFeasibleGoals(const AtomData& data, std::int32_t order) {
  const std::int32_t n = data.n;
  std::vector<std::int64_t> count(static_cast<std::size_t>(n) + 1);
  for (std::int32_t k = 0; k <= n; ++k) {
    count[static_cast<std::size_t>(k)] =
        Counted(data.question, (std::uint32_t{1} << k) - 1) ? 1 : 0;
  }
  // The forward differences of the count at 0, up to `order`.
  std::vector<std::int64_t> differences;
  std::vector<std::int64_t> row = count;
  for (std::int32_t j = 0; j <= order; ++j) {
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
    for (std::int32_t j = 0; j <= order; ++j) {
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

}  // namespace

std::vector<Goal> GivenAtomsDualFeasible(const AtomData& data) {
  return DualFeasibleGoals(data, data.order);
}

std::vector<Column> LowerOrderBasis(const AtomData& data) {
  std::vector<Column> basic(data.size());
  for (std::size_t i = 0; i < basic.size(); ++i) {
    basic[i] = std::popcount(data.rows[i]) < data.order ? Column{data.rows[i]}
                                                        : data.atoms() + static_cast<Column>(i);
  }
  return basic;
}

std::vector<Goal> LowerOrderDualFeasible(const AtomData& data) {
  return DualFeasibleGoals(data, data.order - 1);
}

namespace {

// The low bits of an atom that SpreadOverAtoms sums within a block of the cache (2^12 doubles,
// 32 KiB); the high bits number the blocks.
std::int32_t LowBits(std::int32_t n) {
  return std::min(n, 12);
}

// The sums over the low bits within one block, bit by bit upwards: the first three bits eight
// values at a time in registers (their loops over one, two and four values cost more than the
// additions), in the same order as bit by bit.
void LowSubsetSums(double* block_values, std::size_t block, std::int32_t low) {
  std::int32_t bit = 0;
  if (low >= 3) {
    for (std::size_t start = 0; start < block; start += 8) {
      double* x = block_values + start;
      x[1] += x[0];
      x[3] += x[2];
      x[5] += x[4];
      x[7] += x[6];
      x[2] += x[0];
      x[3] += x[1];
      x[6] += x[4];
      x[7] += x[5];
      x[4] += x[0];
      x[5] += x[1];
      x[6] += x[2];
      x[7] += x[3];
    }
    bit = 3;
  }
  for (; bit < low; ++bit) {
    const std::size_t step = std::size_t{1} << bit;
    for (std::size_t start = 0; start < block; start += 2 * step) {
      for (std::size_t j = start; j < start + step; ++j) {
        block_values[j + step] += block_values[j];
      }
    }
  }
}

// Which blocks hold something before each high bit: filled_at[k] before the k-th.
std::vector<std::vector<char>> FilledBeforeEachBit(std::vector<char> filled, std::int32_t low,
                                                   std::int32_t n) {
  std::vector<std::vector<char>> filled_at;
  for (std::int32_t bit = low; bit < n; ++bit) {
    filled_at.push_back(filled);
    const std::size_t step = std::size_t{1} << (bit - low);
    for (std::size_t row = 0; row < filled.size(); ++row) {
      if ((row & step) == 0 && filled_at.back()[row]) {
        filled[row | step] = 1;
      }
    }
  }
  filled_at.push_back(std::move(filled));
  return filled_at;
}

// One high bit's sum for one pair of blocks in a strip: `from` added into `to`, or copied where
// `to` holds nothing yet; nothing where `from` holds nothing.
void AddBlock(const double* from, double* to, bool from_filled, bool to_filled, std::size_t strip) {
  if (!from_filled) {
    return;
  }
  if (to_filled) {
    for (std::size_t j = 0; j < strip; ++j) {
      to[j] += from[j];
    }
  } else {
    std::copy(from, from + strip, to);
  }
}

// Two high bits at once for four blocks b, b + step, b + 2 step and b + 3 step in a strip, where
// all four hold something: each value is read and written once for both bits, with the additions
// of the two bits one after the other in the same order.
void AddFourBlocks(double* b0, double* b1, double* b2, double* b3, std::size_t strip) {
  for (std::size_t j = 0; j < strip; ++j) {
    const double x0 = b0[j];
    const double x1 = b1[j] + x0;
    const double x2 = b2[j];
    const double x3 = b3[j] + x2;
    b1[j] = x1;
    b2[j] = x2 + x0;
    b3[j] = x3 + x1;
  }
}

// Then over the high bits, with the blocks as rows, for the columns [first, last) of every block,
// a strip of 64 columns of all rows at a time, two bits at a time. A block that is still all
// zeros adds nothing and is passed over, and one that has had nothing added yet takes a copy: the
// intersections given fill few blocks (those of at most m high events) and the rest fill as the
// bits go by.
void HighSubsetSums(double* v, std::size_t block, std::int32_t low, std::int32_t n,
                    const std::vector<std::vector<char>>& filled_at,
                    const std::vector<std::pair<std::size_t, double>>& constant_blocks,
                    std::size_t first, std::size_t last) {
  const std::size_t rows = filled_at.front().size();
  const std::size_t strip = std::min<std::size_t>(block, 64);
  const auto at = [&](std::size_t row, std::size_t column) { return v + row * block + column; };
  for (std::size_t column = first; column < last; column += strip) {
    // Filled here, strip by strip, rather than whole beforehand: the strip is in the cache.
    for (const auto& [row, value] : constant_blocks) {
      std::fill(at(row, column), at(row, column) + strip, value);
    }
    std::int32_t bit = low;
    for (; bit + 1 < n; bit += 2) {
      const std::vector<char>& before = filled_at[static_cast<std::size_t>(bit - low)];
      const std::vector<char>& between = filled_at[static_cast<std::size_t>(bit + 1 - low)];
      const std::size_t step = std::size_t{1} << (bit - low);
      for (std::size_t start = 0; start < rows; start += 4 * step) {
        for (std::size_t r0 = start; r0 < start + step; ++r0) {
          const std::size_t r1 = r0 + step;
          const std::size_t r2 = r1 + step;
          const std::size_t r3 = r2 + step;
          if (before[r0] && before[r1] && before[r2] && before[r3]) {
            AddFourBlocks(at(r0, column), at(r1, column), at(r2, column), at(r3, column), strip);
            continue;
          }
          // The blocks of one group meet only each other on these two bits.
          AddBlock(at(r0, column), at(r1, column), before[r0], before[r1], strip);
          AddBlock(at(r2, column), at(r3, column), before[r2], before[r3], strip);
          AddBlock(at(r0, column), at(r2, column), between[r0], between[r2], strip);
          AddBlock(at(r1, column), at(r3, column), between[r1], between[r3], strip);
        }
      }
    }
    if (bit < n) {
      const std::vector<char>& before = filled_at[static_cast<std::size_t>(bit - low)];
      const std::size_t step = std::size_t{1} << (bit - low);
      for (std::size_t start = 0; start < rows; start += 2 * step) {
        for (std::size_t row = start; row < start + step; ++row) {
          AddBlock(at(row, column), at(row + step, column), before[row], before[row + step], strip);
        }
      }
    }
  }
}

}  // namespace

// The sums go through each block of 2^12 atoms (the low bits) while it stays in the cache, then
// through strips of all blocks (the high bits). Blocks that hold no given intersection start as
// zeros and are passed over until the high bits reach them; a block whose one intersection has
// no low event (most of them, with m high events) holds its value at every atom. Each value sees
// the same additions in the same order as in n whole passes over all 2^n, but those of zeros.
void SpreadOverAtoms(const AtomData& data, const double* by_row, std::vector<double>& into,
                     PartRunner& runner) {
  const auto atoms = static_cast<std::size_t>(data.atoms());
  const std::int32_t low = LowBits(data.n);
  const std::size_t block = std::size_t{1} << low;
  const std::size_t rows = atoms / block;
  into.resize(atoms);
  double* v = into.data();
  std::vector<char> filled(rows, 0);
  std::vector<char> low_events(rows, 0);
  for (const std::uint32_t row : data.rows) {
    filled[row >> low] = 1;
    low_events[row >> low] |= (row & (block - 1)) != 0 ? 1 : 0;
  }
  std::vector<std::size_t> summed;  // the blocks the low bits are summed in
  for (std::size_t b = 0; b < rows; ++b) {
    if (low_events[b]) {
      std::fill(v + b * block, v + (b + 1) * block, 0.0);
      summed.push_back(b);
    }
  }
  // A block whose one intersection has no low event holds its value at every atom.
  std::vector<std::pair<std::size_t, double>> constant_blocks;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::size_t b = data.rows[i] >> low;
    if (low_events[b]) {
      v[data.rows[i]] = by_row[i];
    } else {
      constant_blocks.emplace_back(b, by_row[i]);
    }
  }
  const std::size_t parts = PartsFor(atoms);
  runner.Run(parts, [&](std::size_t part) {
    const auto [first, last] = PartOf(summed.size(), part, parts);
    for (std::size_t k = first; k < last; ++k) {
      LowSubsetSums(v + summed[k] * block, block, low);
    }
  });
  if (low == data.n) {
    return;
  }
  const std::vector<std::vector<char>> filled_at =
      FilledBeforeEachBit(std::move(filled), low, data.n);
  const std::size_t strips = block / 64;
  runner.Run(parts, [&](std::size_t part) {
    const auto [first, last] = PartOf(strips, part, parts);
    HighSubsetSums(v, block, low, data.n, filled_at, constant_blocks, first * 64, last * 64);
  });
  // Blocks no intersection reaches (none, while the empty one is given): zeros.
  for (std::size_t row = 0; row < rows; ++row) {
    if (!filled_at.back()[row]) {
      std::fill(v + row * block, v + (row + 1) * block, 0.0);
    }
  }
}

std::vector<double> SpreadOverAtoms(const AtomData& data, const std::vector<double>& by_row) {
  std::vector<double> values;
  PartRunner runner;
  SpreadOverAtoms(data, by_row.data(), values, runner);
  return values;
}

}  // namespace unionbound::atoms
