#pragma once

#include <cstdint>
#include <ostream>

namespace unionbound::bench {

// Writes the intersection probabilities of n independent events, orders 1 .. m, as "prob.txt"
// holds them: the event probabilities drawn from [0.05, 0.5) by a generator seeded with `seed`,
// each intersection the product of its events' probabilities, written with 4 to 17 significant
// digits (mixed lengths, as files from other programs have), ten to a line. Returns the count.
std::int64_t WriteProbabilityText(std::int32_t n, std::int32_t m, std::uint64_t seed,
                                  std::ostream& out);

// The same intersections of n independent events whose probabilities are drawn from
// [low, high), written as the files of real events come: about 80 % "%.9f", 8 % "%.9e", 7 %
// "%.17g" and 5 % "%.6E", 1 to 40 numbers a line, blanks and tabs between them, one line in ten
// ended by CR LF. Returns the count.
std::int64_t WriteMixedFormatText(std::int32_t n, std::int32_t m, double low, double high,
                                  std::uint64_t seed, std::ostream& out);

}  // namespace unionbound::bench
