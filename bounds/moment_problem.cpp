/*
 * Decides whether the binomial moments S_0 .. S_k can come from the count of occurring events
 * among n, returning a reason when they cannot and an empty string when no reason is found.
 * EvidentMomentProblem runs plain tests first (a negative sum, a sum too large for the one before
 * it, a negative variance) and only then HiddenMomentProblem, which turns the sums into power
 * moments and places them in the moment space.
 */
#include "bounds/moment_problem.h"

#include "moments/moment_space.h"
#include "moments/power_moments.h"
#include "numeric/rounded_decimal.h"

namespace unionbound {

namespace {

// The reason the moments' Hankel forms give, where no plainer one is seen.
std::string HiddenMomentProblem(std::int32_t n, const SequenceOf<Rational>& S) {
  // S includes S_0, so its highest order is one less than its size.
  const auto order = static_cast<std::int64_t>(S.size()) - 1;
  if (order < 1 || order > n) {
    return "";
  }
  const SequenceOf<Rational> mu = MatrixTimesVector<Rational>(
      BinomialToPowerMatrix<Rational>(static_cast<std::int32_t>(order)), S);
  const MomentPosition position = PlaceOfMoments(n, mu);
  // Only a place outside the moment space yields a reason; boundary and interior do not.
  if (position.place != MomentPlace::kOutside) {
    return "";
  }
  const std::string moments = "S_1 .. S_" + std::to_string(order);
  const std::string count = "the number of occurring events on 0 .. " + std::to_string(n);
  if (position.not_semidefinite) {
    return "no distribution of " + count + " has the binomial moments " + moments +
           " (a Hankel matrix of their power moments is not positive semidefinite)";
  }
  return "the binomial moments " + moments + " fix the distribution of " + count +
         ", and it would have a point between " + std::to_string(position.between) + " and " +
         std::to_string(position.between + 1) + ", which no count of events is";
}

}  // namespace

std::string EvidentMomentProblem(std::int32_t n, const SequenceOf<Rational>& S) {
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (sgn(S[i]) < 0) {
      return "S_" + std::to_string(i) + " = " + RoundedDecimal(S[i], 17) + " is negative";
    }
    // Each S_{k+1} is checked against S_k for k up to n - 1. For example, with n = 3 and S_1 =
    // 1.5, S_2 may be at most (3 - 1)/2 * 1.5 = 1.5.
    if (i + 1 < S.size() && static_cast<std::int64_t>(i) < n) {
      const auto k = static_cast<long>(i);
      const Rational limit = Rational(n - k) / (k + 1) * S[i];
      if (S[i + 1] > limit) {
        return "S_" + std::to_string(i + 1) + " = " + RoundedDecimal(S[i + 1], 17) + " exceeds " +
               RoundedDecimal(limit, 17) + ", the largest value that S_" + std::to_string(i) +
               " = " + RoundedDecimal(S[i], 17) + " allows for " + std::to_string(n) +
               " events (S_" + std::to_string(i + 1) + " <= (" + std::to_string(n) + " - " +
               std::to_string(i) + ")/" + std::to_string(i + 1) + " S_" + std::to_string(i) + ")";
      }
    }
  }
  // Var X = E[X^2] - E[X]^2 with E[X^2] = S_1 + 2 S_2.
  if (S.size() >= 3) {
    // For example, S_1 = 1.5 and S_2 = 0 give 1.5 - 2.25 = -0.75, so no distribution fits.
    const Rational variance = S[1] + 2 * S[2] - S[1] * S[1];
    if (sgn(variance) < 0) {
      return "S_1 = " + RoundedDecimal(S[1], 17) + " and S_2 = " + RoundedDecimal(S[2], 17) +
             " give the number of events that occur the negative variance " +
             RoundedDecimal(variance, 17);
    }
  }
  return HiddenMomentProblem(n, S);
}

}  // namespace unionbound
