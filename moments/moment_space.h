#pragma once

// Where the moments of a count on 0 .. n lie: inside the moments that measures on [0, n] have,
// on their boundary (where they fix the distribution), or outside.

#include <cstdint>
#include <vector>

#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

enum class MomentPlace {
  kInterior,    // every Hankel form strictly positive: many distributions may fit
  kDetermined,  // on the boundary, and the one measure there is a distribution on 0 .. n
  kOutside,     // no distribution on 0 .. n has these moments
  kUndecided,   // the moments were not placed (too few, or the zeros were not told apart)
};

struct MomentPosition {
  MomentPlace place = MomentPlace::kUndecided;
  // kDetermined: the distribution's points, increasing, and the probability at each (> 0).
  std::vector<std::int32_t> points;
  SequenceOf<Rational> weights;
  // kOutside: true where a Hankel form is not positive semidefinite (no measure on [0, n] has
  // the moments); false where the moments fix a measure on [0, n] with a point strictly between
  // the whole numbers `between` and `between` + 1.
  bool not_semidefinite = false;
  std::int64_t between = 0;
};

// The place of the power moments mu_0 .. mu_m (1 <= m <= n) of the number of occurring events,
// decided in exact arithmetic. A measure on [0, n] has them exactly where the Hankel forms
//   m = 2k:     (mu_(i+j))_(i,j <= k)  and  (n mu_(i+j+1) - mu_(i+j+2))_(i,j < k)
//   m = 2k + 1: (mu_(i+j+1))_(i,j <= k) and (n mu_(i+j) - mu_(i+j+1))_(i,j <= k)
// are positive semidefinite; where one of them is singular the measure is unique, and its points
// are the zeros of the orthogonal polynomial of that form's moments together with the ends its
// weight vanishes at. A count has a distribution with the moments only if that measure lives
// on whole numbers. The forms are taken about the mean rounded down, so that the zeros, found in
// double precision and then tried exactly on the whole numbers either side, are well placed.
MomentPosition PlaceOfMoments(std::int32_t n, const SequenceOf<Rational>& mu);

}  // namespace unionbound
