#pragma once

// The probabilities the library bounds, one row each: where a new kind of question is added.
// Every face takes its names from here: the batch program's options and the JSON's "question",
// the reports' words, the Python keywords; the solvers take the values of X that it counts.

#include <cstdint>
#include <string>
#include <vector>

namespace unionbound {

// The probability bounded, about X, the number of the n events that occur.
struct Probability {
  enum class Kind {
    kUnion,    // P(X >= 1), by the walk over bases of the union's shape
    kAtLeast,  // P(X >= r), by the general exact simplex
    kExactly,  // P(X = r), by the general exact simplex
    kAtMost,   // P(X <= r), by the general exact simplex
  };
  Kind kind = Kind::kUnion;
  std::int32_t r = 1;  // 1 .. n where the kind takes R; unused for kUnion
};

inline Probability Union() {
  return {};
}
inline Probability AtLeast(std::int32_t r) {
  return {Probability::Kind::kAtLeast, r};
}
inline Probability Exactly(std::int32_t r) {
  return {Probability::Kind::kExactly, r};
}
inline Probability AtMost(std::int32_t r) {
  return {Probability::Kind::kAtMost, r};
}

// An end of the values of X that a kind counts.
enum class CountEnd { kZero, kOne, kR, kN };

struct QuestionKind {
  Probability::Kind kind;
  // The name: the JSON's "question" kind and the reports' words ("P(at least 3 of the 10 events
  // occur)"). The batch program's option is "--" and the name with "-" for " " (--at-least R),
  // the Python keyword the name with "_" for " " (at_least=R). A kind that counts from 1 to n
  // without R is the union: its own walk solves it, and the classical bounds bound it.
  const char* name;
  CountEnd first;  // X is counted from `first` to `last`
  CountEnd last;
  const char* help;  // what the option and the keyword do, for their help
};

// In the order of Probability::Kind.
inline constexpr QuestionKind kQuestionKinds[] = {
    {Probability::Kind::kUnion, "union", CountEnd::kOne, CountEnd::kN,
     "bound P(at least one of the n events occurs), the default"},
    {Probability::Kind::kAtLeast, "at least", CountEnd::kR, CountEnd::kN,
     "bound P(at least R of the n events occur) instead, 1 <= R <= n"},
    {Probability::Kind::kExactly, "exactly", CountEnd::kR, CountEnd::kR,
     "bound P(exactly R of the n events occur) instead, 1 <= R <= n"},
    {Probability::Kind::kAtMost, "at most", CountEnd::kZero, CountEnd::kR,
     "bound P(at most R of the n events occur) instead, 1 <= R <= n"},
};

inline const QuestionKind& RowOf(Probability::Kind kind) {
  return kQuestionKinds[static_cast<int>(kind)];
}

// Whether the kind asks for R (every kind but the union).
inline bool TakesR(const QuestionKind& row) {
  return row.first == CountEnd::kR || row.last == CountEnd::kR;
}

// The kind's name: "union", "at least", "exactly".
const char* to_string(Probability::Kind kind);

// The batch program's option that asks for a kind with its R ("--at-least"); "" for the union.
std::string OptionOf(Probability::Kind kind);

// The Python keyword that asks for it ("at_least"); "" for the union.
std::string KeywordOf(Probability::Kind kind);

// How a face names the questions that take R: the batch program's options ("--at-least") or
// the keywords of Python and R ("at_least").
enum class Naming { kOption, kKeyword };

// Every question that takes R, as the face names them: "--at-least, --exactly, --at-most".
std::string QuestionNames(Naming naming);

// The refusal of more than one question at once, the first two as the face named them:
// "at_least and exactly ask two questions; give one of at_least, exactly, at_most". "" for one
// question or none.
std::string QuestionsRefusal(const std::vector<std::string>& asked, Naming naming);

// The question a binding's keyword asks, with its R ("at_least", 3); the union for "union" or a
// word that names no question (the bindings check the words before).
Probability ProbabilityOfKeyword(const std::string& keyword, std::int32_t r);

// The probability in words, for headers and titles: "P(at least one of the 10 events occurs)",
// "P(at least 3 of the 10 events occur)", "P(exactly 1 of the 10 events occurs)".
std::string ProbabilityText(const Probability& probability, std::int32_t n);

}  // namespace unionbound
