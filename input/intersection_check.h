#pragma once

// The intersections of a file checked against the intersections they contain, while the file is
// read: the probabilities given for a set of events, with those of its subsets, fix by
// inclusion-exclusion the probability of each pattern of those events occurring (an atom), and
// each must be a probability. Pairs and triples are checked atom by atom (the triples where the
// pairs fit in kKeptBytes); a set of four or more events, and a triple whose pairs do not fit,
// against its events: at most the least of their probabilities, at least their sum less k - 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace unionbound {

// A shortfall no larger than this is one that data rounded from doubles can show (the atoms of
// values written with 17 digits, and the values computed in floating point before that): the
// data are taken, with a warning.
inline constexpr double kRoundingSlack = 1e-12;

// Below this the shortfall is the check's own rounding (up to eight values of at most 1 summed in
// doubles), which exact data show too: nothing is said.
inline constexpr double kCheckNoise = 8 * 2.220446049250313e-16;

// The memory the lower orders' values may take, beyond the singles, which are always kept.
inline constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

// One set of events whose atoms are not all probabilities.
struct SetFinding {
  std::int64_t place = -1;  // its number's place in the file, from 0; -1 for none
  double shortfall = 0.0;   // how far below 0 its atom (or its rule) lies
  std::string reason;       // the events, the values and the rule, in words
};

// What the check found among the numbers it was given.
struct SetFindings {
  SetFinding refused;              // the first beyond kRoundingSlack
  SetFinding rounded;              // the first within it
  std::int64_t rounded_count = 0;  // the sets within it
};

// The earlier finding of each kind, and the counts added.
void MergeFindings(SetFindings& into, const SetFindings& other);

// The check of the intersections of n events of orders 1 .. m given in the file's order, in one
// pass on this thread.
SetFindings CheckGivenIntersections(std::int32_t n, std::int32_t m,
                                    const std::vector<double>& values);

// The check of one read of the moment blocks of n events, orders 1 .. m. The singles and the
// values of the lower orders that fit the budget are kept as the read takes them in file order
// (Keep, one caller at a time, before any Check of a later number); Check may then run on any
// thread for the numbers of its chunk.
class IntersectionCheck {
 public:
  IntersectionCheck(std::int32_t n, std::int32_t m, std::size_t kept_bytes = kKeptBytes);

  // Whether the values of block `block` (order block + 1) are kept.
  bool Keeps(std::size_t block) const { return block < kept_.size() && kept_[block].keep; }
  // The next `count` values of block `block`, in file order.
  void Keep(std::size_t block, const double* values, std::int64_t count);

  // Checks `count` values of block `block`, the first of them at `place` in the file, adding
  // what it finds to `found`. Every value of the blocks before must have been kept. Once `found`
  // holds a refusal, nothing more is looked at: a later one could only be said after it.
  void Check(std::size_t block, std::int64_t place, const double* values, std::int64_t count,
             SetFindings& found) const;

  // Whether the triples are checked atom by atom (the pairs are kept).
  bool EveryAtomOfTriples() const { return Keeps(1); }
  bool active() const { return m_ >= 2 && n_ >= 2; }

 private:
  struct Kept {
    bool keep = false;
    std::vector<double> values;
  };

  std::int32_t n_;
  std::int32_t m_;
  std::vector<Kept> kept_;                 // by block
  std::vector<std::int64_t> block_start_;  // the place in the file of each block's first number
};

}  // namespace unionbound
