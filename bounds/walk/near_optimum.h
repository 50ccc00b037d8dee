#pragma once

// A start for the walk near its optimum, from the nodes of the quadrature of the moments.

#include <cstdint>

#include "bounds/walk/basis_rules.h"
#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

// A basis of the walk's shape for `goal` near the optimum of the moment program with power
// moments mu_0 .. mu_m on the nodes 0 .. n, so that a walk started there makes a few changes
// where one from the start basis makes of the order of n.
//
// The shape fixes the ends it holds (0 for the minimum with m + 1 odd, n for the maximum with
// m + 1 odd, both for the maximum with m + 1 even) and pairs k, k + 1 besides. Its continuous
// counterpart, the quadrature with those ends as nodes that reproduces the moments, has one
// node for each pair: the zeros of the orthogonal polynomial of degree r (the number of pairs)
// for the moments weighted by the ends' factors k, n - k. They are the eigenvalues of the
// Jacobi matrix, whose entries come from the moments by the Chebyshev algorithm in exact
// arithmetic (about the mean, so that doubles hold them well); each pair starts at its node
// rounded down.
//
// Empty where no such basis is formed: moments whose weighted Hankel forms are not positive
// definite up to order r (no distribution, or one on too few points), or pairs that do not fit
// in 0 .. n. The basis only says where a walk starts; the walk decides the optimum.
IndexVector NearOptimalBasis(Goal goal, std::int32_t n, const SequenceOf<Rational>& mu);

}  // namespace unionbound
