// unionbound._unionbound: include/unionbound/unionbound.h for Python. The front in
// unionbound/__init__.py turns the arguments into the moments' text and the results into
// floats or fractions; unionbound::Error, a std::invalid_argument, arrives as ValueError.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "unionbound/fields.h"
#include "unionbound/partial_sums.h"
#include "unionbound/plot_style.h"
#include "unionbound/unionbound.h"

namespace py = pybind11;

namespace {

// Calls `step` of the partial sums, whose data not read whole (a gap between parts, a word that is
// not one number) no accept_short takes: its refusal is a plain ValueError.
template <class Step>
auto WithoutShortHint(const Step& step) {
  try {
    return step();
  } catch (const unionbound::Error& error) {
    throw unionbound::Error(error.what(), unionbound::Error::Cause::kInput, error.notes());
  }
}

// A result struct as a Python class with every field of its list; a side or a status as its
// name ("lower", "optimal"), as the JSON gives it.
template <class T>
void Bind(py::module_& module, const char* name) {
  py::class_<T> bound(module, name);
  unionbound::FieldList<T>::Each([&bound](const unionbound::Field<T>& field, auto member) {
    using Held = std::remove_cvref_t<decltype(std::declval<const T&>().*member)>;
    if constexpr (std::is_enum_v<Held>) {
      bound.def_property_readonly(
          field.name,
          [member](const T& value) { return std::string(unionbound::to_string(value.*member)); },
          field.description);
    } else {
      bound.def_readonly(field.name, member, field.description);
    }
  });
}

template <class T>
std::vector<std::pair<std::string, bool>> FieldNames() {
  std::vector<std::pair<std::string, bool>> names;
  unionbound::FieldList<T>::Each([&names](const unionbound::Field<T>& field, auto) {
    names.emplace_back(field.name, field.faces == unionbound::Faces::kEvery);
  });
  return names;
}

}  // namespace

PYBIND11_MODULE(_unionbound, module) {
  module.attr("DEFAULT_TIME_LIMIT") = unionbound::Options{}.time_limit;
  // Each struct with every field of its list (include/unionbound/fields.h), read-only.
  using unionbound::Probability;
  py::class_<Probability>(module, "Probability")
      .def_property_readonly("kind",
                             [](const Probability& p) { return unionbound::to_string(p.kind); })
      .def_readonly("r", &Probability::r);
  Bind<unionbound::Bound>(module, "Bound");
  Bind<unionbound::OrderRow>(module, "OrderRow");
  Bind<unionbound::ClassicalBound>(module, "ClassicalBound");
  Bind<unionbound::IndividualMethod>(module, "IndividualMethod");
  Bind<unionbound::IndividualBound>(module, "IndividualBound");
  Bind<unionbound::IndividualBounds>(module, "IndividualBounds");
  Bind<unionbound::Bounds>(module, "Bounds");
  // The fields' names and whether the front shows each, for the front's tests: {struct: [(name,
  // shown), ...]}.
  module.def("fields", [] {
    std::map<std::string, std::vector<std::pair<std::string, bool>>> fields;
    fields["Bound"] = FieldNames<unionbound::Bound>();
    fields["OrderRow"] = FieldNames<unionbound::OrderRow>();
    fields["ClassicalBound"] = FieldNames<unionbound::ClassicalBound>();
    fields["IndividualMethod"] = FieldNames<unionbound::IndividualMethod>();
    fields["IndividualBound"] = FieldNames<unionbound::IndividualBound>();
    fields["IndividualBounds"] = FieldNames<unionbound::IndividualBounds>();
    fields["Bounds"] = FieldNames<unionbound::Bounds>();
    return fields;
  });
  module.def("version", &unionbound::Version);
  // The one look of every picture of bounds: (name, label, colour, shape) each, the bar first.
  module.def("plot_style", [] {
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> series;
    for (const unionbound::PlotSeries& row : unionbound::kPlotSeries) {
      series.emplace_back(row.name, row.label, row.colour, row.shape);
    }
    return series;
  });
  module.attr("PLOT_BAR_OPACITY") = unionbound::kPlotBarOpacity;
  // The questions besides the union, as the front takes them: (keyword, name, help) each.
  module.def("question_kinds", [] {
    std::vector<std::tuple<std::string, std::string, std::string>> kinds;
    for (const unionbound::QuestionKind& row : unionbound::kQuestionKinds) {
      if (unionbound::TakesR(row)) {
        kinds.emplace_back(unionbound::KeywordOf(row.kind), row.name, row.help);
      }
    }
    return kinds;
  });
  // How a result went, as the library decides it for every face: (success, status, message).
  module.def("outcome", [](const unionbound::Bounds& bounds) {
    const unionbound::Outcome outcome = unionbound::OutcomeOf(bounds);
    return std::make_tuple(outcome.success(), static_cast<int>(outcome.status), outcome.message);
  });
  module.def(
      "questions_refusal",
      [](const std::vector<std::string>& asked) {
        return unionbound::QuestionsRefusal(asked, unionbound::Naming::kKeyword);
      },
      py::arg("asked"));
  module.def(
      "sharp_bounds",
      [](std::int32_t n, const std::vector<std::string>& moments, const std::string& kind,
         std::int32_t r, bool by_order, bool classical) {
        return unionbound::SharpBounds(n, moments,
                                       {.probability = unionbound::ProbabilityOfKeyword(kind, r),
                                        .by_order = by_order,
                                        .classical = classical});
      },
      py::arg("n"), py::arg("moments"), py::arg("kind"), py::arg("r"), py::arg("by_order") = false,
      py::arg("classical") = false);
  module.def(
      "sharp_bounds_from_file",
      [](const std::string& path, std::int32_t n, std::int32_t m, const std::string& kind,
         std::int32_t r, bool by_order, bool classical, bool accept_short, bool individual,
         const std::string& tolerance, double time_limit) {
        return unionbound::SharpBoundsFromFile(
            path, n, m,
            {.probability = unionbound::ProbabilityOfKeyword(kind, r),
             .by_order = by_order,
             .classical = classical,
             .individual = individual,
             .accept_short = accept_short,
             .tolerance = tolerance,
             .time_limit = time_limit});
      },
      py::arg("path"), py::arg("n"), py::arg("m"), py::arg("kind"), py::arg("r"),
      py::arg("by_order") = false, py::arg("classical") = false, py::arg("accept_short") = false,
      py::arg("individual") = false, py::arg("tolerance") = "",
      py::arg("time_limit") = unionbound::Options{}.time_limit);
  module.def(
      "bounds_from_intersections",
      [](std::int32_t n, std::int32_t m, const std::vector<std::string>& probabilities,
         const std::string& kind, std::int32_t r, bool by_order, bool individual,
         const std::string& tolerance, double time_limit) {
        return unionbound::SharpBoundsFromIntersections(
            n, m, probabilities,
            {.probability = unionbound::ProbabilityOfKeyword(kind, r),
             .by_order = by_order,
             .individual = individual,
             .tolerance = tolerance,
             .time_limit = time_limit});
      },
      py::arg("n"), py::arg("m"), py::arg("probabilities"), py::arg("kind"), py::arg("r"),
      py::arg("by_order") = false, py::arg("individual") = false, py::arg("tolerance") = "",
      py::arg("time_limit") = unionbound::Options{}.time_limit,
      py::call_guard<py::gil_scoped_release>());
  module.def("moments_from_file", &unionbound::MomentsFromFile, py::arg("path"), py::arg("n"),
             py::arg("m"), py::arg("accept_short") = false);
  // Partial sums cross into Python as their JSON text, which the front wraps in its own
  // PartialSums: one line to pickle, send to a worker or write to a file. The file passes
  // release the interpreter, so that threads of a local scheduler sum parts at once.
  module.def(
      "count_numbers",
      [](const std::string& path, std::int64_t from, std::int64_t to) {
        return unionbound::CountNumbers(path, from, to);
      },
      py::arg("path"), py::arg("start"), py::arg("end"), py::call_guard<py::gil_scoped_release>());
  module.def(
      "sum_part",
      [](const std::string& path, std::int32_t n, std::int32_t m, std::int64_t from,
         std::int64_t to, std::int64_t first_index, std::int32_t order) {
        return WithoutShortHint([&] {
          return unionbound::ToJson(
              unionbound::SumPart({path, from, to, first_index, order}, n, m));
        });
      },
      py::arg("path"), py::arg("n"), py::arg("m"), py::arg("start"), py::arg("end"),
      py::arg("first_index"), py::arg("order"), py::call_guard<py::gil_scoped_release>());
  module.def(
      "merge_sums",
      [](const std::string& a, const std::string& b) {
        return unionbound::ToJson(unionbound::MergeSums(unionbound::PartialSumsFromJson(a),
                                                        unionbound::PartialSumsFromJson(b)));
      },
      py::arg("a"), py::arg("b"));
  module.def(
      "checked_sums",
      [](const std::string& sums) {
        return unionbound::ToJson(unionbound::PartialSumsFromJson(sums));
      },
      py::arg("sums"));
  module.def(
      "bounds_from_sums",
      [](const std::string& sums, const std::string& kind, std::int32_t r, bool by_order,
         bool classical) {
        return WithoutShortHint([&] {
          return unionbound::SharpBoundsFromSums(
              unionbound::PartialSumsFromJson(sums),
              {.probability = unionbound::ProbabilityOfKeyword(kind, r),
               .by_order = by_order,
               .classical = classical});
        });
      },
      py::arg("sums"), py::arg("kind"), py::arg("r"), py::arg("by_order") = false,
      py::arg("classical") = false);
  module.def(
      "moments_from_sums",
      [](const std::string& sums) {
        return WithoutShortHint(
            [&] { return unionbound::MomentsFromSums(unionbound::PartialSumsFromJson(sums)); });
      },
      py::arg("sums"));
  // A refusal is a ValueError; a file not read whole says where reading stopped and why (the
  // line, column and word the programs name) and how to take it anyway, in Python's words.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) {
        std::rethrow_exception(thrown);
      }
    } catch (const unionbound::Error& error) {
      std::string message = error.what();
      if (error.cause() == unionbound::Error::Cause::kNotReadWhole) {
        constexpr std::string_view kWarning = "warning: ";
        for (const std::string& note : error.notes()) {
          message =
              (note.starts_with(kWarning) ? note.substr(kWarning.size()) : note) + "; " + message;
        }
        message += " (accept_short=True lets the last number read stand for the rest)";
      }
      PyErr_SetString(error.cause() == unionbound::Error::Cause::kTimeLimit ? PyExc_TimeoutError
                                                                            : PyExc_ValueError,
                      message.c_str());
    }
  });
}
