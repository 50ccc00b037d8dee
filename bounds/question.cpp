/*
 * Looks up each question kind's row in a table indexed by the kind's enum value, so the rows must
 * follow the enum's order.
 */
#include "bounds/question.h"

namespace unionbound {
namespace {

constexpr QuestionKindInfo kKinds[] = {
    {QuestionKind::kUnion, true, true},
    {QuestionKind::kAtLeast, false, false},
    {QuestionKind::kExactly, false, false},
};

}  // namespace

const QuestionKindInfo& InfoOf(QuestionKind kind) {
  return kKinds[static_cast<int>(kind)];
}

}  // namespace unionbound
