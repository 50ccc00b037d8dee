\name{sharp_bounds}
\alias{sharp_bounds}
\alias{bounds_by_order}
\alias{classical_bounds}
\alias{individual_bounds}
\alias{moments_from_file}
\alias{question_kinds}
\title{Sharp bounds on the probability that at least one of n events occurs}
\description{
The least and the largest value that P(at least one of the n events occurs) (or P(at least R),
P(exactly R), P(at most R) of them) can take over every joint distribution of the events with
the given binomial moments S_1 .. S_m, or with the given intersection probabilities, computed
in exact rational arithmetic. \code{bounds_by_order} gives the bounds from S_1 .. S_k for every
order k, \code{classical_bounds} the classical bounds beside the sharp ones,
\code{individual_bounds} the bounds from every intersection given, not only from their sums.
}
\usage{
sharp_bounds(n, moments = NULL, file = NULL, m = NULL, ..., exact = FALSE,
             by_order = FALSE, classical = FALSE, accept_short = FALSE, sums = NULL,
             intersections = NULL, individual = FALSE, tolerance = NULL,
             time_limit = NULL)
bounds_by_order(n, moments = NULL, file = NULL, m = NULL, ..., exact = FALSE,
                classical = FALSE, accept_short = FALSE)
classical_bounds(n, moments = NULL, file = NULL, m = NULL, accept_short = FALSE)
individual_bounds(file = NULL, n = NULL, m = NULL, exact = FALSE, tolerance = NULL,
                  time_limit = NULL, singles = NULL, pairs = NULL)
moments_from_file(file, n, m, exact = FALSE, accept_short = FALSE)
question_kinds()
}
\arguments{
\item{n}{The number of events, a whole number from 0 to 2^31 - 1.}
\item{moments}{S_1 .. S_m: a numeric vector (each number by its shortest decimal, so 0.1 is
  1/10) or a character vector of decimals and fractions (\code{"1/3"}), taken exactly.}
\item{file}{A file of intersection probabilities, as unionbound's \code{prob.txt}: orders 1 .. m
  in turn, each in lexicographic order of the events; needs \code{m}.}
\item{m}{With \code{file} or \code{intersections}, the largest order given.}
\item{...}{At most one question of \code{question_kinds()}, by its keyword with its R from 1
  to n (\code{at_least = 3}): its probability is bounded instead of the union's.}
\item{exact}{Give the values as exact fractions in strings (\code{"3/4"}) instead of doubles.}
\item{by_order}{Also give the bounds from S_1 .. S_k for every order k, in \code{by_order}.}
\item{classical}{Also give the classical bounds of the union, in \code{classical}.}
\item{accept_short}{With \code{file}, take a file that was not read whole, the last number read
  standing for the rest, with a warning; otherwise such a file is an error.}
\item{sums}{Instead of \code{moments}: the merged partial sums of a file read in parts
  (\code{\link{sum_part}}, \code{\link{merge_sums}}).}
\item{intersections}{Instead of \code{moments}: the intersection probabilities themselves, in
  the order of a file, with \code{m}.}
\item{individual}{With \code{file} or \code{intersections}, also give the bounds from every
  intersection given, in \code{individual}: each side with its \code{value}, \code{method}
  and \code{sharp} (\code{TRUE} where proved the optimum, not only a bound).}
\item{tolerance}{With \code{individual}: the intersections are known only to within this
  (rounded or measured data), and the bounds are over every distribution that gives each one a
  probability within it of the value given, for n up to 20; past that, every other method over
  the values within it (the sums' with each S_k within C(n, k) times it), not sharp. Where data fit nothing as given,
  \code{individual$smallest_tolerance} says the least that makes them fit.}
\item{singles, pairs}{For \code{individual_bounds}, instead of \code{file}, \code{n} and
  \code{m}: P(A_1) .. P(A_n) as a numeric vector and the pairs P(A_i A_j) as a symmetric n x n
  matrix (its diagonal is not read), as they are usually held.}
\item{time_limit}{With \code{individual}: the seconds the program over the atoms may take
  (60 unless given, 0 for no limit); past them a \code{"unionbound_time_limit"} error whose
  \code{result} holds the best interval found (status 2, each side not proved with status
  \code{"time_limit"}, \code{individual$gave_up} saying why). Past 20
  events the program runs by columns for at most 10 seconds, and a side not proved by then
  keeps the bound it has, with \code{sharp} \code{FALSE}.}
}
\value{
\code{sharp_bounds} gives an object of class \code{"unionbound_bounds"}: a list with
\code{n}, \code{m}, \code{question} (\code{"union"}, \code{"at_least"}, \code{"exactly"} or
\code{"at_most"}) and \code{r}, the moments \code{S} (S_0 .. S_m) and \code{S_fractions}, the
bounds \code{lower} and \code{upper} (each a list with \code{value}, \code{fraction},
\code{basis}, \code{solution}, \code{status}, ..., and \code{degenerate}, \code{TRUE} where the
extreme distribution is 0 somewhere on its basis, so that other bases give the same value),
\code{by_order} and \code{classical} (data
frames), \code{individual}, \code{notes}, \code{read_whole}, \code{not_read_whole_reason},
\code{no_distribution_reason}, and \code{success}, \code{status} and \code{message}.
\code{bounds_by_order} gives the data frame of the rows by order, \code{classical_bounds} that
of the classical bounds, \code{individual_bounds} the bounds from every intersection,
\code{moments_from_file} S_1 .. S_m, and \code{question_kinds} a data frame of the questions
besides the union.

Errors are conditions of class \code{"unionbound_error"} and one of
\code{"unionbound_argument_error"} (an argument that cannot be used),
\code{"unionbound_file_error"} (a file that cannot be opened),
\code{"unionbound_not_read_whole"} (a file not read whole),
\code{"unionbound_data_error"} (data that cannot be used),
\code{"unionbound_time_limit"} (\code{time_limit} ran out before the bounds from every
intersection were proved; the condition's \code{result} holds the best interval found) and
\code{"unionbound_no_distribution"} (data that fit no probability distribution; the condition's
\code{result} holds what was computed), so that \code{tryCatch} tells them apart. What the
library says of the data without refusing them is a warning of class
\code{"unionbound_warning"}.
}
\examples{
r <- sharp_bounds(3, moments = c(1.5, 0.75))
r
r$lower$fraction
sharp_bounds(3, moments = c("3/2", "3/4"), exact = TRUE)$lower$value
prob <- system.file("extdata", "prob.txt", package = "unionbound")
sharp_bounds(3, file = prob, m = 2)
sharp_bounds(10, moments = c(2, 1.8, 0.96, 0.336), at_least = 3)
bounds_by_order(10, moments = c(2, 1.8, 0.96, 0.336))
classical_bounds(3, file = prob, m = 2)
individual_bounds(prob, 3, 2)
individual_bounds(singles = c(0.5, 0.5, 0.5), pairs = matrix(0.25, 3, 3))
tryCatch(sharp_bounds(3, moments = c(2, 0.5)),
         unionbound_no_distribution = function(e) conditionMessage(e))
}
