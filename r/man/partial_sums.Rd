\name{sum_part}
\alias{sum_part}
\alias{count_numbers}
\alias{merge_sums}
\alias{format.unionbound_sums}
\alias{print.unionbound_sums}
\title{A file of intersection probabilities summed in parts}
\description{
A file too large for one process is cut into byte ranges; \code{count_numbers} counts the
numbers that start in each range (the next range's \code{first_index} is the running total),
\code{sum_part} sums one range exactly, and \code{merge_sums} merges the parts in any order.
\code{\link{sharp_bounds}(n, sums = ...)} then gives the bounds of the whole file.
}
\usage{
count_numbers(file, start = 0, end = NULL)
sum_part(file, n, m, start = 0, end = NULL, first_index = 0, order = 0)
merge_sums(...)
\method{format}{unionbound_sums}(x, ...)
\method{print}{unionbound_sums}(x, ...)
}
\arguments{
\item{file}{The file.}
\item{start, end}{The byte range [start, end) of the file; \code{end = NULL} for the file's
  end. A number belongs to the range where it starts.}
\item{n, m}{The number of events and the largest order.}
\item{first_index}{The index (from 0) of the range's first number in the file.}
\item{order}{0 for a whole file; k for a file whose numbers are all of order k.}
\item{...}{For \code{merge_sums}, the parts (or one list of them); for the methods, unused.}
\item{x}{Partial sums.}
}
\value{
\code{count_numbers} gives a number; \code{sum_part} and \code{merge_sums} give partial sums,
an object of class \code{"unionbound_sums"}.
}
\examples{
prob <- system.file("extdata", "prob.txt", package = "unionbound")
first <- sum_part(prob, 3, 2, end = 6)
second <- sum_part(prob, 3, 2, start = 6, first_index = count_numbers(prob, 0, 6))
sharp_bounds(3, sums = merge_sums(first, second))
}
