#pragma once

// unionbound as a library: the sharp lower and upper bounds on P(at least one of n events
// occurs), P(at least R occur) or P(exactly R occur) from the binomial moments S_1 .. S_m,
// computed in exact rational arithmetic as unionbound-batch computes them. Fractions are
// strings ("7/10"), so that this header needs nothing beyond the standard library. Nothing here
// prints; a refusal throws unionbound::Error, which names the argument as this header does.
// unionbound-batch itself renders the Bounds of this header, so its JSON keys are these fields.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "unionbound/questions.h"
#include "unionbound/words.h"

namespace unionbound {

// Unusable arguments or input, in this header's words ("n must be ...", "moments[1]: ..."); a
// file's refusal in the words both programs use.
class Error : public std::invalid_argument {
 public:
  enum class Cause {
    kArgument,      // a count or R outside its range
    kInput,         // data that cannot be used: a moment that is no number, an unreadable file
    kNotReadWhole,  // a file not read whole, refused unless Options::accept_short
    kLayout,        // a file whose count of numbers matches a known wrong layout of the pairs
                    // (with the diagonal, the whole matrix, index columns), named
    kTimeLimit,     // no longer thrown: a run out of time returns the interval it has
                    // (IndividualBounds::gave_up)
  };
  explicit Error(const std::string& message, Cause cause = Cause::kArgument,
                 std::vector<std::string> notes = {})
      : std::invalid_argument(message), cause_(cause), notes_(std::move(notes)), reason_(message) {}
  // The refusal of item `item` (from 0) of a list, such as the moments: the message names it
  // ("moments[1]: ..."), `reason` says what is wrong without naming it, for a face that names
  // the list its own way ("--moments: ...").
  Error(const std::string& message, Cause cause, std::int64_t item, const std::string& reason)
      : std::invalid_argument(message), cause_(cause), item_(item), reason_(reason) {}
  Cause cause() const noexcept { return cause_; }
  // The place of the item refused, or -1 when the refusal is not of one item of a list.
  std::int64_t item() const noexcept { return item_; }
  // The refusal without the item's name; the whole message when there is no item.
  const std::string& reason() const noexcept { return reason_; }
  // What was said of the input before it was refused (where reading stopped, say), each
  // without the program's name, as the batch program prints them before the refusal.
  const std::vector<std::string>& notes() const noexcept { return notes_; }

 private:
  Cause cause_;
  std::vector<std::string> notes_;
  std::int64_t item_ = -1;
  std::string reason_;
};

// The version of the library, "0.4.0".
std::string Version();

// How the bounds are computed.
enum class Method {
  // Exact rational arithmetic throughout, as unionbound-batch computes: the walk judges exact
  // signs, and where its shape finds no bound the general exact simplex decides.
  kExact,
  // As the interactive program unionbound computes, bit for bit: the union's walk in double
  // precision on the sums of a file's numbers as doubles (added in file order), each bound then
  // checked in exact arithmetic from the numbers as written and replaced by the exact optimum
  // where the walk failed or drifted; timed by a clock of whole milliseconds. The union only,
  // from a file, orders up to kLargestFaithfulOrder.
  kFaithfulDouble,
};

// The highest order Method::kFaithfulDouble takes: each test of a basis costs about 2^m.
inline constexpr std::int32_t kLargestFaithfulOrder = 20;

// One sharp bound, as the batch program's JSON reports it.
struct Bound {
  bool found = false;    // false when no distribution has the moments (Status::kInfeasible)
  double value = 0.0;    // the double nearest to the exact optimum; NaN when not found
  std::string fraction;  // the exact optimum, "7/10"; empty when not found
  // The optimal basis: the counts of occurring events that carry the extreme distribution, and
  // that distribution's probability at each, as nearest doubles and exactly.
  std::vector<std::int32_t> basis;
  std::vector<double> solution;
  std::vector<std::string> solution_fractions;
  Status status = Status::kInfeasible;
  // The walk's steps; a jump across a run of equal basis changes counts each change in it.
  std::int64_t basis_changes = 0;
  // The extreme distribution is 0 on some count of its basis, so other bases may be optimal
  // too: the value is the same from each, and another way of solving (the interactive program's
  // walk, or an earlier version) may show another of them. Moments that fix the distribution
  // (fewer points than they could describe) always give one. Method::kExact only.
  bool degenerate = false;
  double seconds = 0.0;  // to the microsecond

  // With Method::kFaithfulDouble, where `value`, `basis` and `solution` are what the walk (or
  // the exact optimum that stood in for it) shows, also where no distribution has the data:
  // `status` is kOptimal, kInfeasible when the exact check proved that no distribution has the
  // data, or kUndecided when no bound was shown and nothing was proved. The three below
  // are what unionbound says of this side, in its words: the lines its numerical routines write
  // on standard output (the final linear solve's), the line the walk's end writes there after
  // both sides ("no feasible solution"; empty for none), and the notes for standard error (the
  // exact check's findings), each without the program's name. Empty with Method::kExact.
  std::string routine_messages;
  std::string end_message;
  std::vector<std::string> notes;
};

// The sharp bounds from the orders 1 .. k alone (Options::by_order), beside the classical
// bounds of that order when they are asked for and bound the question (the union only).
struct OrderRow {
  std::int32_t k = 0;
  Status status = Status::kInfeasible;  // kOptimal when both bounds were found
  Bound lower;
  Bound upper;
  bool classical = false;                                        // whether the next four are given
  double bonferroni = std::numeric_limits<double>::quiet_NaN();  // B_k
  Side bonferroni_side = Side::kUpper;         // kUpper for odd k, kLower for even k
  std::optional<double> dawson_sankoff_lower;  // from k = 2 on
  std::optional<double> kwerel_upper;          // from k = 2 on
};

// One row of the classical bounds shown beside the sharp ones (Options::classical).
struct ClassicalBound {
  std::string name;  // "Bonferroni B2", "Kwerel upper", "sharp lower (this program)", ...
  Side side = Side::kLower;
  double value = std::numeric_limits<double>::quiet_NaN();
  bool tightest = false;  // no finite value of its side is tighter
};

// One bound from every intersection given (Options::individual): the least or the largest
// probability over every distribution on the 2^n atoms (the sets of events that occur together)
// that gives each intersection its probability, not only each sum S_k its value, as far as the
// best method that ran proves it. For n up to 20 the program over the atoms gives the exact
// value; above, the best of the methods that take polynomial time.
struct IndividualBound {
  bool found = false;  // false when no distribution has the intersections (status "infeasible")
  double value = std::numeric_limits<double>::quiet_NaN();  // nearest to the exact value
  std::string fraction;                                     // the exact value; empty if none
  Status status = Status::kInfeasible;
  // The method that gave it: "every atom" (the exact optimum), "each event's sums", "sharp from
  // the sums", or a classical bound's name; empty if none.
  std::string method;
  // For "every atom": the atoms of positive probability in a distribution that attains it, and
  // the program's basis changes; 0 for the other methods.
  std::int64_t atoms = 0;
  std::int64_t basis_changes = 0;
  double seconds = 0.0;  // of the method that gave it, to the microsecond
  // Proved sharp: some distribution with the intersections given attains it ("every atom", or the
  // sums' bounds where they are one value). A bound from the other methods holds but may not be
  // attained.
  bool sharp = false;
};

// What one method proves, exactly.
struct IndividualMethod {
  std::string name;  // as IndividualBound::method
  Side side = Side::kLower;
  double value = std::numeric_limits<double>::quiet_NaN();
  std::string fraction;
  bool tightest = false;  // the bound of its side that the interval takes
  // False for a bound beyond [0, 1], which says no more than 1 or 0 would (Hunter-Worsley's
  // upper bound can be 4.29); `value` keeps what the formula gives.
  bool informative = true;
};

struct IndividualBounds {
  bool given = false;  // Options::individual was asked for
  IndividualBound lower;
  IndividualBound upper;
  // Every method that ran, lower and upper: "every atom" (n up to 20), "each event's sums",
  // "sharp from the sums", then for the union "largest event", "de Caen",
  // "Kuai-Alajaji-Takahara", "Hunter-Worsley" and (m >= 3) "hypertree". Empty when infeasible.
  std::vector<IndividualMethod> methods;
  // Why the intersections fit no distribution, naming the first events (from 1) found to
  // disagree; empty when both bounds were found.
  std::string no_distribution_reason;
  // Options::tolerance when one above 0 was given, nearest and exact: the bounds are then over
  // every distribution that gives each intersection a probability within it of the value given.
  double tolerance = 0.0;
  std::string tolerance_fraction;
  // Where the intersections fit no distribution as given (and n, m are within the program over
  // the atoms): the least tolerance with which they fit, an exact fraction; empty otherwise, and
  // where that tolerance is beyond what the values' rounding explains (the reason then says what
  // more likely went wrong).
  std::string smallest_tolerance;
  // Where Options::time_limit ran out before the program over the atoms proved the interval:
  // why, with the limit ("no optimum was proved within the time allowed (60 s)"); the bounds are
  // then the best the other methods give (with what the program by columns found), each side
  // not proved sharp has Status::kTimeLimit. Empty otherwise. The batch program ends with exit
  // status 7 after its report.
  std::string gave_up;
};

// What is asked besides the moments.
struct Options {
  Probability probability = Union();
  bool by_order = false;   // Bounds::by_order
  bool classical = false;  // Bounds::classical, for the union
  // Bounds::individual, from a file or SharpBoundsFromIntersections: the sums alone have no
  // intersections to give. Every intersection is kept exactly; a file of more than memory holds
  // is refused.
  bool individual = false;
  // A file that was not read whole (reading stopped at a word that is not a number, or the file
  // ended early) is refused with Error::Cause::kNotReadWhole; with accept_short the last number
  // read stands for the rest, as in the interactive program, and the notes say so.
  bool accept_short = false;
  Method method = Method::kExact;
  // With individual: data known to within this, a decimal or a fraction as a moment is written
  // ("1e-15"); the bounds from every intersection are then over every distribution that gives
  // each intersection a probability within it of the value given, from the program over the
  // atoms alone. Empty or "0": the values as given.
  std::string tolerance;
  // With individual: the seconds the program over the atoms may take before it gives up
  // (IndividualBounds::gave_up says so); 0 for no limit.
  double time_limit = 60.0;
  // Called while a file is read with the bytes read so far, from one reading thread at a time.
  std::function<void(std::int64_t)> progress;
};

struct Bounds {
  std::int32_t n = 0;
  std::int32_t m = 0;  // the orders given; only 0 .. min(m, n) enter the bounds
  Probability probability;
  // S_0 .. S_m, nearest doubles (infinite beyond a double); with Method::kFaithfulDouble the
  // sums of the file's numbers as doubles, in file order.
  std::vector<double> S;
  std::vector<std::string> S_fractions;  // S_0 .. S_m exactly
  Bound lower;
  Bound upper;
  std::vector<OrderRow> by_order;         // with Options::by_order: k = 1 .. min(m, n)
  std::vector<ClassicalBound> classical;  // with Options::classical, for the union
  IndividualBounds individual;            // with Options::individual
  // What the batch program would say on standard error without refusing: a short file, orders
  // above n. Each without the program's name.
  std::vector<std::string> notes;
  // False when a file was not read whole (reading stopped at a word that is not a number, or the
  // file ended early) and Options::accept_short let the last number read stand for the rest.
  bool read_whole = true;
  // When a file was not read whole: where reading stopped and why, or how many of the numbers
  // needed it gave ("reading \"prob.txt\" stopped at line 2, column 12, at \",25\", which is
  // not a number: ..."); empty otherwise.
  std::string not_read_whole_reason;
  // When a bound was not found: why the data fit no probability distribution, as far as a plain
  // look tells (the first number that is no probability, a moment out of reach); empty when
  // both were found or no plain reason shows.
  std::string no_distribution_reason;
};

// The bounds from S_1 .. S_m written as the batch program's --moments takes them: decimals as
// written ("0.1" is 1/10, "1e-3") or fractions of two ("83/22").
Bounds SharpBounds(std::int32_t n, const std::vector<std::string>& moments,
                   Probability probability = Union());

// The same from doubles, each taken as the shortest decimal that reads back as it (0.1 is 1/10,
// as a script writes it), so that the result is the batch program's on the printed numbers. A
// name of its own: with one overload, SharpBounds(3, {"3/2", "3/4"}) would be ambiguous, two
// pointers being an iterator range for a vector of doubles too.
Bounds SharpBoundsFromDoubles(std::int32_t n, const std::vector<double>& moments,
                              Probability probability = Union());

// The bounds from a file of intersection probabilities of orders 1 .. m, as prob.txt of
// unionbound and --prob of the batch program: the exact sum of each block as written.
Bounds SharpBoundsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                           Probability probability = Union());

// The same with more asked than the question. Method::kFaithfulDouble is taken from a file
// only, for the union alone (no by_order, classical or individual).
Bounds SharpBounds(std::int32_t n, const std::vector<std::string>& moments, const Options& options);
Bounds SharpBoundsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                           const Options& options);

// The bounds from the probability of each intersection of up to m of the n events, one per
// subset in the order of prob.txt (order 1: {1}, {2}, ..; order 2: {1,2}, {1,3}, .., {2,3}, ..),
// each written as SharpBounds takes a moment; their sums per order are the moments. With
// Options::individual, the bounds from every intersection too.
Bounds SharpBoundsFromIntersections(std::int32_t n, std::int32_t m,
                                    const std::vector<std::string>& probabilities,
                                    const Options& options = {});

// How a computation went, decided here for every face: the batch program's exit status and the
// Python and R results' success, status and message.
struct Outcome {
  enum class Status {
    kAnswered = 0,        // both bounds found (with a tolerance: the bounds that allow for it)
    kNoDistribution = 1,  // the data, or the intersections themselves, fit no distribution
    kTimeLimit = 2,       // the time ran out before every intersection's bounds were proved
  };
  Status status = Status::kAnswered;
  // The status in words, with the reason where there is one: "both bounds found", "the data fit
  // no probability distribution: ...".
  std::string message;

  bool success() const { return status == Status::kAnswered; }
};

Outcome OutcomeOf(const Bounds& bounds);

// The binomial moments S_1 .. S_m of such a file, as exact fractions; a file not read whole is
// refused unless `accept_short`.
std::vector<std::string> MomentsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                                         bool accept_short = false);

}  // namespace unionbound
