// The public library for R: each function takes what the R front has checked and gives back a
// list, the result's fields by the names of include/unionbound/fields.h, or, where the library
// refuses, list(error = list(cause, message, notes)) for the front to signal as a condition of
// its class.
#include <Rcpp.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "unionbound/fields.h"
#include "unionbound/number_text.h"
#include "unionbound/partial_sums.h"
#include "unionbound/plot_style.h"
#include "unionbound/unionbound.h"

namespace {

template <class T>
SEXP ToR(const T& value);

// A struct of a field list: a named list of the fields every face shows.
template <class T>
Rcpp::List StructToR(const T& value) {
  Rcpp::List list;
  unionbound::FieldList<T>::Each([&](const unionbound::Field<T>& field, auto member) {
    if (field.faces == unionbound::Faces::kEvery) {
      list[field.name] = ToR(value.*member);
    }
  });
  return list;
}

template <class T>
SEXP ToR(const T& value) {
  if constexpr (std::is_enum_v<T>) {
    return Rcpp::wrap(std::string(unionbound::to_string(value)));
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return Rcpp::wrap(static_cast<double>(value));  // R's integers hold 31 bits
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                       std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
    return Rcpp::wrap(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>> ||
                       std::is_same_v<T, std::vector<double>> ||
                       std::is_same_v<T, std::vector<std::string>>) {
    return Rcpp::wrap(value);
  } else if constexpr (unionbound::IsOptionalField<T>::value) {
    return value ? ToR(*value) : R_NilValue;  // a field that is there or not
  } else if constexpr (unionbound::IsVectorField<T>::value) {
    Rcpp::List list;
    for (const auto& item : value) {
      list.push_back(ToR(item));
    }
    return list;
  } else if constexpr (std::is_same_v<T, unionbound::Probability>) {
    return Rcpp::List::create(Rcpp::Named("kind") = std::string(unionbound::to_string(value.kind)),
                              Rcpp::Named("r") = value.r);
  } else if constexpr (std::is_same_v<T, unionbound::Bounds>) {
    // With how it went, as the library decides it for every face.
    Rcpp::List list = StructToR(value);
    const unionbound::Outcome outcome = unionbound::OutcomeOf(value);
    list["success"] = outcome.success();
    list["status"] = static_cast<int>(outcome.status);
    list["message"] = outcome.message;
    return list;
  } else {
    return StructToR(value);
  }
}

const char* CauseName(unionbound::Error::Cause cause) {
  switch (cause) {
    case unionbound::Error::Cause::kNotReadWhole:
      return "not_read_whole";
    case unionbound::Error::Cause::kInput:
    case unionbound::Error::Cause::kLayout:
      return "input";
    case unionbound::Error::Cause::kTimeLimit:
      return "time_limit";
    case unionbound::Error::Cause::kArgument:
      break;
  }
  return "argument";
}

// The step's result, or the library's refusal as data: an R condition is raised by the front,
// so that no C++ exception crosses into R.
template <class Step>
Rcpp::List Guarded(const Step& step) {
  try {
    return Rcpp::List::create(Rcpp::Named("value") = step());
  } catch (const unionbound::Error& error) {
    return Rcpp::List::create(Rcpp::Named("error") = Rcpp::List::create(
                                  Rcpp::Named("cause") = CauseName(error.cause()),
                                  Rcpp::Named("message") = std::string(error.what()),
                                  Rcpp::Named("item") = static_cast<double>(error.item()),
                                  Rcpp::Named("reason") = error.reason(),
                                  Rcpp::Named("notes") = error.notes()));
  } catch (const std::exception& error) {
    return Rcpp::List::create(Rcpp::Named("error") = Rcpp::List::create(
                                  Rcpp::Named("cause") = "internal",
                                  Rcpp::Named("message") = std::string(error.what()),
                                  Rcpp::Named("item") = -1.0, Rcpp::Named("reason") = "",
                                  Rcpp::Named("notes") = std::vector<std::string>{}));
  }
}

}  // namespace

// The shortest decimals that read back as the doubles, as Python's repr writes them: the moments
// an R numeric gives, so that 0.1 is 1/10 in every face.
// [[Rcpp::export(.ub_shortest)]]
std::vector<std::string> UbShortest(const std::vector<double>& values) {
  std::vector<std::string> written;
  for (const double x : values) {
    written.push_back(unionbound::ShortestText(x));
  }
  return written;
}

// [[Rcpp::export(.ub_version)]]
std::string UbVersion() {
  return unionbound::Version();
}

// The one look of every picture of bounds: each series' name, label, colour and shape, the bar
// first, and the bar's opacity as an attribute.
// [[Rcpp::export(.ub_plot_style)]]
Rcpp::DataFrame UbPlotStyle() {
  std::vector<std::string> names;
  std::vector<std::string> labels;
  std::vector<std::string> colours;
  std::vector<std::string> shapes;
  for (const unionbound::PlotSeries& row : unionbound::kPlotSeries) {
    names.push_back(row.name);
    labels.push_back(row.label);
    colours.push_back(row.colour);
    shapes.push_back(row.shape);
  }
  Rcpp::DataFrame style = Rcpp::DataFrame::create(
      Rcpp::Named("name") = names, Rcpp::Named("label") = labels, Rcpp::Named("colour") = colours,
      Rcpp::Named("shape") = shapes, Rcpp::Named("stringsAsFactors") = false);
  style.attr("bar_opacity") = unionbound::kPlotBarOpacity;
  return style;
}

// The fields of the result that every face shows, in the list's order.
// [[Rcpp::export(.ub_result_fields)]]
std::vector<std::string> UbResultFields() {
  std::vector<std::string> names;
  unionbound::FieldList<unionbound::Bounds>::Each(
      [&names](const unionbound::Field<unionbound::Bounds>& field, auto) {
        if (field.faces == unionbound::Faces::kEvery) {
          names.push_back(field.name);
        }
      });
  return names;
}

// The refusal of the questions asked where they are more than one, as the library words it.
// [[Rcpp::export(.ub_questions_refusal)]]
std::string UbQuestionsRefusal(const std::vector<std::string>& asked) {
  return unionbound::QuestionsRefusal(asked, unionbound::Naming::kKeyword);
}

// Each question besides the union: its keyword, name and help.
// [[Rcpp::export(.ub_question_kinds)]]
Rcpp::DataFrame UbQuestionKinds() {
  std::vector<std::string> keywords;
  std::vector<std::string> names;
  std::vector<std::string> helps;
  for (const unionbound::QuestionKind& row : unionbound::kQuestionKinds) {
    if (unionbound::TakesR(row)) {
      keywords.push_back(unionbound::KeywordOf(row.kind));
      names.push_back(row.name);
      helps.push_back(row.help);
    }
  }
  return Rcpp::DataFrame::create(Rcpp::Named("keyword") = keywords, Rcpp::Named("name") = names,
                                 Rcpp::Named("help") = helps,
                                 Rcpp::Named("stringsAsFactors") = false);
}

// [[Rcpp::export(.ub_sharp_bounds)]]
Rcpp::List UbSharpBounds(int n, const std::vector<std::string>& moments, const std::string& kind,
                         int r, bool by_order, bool classical) {
  return Guarded([&] {
    return ToR(unionbound::SharpBounds(n, moments,
                                       {.probability = unionbound::ProbabilityOfKeyword(kind, r),
                                        .by_order = by_order,
                                        .classical = classical}));
  });
}

// The seconds the program over the atoms may take where the caller names none.
// [[Rcpp::export(.ub_default_time_limit)]]
double UbDefaultTimeLimit() {
  return unionbound::Options{}.time_limit;
}

// [[Rcpp::export(.ub_sharp_bounds_from_file)]]
Rcpp::List UbSharpBoundsFromFile(const std::string& path, int n, int m, const std::string& kind,
                                 int r, bool by_order, bool classical, bool accept_short,
                                 bool individual, const std::string& tolerance, double time_limit) {
  return Guarded([&] {
    return ToR(
        unionbound::SharpBoundsFromFile(path, n, m,
                                        {.probability = unionbound::ProbabilityOfKeyword(kind, r),
                                         .by_order = by_order,
                                         .classical = classical,
                                         .individual = individual,
                                         .accept_short = accept_short,
                                         .tolerance = tolerance,
                                         .time_limit = time_limit}));
  });
}

// [[Rcpp::export(.ub_bounds_from_intersections)]]
Rcpp::List UbBoundsFromIntersections(int n, int m, const std::vector<std::string>& probabilities,
                                     const std::string& kind, int r, bool by_order, bool individual,
                                     const std::string& tolerance, double time_limit) {
  return Guarded([&] {
    return ToR(unionbound::SharpBoundsFromIntersections(
        n, m, probabilities,
        {.probability = unionbound::ProbabilityOfKeyword(kind, r),
         .by_order = by_order,
         .individual = individual,
         .tolerance = tolerance,
         .time_limit = time_limit}));
  });
}

// [[Rcpp::export(.ub_bounds_from_sums)]]
Rcpp::List UbBoundsFromSums(const std::string& json, const std::string& kind, int r, bool by_order,
                            bool classical) {
  return Guarded([&] {
    return ToR(
        unionbound::SharpBoundsFromSums(unionbound::PartialSumsFromJson(json),
                                        {.probability = unionbound::ProbabilityOfKeyword(kind, r),
                                         .by_order = by_order,
                                         .classical = classical}));
  });
}

// [[Rcpp::export(.ub_count_numbers)]]
Rcpp::List UbCountNumbers(const std::string& path, double from, double to) {
  return Guarded([&] {
    return Rcpp::wrap(static_cast<double>(unionbound::CountNumbers(
        path, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to))));
  });
}

// [[Rcpp::export(.ub_sum_part)]]
Rcpp::List UbSumPart(const std::string& path, int n, int m, double from, double to,
                     double first_index, int order) {
  return Guarded([&] {
    const unionbound::FilePart part{path, static_cast<std::int64_t>(from),
                                    static_cast<std::int64_t>(to),
                                    static_cast<std::int64_t>(first_index), order};
    return Rcpp::wrap(unionbound::ToJson(unionbound::SumPart(part, n, m)));
  });
}

// [[Rcpp::export(.ub_merge_sums)]]
Rcpp::List UbMergeSums(const std::vector<std::string>& parts) {
  return Guarded([&] {
    unionbound::PartialSums merged = unionbound::PartialSumsFromJson(parts.at(0));
    for (std::size_t k = 1; k < parts.size(); ++k) {
      merged = unionbound::MergeSums(merged, unionbound::PartialSumsFromJson(parts[k]));
    }
    return Rcpp::wrap(unionbound::ToJson(merged));
  });
}
