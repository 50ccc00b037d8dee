#pragma once

// Every public field of the results, described once: its name, the faces that show it under
// that name (the batch program's JSON, the Python and R results), what it holds, and when those
// faces show it as null or leave it out. The JSON writer and the bindings walk these lists, and a
// test holds the structs' own fields to them, so that a new field appears in every face.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "unionbound/unionbound.h"

namespace unionbound {

// Where a field is shown besides the C++ struct.
enum class Faces {
  kEvery,    // a JSON key, a Python attribute and an R element of its name
  kCppOnly,  // said another way in the faces (a bound not found has a null value), or the
             // interactive program's alone (Method::kFaithfulDouble, which neither face runs)
};

// How a bound within a row of a table is shown there (the by-order rows of the JSON and of R).
enum class Shape {
  kWhole,              // as the value it is: a bound is an object of its own fields
  kValueThenFraction,  // its value under its name, and its fraction under name + "_fraction"
                       // after the last of the row's fields of this shape
};

// One field of T, for the faces that show it.
template <class T>
struct Field {
  const char* name;
  Faces faces;
  const char* description;
  // Where these hold, the faces show null (None, NULL) for the field, or leave it out.
  bool (*null_when)(const T&) = nullptr;
  bool (*left_out_when)(const T&) = nullptr;
  Shape shape = Shape::kWhole;
};

// Whether a field's type is a list, or a value that is there or not: what the walkers that turn
// the fields into another face's values tell apart.
template <class T>
struct IsVectorField : std::false_type {};
template <class T>
struct IsVectorField<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptionalField : std::false_type {};
template <class T>
struct IsOptionalField<std::optional<T>> : std::true_type {};

// Calls visit(field, member) for every field of T, in the order of the struct.
template <class T>
struct FieldList;

template <>
struct FieldList<Bound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<Bound>;
    constexpr auto kNotFound = +[](const Bound& b) { return !b.found; };
    visit(F{"found", Faces::kCppOnly, "Whether the bound exists."}, &Bound::found);
    visit(F{"value", Faces::kEvery,
            "The bound: the double nearest to it, or the fraction itself in exact arithmetic; "
            "null when no bound exists.",
            kNotFound},
          &Bound::value);
    visit(
        F{"fraction", Faces::kEvery,
          "The exact bound as a fraction such as \"7/10\"; null when no bound exists.", kNotFound},
        &Bound::fraction);
    visit(F{"basis", Faces::kEvery,
            "The numbers of occurring events that the extreme distribution puts weight on."},
          &Bound::basis);
    visit(F{"solution", Faces::kEvery,
            "The extreme distribution on the basis, in the basis's order."},
          &Bound::solution);
    visit(F{"solution_fractions", Faces::kEvery, "The same, each as an exact fraction."},
          &Bound::solution_fractions);
    visit(F{"status", Faces::kEvery,
            "\"optimal\", or \"infeasible\" when the data fit no distribution."},
          &Bound::status);
    visit(F{"basis_changes", Faces::kEvery, "How many steps the walk took."},
          &Bound::basis_changes);
    visit(F{"degenerate", Faces::kEvery,
            "The extreme distribution is 0 somewhere on its basis, so other bases may be "
            "optimal too (the value is the same from each)."},
          &Bound::degenerate);
    visit(F{"seconds", Faces::kEvery, "How long finding this bound took."}, &Bound::seconds);
    visit(F{"routine_messages", Faces::kCppOnly,
            "The interactive program's numerical routines' lines."},
          &Bound::routine_messages);
    visit(F{"end_message", Faces::kCppOnly, "The line the interactive program's walk ends with."},
          &Bound::end_message);
    visit(F{"notes", Faces::kCppOnly, "The interactive program's notes on this side."},
          &Bound::notes);
  }
};

template <>
struct FieldList<OrderRow> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<OrderRow>;
    constexpr auto kNoClassical = +[](const OrderRow& row) { return !row.classical; };
    visit(F{"k", Faces::kEvery, "The largest order used."}, &OrderRow::k);
    visit(F{"status", Faces::kEvery,
            "\"optimal\", or \"infeasible\" when S_1 .. S_k fit no distribution."},
          &OrderRow::status);
    visit(F{"lower", Faces::kEvery, "The sharp lower bound from S_1 .. S_k.", nullptr, nullptr,
            Shape::kValueThenFraction},
          &OrderRow::lower);
    visit(F{"upper", Faces::kEvery, "The sharp upper bound from S_1 .. S_k.", nullptr, nullptr,
            Shape::kValueThenFraction},
          &OrderRow::upper);
    visit(F{"classical", Faces::kCppOnly, "Whether the next four are given."},
          &OrderRow::classical);
    visit(F{"bonferroni", Faces::kEvery,
            "B_k, an upper bound for odd k and a lower bound for even k.", nullptr, kNoClassical},
          &OrderRow::bonferroni);
    visit(F{"bonferroni_side", Faces::kEvery, "\"upper\" or \"lower\", the side B_k bounds.",
            nullptr, kNoClassical},
          &OrderRow::bonferroni_side);
    visit(F{"dawson_sankoff_lower", Faces::kEvery, "The Dawson-Sankoff lower bound, from k = 2 on.",
            nullptr, kNoClassical},
          &OrderRow::dawson_sankoff_lower);
    visit(F{"kwerel_upper", Faces::kEvery, "Kwerel's upper bound, from k = 2 on.", nullptr,
            kNoClassical},
          &OrderRow::kwerel_upper);
  }
};

template <>
struct FieldList<ClassicalBound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<ClassicalBound>;
    visit(F{"name", Faces::kEvery,
            "The bound's name, as the batch program's --classical table has it."},
          &ClassicalBound::name);
    visit(F{"side", Faces::kEvery, "\"lower\" or \"upper\"."}, &ClassicalBound::side);
    visit(F{"value", Faces::kEvery, "The bound; NaN where it is not defined for these data."},
          &ClassicalBound::value);
    visit(F{"tightest", Faces::kEvery, "Whether it is the tightest classical bound of its side."},
          &ClassicalBound::tightest);
  }
};

template <>
struct FieldList<IndividualBound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<IndividualBound>;
    constexpr auto kNotFound = +[](const IndividualBound& b) { return !b.found; };
    visit(F{"found", Faces::kCppOnly, "Whether the bound exists."}, &IndividualBound::found);
    visit(F{"value", Faces::kEvery,
            "The bound, as a sharp bound's value; null when the intersections fit no "
            "distribution.",
            kNotFound},
          &IndividualBound::value);
    visit(F{"fraction", Faces::kEvery, "The exact bound as a fraction; null when there is none.",
            kNotFound},
          &IndividualBound::fraction);
    visit(F{"status", Faces::kEvery,
            "\"optimal\", \"infeasible\", or \"time_limit\" where the time limit ran out before "
            "the side was proved (the bound holds, but is the best the other methods give)."},
          &IndividualBound::status);
    visit(F{"method", Faces::kEvery,
            "The method that gave it: \"every atom\" (the exact optimum), \"each event's sums\", "
            "\"sharp from the sums\", or a classical bound's name; null when there is no bound.",
            kNotFound},
          &IndividualBound::method);
    visit(F{"atoms", Faces::kEvery,
            "For \"every atom\": the atoms (sets of events that occur together) of positive "
            "probability in a distribution that attains the bound; 0 for the other methods."},
          &IndividualBound::atoms);
    visit(F{"basis_changes", Faces::kEvery,
            "For \"every atom\": the simplex method's steps; 0 for the other methods."},
          &IndividualBound::basis_changes);
    visit(F{"seconds", Faces::kEvery, "How long finding this bound took."},
          &IndividualBound::seconds);
    visit(F{"sharp", Faces::kEvery,
            "Proved sharp: a distribution with the intersections given attains it. The other "
            "methods' bounds hold but may not be attained."},
          &IndividualBound::sharp);
  }
};

template <>
struct FieldList<IndividualMethod> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<IndividualMethod>;
    visit(F{"name", Faces::kEvery, "As an individual bound's method."}, &IndividualMethod::name);
    visit(F{"side", Faces::kEvery, "\"lower\" or \"upper\"."}, &IndividualMethod::side);
    visit(F{"value", Faces::kEvery, "The bound, as a sharp bound's value."},
          &IndividualMethod::value);
    visit(F{"fraction", Faces::kEvery, "The bound exactly."}, &IndividualMethod::fraction);
    visit(F{"tightest", Faces::kEvery, "The interval takes this bound for its side."},
          &IndividualMethod::tightest);
    visit(F{"informative", Faces::kEvery,
            "False for a bound beyond [0, 1], which says no more than 1 or 0 would; the value "
            "keeps what the formula gives."},
          &IndividualMethod::informative);
  }
};

template <>
struct FieldList<IndividualBounds> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<IndividualBounds>;
    constexpr auto kNoTolerance =
        +[](const IndividualBounds& b) { return b.tolerance_fraction.empty(); };
    visit(F{"given", Faces::kCppOnly, "Whether the bounds from every intersection were asked for."},
          &IndividualBounds::given);
    visit(F{"lower", Faces::kEvery,
            "The least probability the intersections allow, as far as the best method proves it."},
          &IndividualBounds::lower);
    visit(F{"upper", Faces::kEvery,
            "The largest probability the intersections allow, as far as the best method proves "
            "it."},
          &IndividualBounds::upper);
    visit(F{"methods", Faces::kEvery,
            "Every method that ran, each side's bound; empty when the intersections fit no "
            "distribution."},
          &IndividualBounds::methods);
    visit(F{"no_distribution_reason", Faces::kEvery,
            "When the intersections fit no distribution, why, naming the first events (from 1) "
            "found to disagree; none otherwise.",
            +[](const IndividualBounds& b) { return b.no_distribution_reason.empty(); }},
          &IndividualBounds::no_distribution_reason);
    visit(F{"tolerance", Faces::kEvery,
            "The tolerance given: the bounds are then over every distribution that gives each "
            "intersection a probability within it of the value given. None without one.",
            kNoTolerance},
          &IndividualBounds::tolerance);
    visit(F{"tolerance_fraction", Faces::kEvery, "The tolerance exactly; none without one.",
            kNoTolerance},
          &IndividualBounds::tolerance_fraction);
    visit(F{"smallest_tolerance", Faces::kEvery,
            "Where the intersections fit no distribution as given (n up to 20): the least "
            "tolerance with which they fit, exactly, where their rounding can explain it; null "
            "otherwise.",
            +[](const IndividualBounds& b) { return b.smallest_tolerance.empty(); }},
          &IndividualBounds::smallest_tolerance);
    visit(F{"gave_up", Faces::kEvery,
            "Where the time limit ran out before the program over the atoms proved the "
            "interval: why, with the limit; the interval is then the best the other methods "
            "give. None otherwise.",
            +[](const IndividualBounds& b) { return b.gave_up.empty(); }},
          &IndividualBounds::gave_up);
  }
};

template <>
struct FieldList<Bounds> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<Bounds>;
    visit(F{"n", Faces::kEvery, "The number of events."}, &Bounds::n);
    visit(F{"m", Faces::kEvery, "The largest order of the moments."}, &Bounds::m);
    // What was asked: the JSON's "question" names it where it is not the union.
    visit(F{"probability", Faces::kCppOnly, "The probability bounded."}, &Bounds::probability);
    visit(F{"S", Faces::kEvery, "S_0 .. S_m, S_0 being 1."}, &Bounds::S);
    visit(F{"S_fractions", Faces::kEvery, "The same, each as an exact fraction."},
          &Bounds::S_fractions);
    visit(F{"lower", Faces::kEvery, "The sharp lower bound."}, &Bounds::lower);
    visit(F{"upper", Faces::kEvery, "The sharp upper bound."}, &Bounds::upper);
    visit(F{"by_order", Faces::kEvery,
            "With by_order, the bounds from the orders 1 .. k alone, for k = 1 .. min(m, n)."},
          &Bounds::by_order);
    visit(F{"classical", Faces::kEvery,
            "With classical, the union's classical bounds (none for the other questions).", nullptr,
            +[](const Bounds& b) { return b.classical.empty(); }},
          &Bounds::classical);
    visit(
        F{"individual", Faces::kEvery, "With individual, the bounds from every intersection given.",
          nullptr, +[](const Bounds& b) { return !b.individual.given; }},
        &Bounds::individual);
    visit(F{"notes", Faces::kEvery,
            "What the batch program says on standard error without refusing."},
          &Bounds::notes);
    visit(F{"read_whole", Faces::kEvery,
            "False when a file was not read whole and the last number read stood for the rest."},
          &Bounds::read_whole);
    visit(F{"not_read_whole_reason", Faces::kEvery,
            "When the file was not read whole: where reading stopped and why, or how many of "
            "the numbers needed the file gave; none otherwise.",
            +[](const Bounds& b) { return b.read_whole; }},
          &Bounds::not_read_whole_reason);
    visit(F{"no_distribution_reason", Faces::kEvery,
            "When a bound is missing, why the data fit no distribution, as far as a plain look "
            "tells; none otherwise.",
            +[](const Bounds& b) { return b.no_distribution_reason.empty(); }},
          &Bounds::no_distribution_reason);
  }
};

}  // namespace unionbound
