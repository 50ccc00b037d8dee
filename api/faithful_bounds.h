#pragma once

// The interactive program's computation as the library offers it (Method::kFaithfulDouble):
// the union's double walks on double moments, each checked in exact arithmetic, with what the
// program says of them returned as data.

#include <cstdint>

#include "bounds/walk/bound_solver.h"
#include "numeric/exact_number.h"
#include "numeric/types.h"
#include "unionbound/unionbound.h"

namespace unionbound {

// The union's bounds from S_0 .. S_m (doubles, as the program sums them), each checked against
// `exact_S` (the same moments exactly as written) when it is given, else left unchecked. The
// walks jump across runs of equal basis changes unless `stride` asks for single steps; both give
// the same Bounds. Bounds::S holds S as given, `read_whole` stays true and no reason is given:
// those are the file's to tell (FaithfulBoundsOfFile).
Bounds FaithfulBoundsOf(std::int32_t n, const Vector& S, const SequenceOf<Rational>* exact_S,
                        WalkStride stride = WalkStride::kJumps);

// The same from a file of intersection probabilities of orders 1 .. m, read as the program reads
// "prob.txt"; a file that cannot be used throws Error (Cause::kInput) with the read's warnings
// as its notes, and n and m beyond the program's sizes throw Error (Cause::kArgument). A file
// not read whole gives bounds with `read_whole` false (the notes say where reading stopped and
// that the last number read stood for the rest).
Bounds FaithfulBoundsOfFile(const std::string& path, std::int32_t n, std::int32_t m,
                            const Options& options);

}  // namespace unionbound
