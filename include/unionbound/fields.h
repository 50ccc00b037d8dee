#pragma once

// Every public field of the results, described once: its name and the faces that show it under
// that name (the batch program's JSON, the Python package's result). The Python binding walks
// these lists; the tests hold the JSON writer and the Python classes to them, and the structs'
// own fields to the lists, so that a new field is not forgotten in one face.

#include <cstdint>

#include "unionbound/unionbound.h"

namespace unionbound {

// Where a field is shown besides the C++ struct.
enum class Faces {
  kEvery,    // a JSON key and a Python attribute of its name
  kCppOnly,  // said another way in both faces (a bound not found has a null value), or the
             // interactive program's alone (Method::kFaithfulDouble, which neither face runs)
};

// Calls visit(name, member, faces) for every field of T, in the order of the struct.
template <class T>
struct FieldList;

template <>
struct FieldList<Bound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("found", &Bound::found, Faces::kCppOnly);
    visit("value", &Bound::value, Faces::kEvery);
    visit("fraction", &Bound::fraction, Faces::kEvery);
    visit("basis", &Bound::basis, Faces::kEvery);
    visit("solution", &Bound::solution, Faces::kEvery);
    visit("solution_fractions", &Bound::solution_fractions, Faces::kEvery);
    visit("status", &Bound::status, Faces::kEvery);
    visit("basis_changes", &Bound::basis_changes, Faces::kEvery);
    visit("degenerate", &Bound::degenerate, Faces::kEvery);
    visit("seconds", &Bound::seconds, Faces::kEvery);
    visit("routine_messages", &Bound::routine_messages, Faces::kCppOnly);
    visit("end_message", &Bound::end_message, Faces::kCppOnly);
    visit("notes", &Bound::notes, Faces::kCppOnly);
  }
};

template <>
struct FieldList<OrderRow> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("k", &OrderRow::k, Faces::kEvery);
    visit("status", &OrderRow::status, Faces::kEvery);
    visit("lower", &OrderRow::lower, Faces::kEvery);
    visit("upper", &OrderRow::upper, Faces::kEvery);
    visit("classical", &OrderRow::classical, Faces::kCppOnly);  // the next four are there or not
    visit("bonferroni", &OrderRow::bonferroni, Faces::kEvery);
    visit("bonferroni_side", &OrderRow::bonferroni_side, Faces::kEvery);
    visit("dawson_sankoff_lower", &OrderRow::dawson_sankoff_lower, Faces::kEvery);
    visit("kwerel_upper", &OrderRow::kwerel_upper, Faces::kEvery);
  }
};

template <>
struct FieldList<ClassicalBound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("name", &ClassicalBound::name, Faces::kEvery);
    visit("side", &ClassicalBound::side, Faces::kEvery);
    visit("value", &ClassicalBound::value, Faces::kEvery);
    visit("tightest", &ClassicalBound::tightest, Faces::kEvery);
  }
};

template <>
struct FieldList<IndividualBound> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("found", &IndividualBound::found, Faces::kCppOnly);
    visit("value", &IndividualBound::value, Faces::kEvery);
    visit("fraction", &IndividualBound::fraction, Faces::kEvery);
    visit("status", &IndividualBound::status, Faces::kEvery);
    visit("method", &IndividualBound::method, Faces::kEvery);
    visit("atoms", &IndividualBound::atoms, Faces::kEvery);
    visit("basis_changes", &IndividualBound::basis_changes, Faces::kEvery);
    visit("seconds", &IndividualBound::seconds, Faces::kEvery);
    visit("sharp", &IndividualBound::sharp, Faces::kEvery);
  }
};

template <>
struct FieldList<IndividualMethod> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("name", &IndividualMethod::name, Faces::kEvery);
    visit("side", &IndividualMethod::side, Faces::kEvery);
    visit("value", &IndividualMethod::value, Faces::kEvery);
    visit("fraction", &IndividualMethod::fraction, Faces::kEvery);
    visit("tightest", &IndividualMethod::tightest, Faces::kEvery);
    visit("informative", &IndividualMethod::informative, Faces::kEvery);
  }
};

template <>
struct FieldList<IndividualBounds> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("given", &IndividualBounds::given, Faces::kCppOnly);  // the JSON key, or None
    visit("lower", &IndividualBounds::lower, Faces::kEvery);
    visit("upper", &IndividualBounds::upper, Faces::kEvery);
    visit("methods", &IndividualBounds::methods, Faces::kEvery);
    visit("no_distribution_reason", &IndividualBounds::no_distribution_reason, Faces::kEvery);
    visit("tolerance", &IndividualBounds::tolerance, Faces::kEvery);
    visit("tolerance_fraction", &IndividualBounds::tolerance_fraction, Faces::kEvery);
    visit("smallest_tolerance", &IndividualBounds::smallest_tolerance, Faces::kEvery);
    visit("gave_up", &IndividualBounds::gave_up, Faces::kEvery);
  }
};

template <>
struct FieldList<Bounds> {
  template <class Visit>
  static void Each(Visit&& visit) {
    visit("n", &Bounds::n, Faces::kEvery);
    visit("m", &Bounds::m, Faces::kEvery);
    // What was asked: the JSON's "question" names it where it is not the union.
    visit("probability", &Bounds::probability, Faces::kCppOnly);
    visit("S", &Bounds::S, Faces::kEvery);
    visit("S_fractions", &Bounds::S_fractions, Faces::kEvery);
    visit("lower", &Bounds::lower, Faces::kEvery);
    visit("upper", &Bounds::upper, Faces::kEvery);
    visit("by_order", &Bounds::by_order, Faces::kEvery);
    visit("classical", &Bounds::classical, Faces::kEvery);
    visit("individual", &Bounds::individual, Faces::kEvery);
    visit("notes", &Bounds::notes, Faces::kEvery);
    visit("read_whole", &Bounds::read_whole, Faces::kEvery);
    visit("not_read_whole_reason", &Bounds::not_read_whole_reason, Faces::kEvery);
    visit("no_distribution_reason", &Bounds::no_distribution_reason, Faces::kEvery);
  }
};

}  // namespace unionbound
