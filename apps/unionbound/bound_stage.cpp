#include "apps/unionbound/bound_stage.h"

#include <iostream>
#include <string>

namespace unionbound {
namespace {

constexpr const char* kProgram = "unionbound: ";

void WriteNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    std::cerr << kProgram << note << std::endl;
  }
}

}  // namespace

void WriteSolveMessages(const Bounds& bounds) {
  WriteNotes(bounds.notes);
  for (const Bound* bound : {&bounds.lower, &bounds.upper}) {
    if (!bound->routine_messages.empty()) {
      std::cout << bound->routine_messages << std::flush;
    }
    WriteNotes(bound->notes);
  }
  for (const Bound* bound : {&bounds.lower, &bounds.upper}) {
    if (!bound->end_message.empty()) {
      std::cout << bound->end_message << std::endl;
    }
  }
}

bool FitsNoDistribution(const Bounds& bounds) {
  return bounds.lower.status == Status::kInfeasible || bounds.upper.status == Status::kInfeasible;
}

}  // namespace unionbound
