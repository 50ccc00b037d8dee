\name{unionbound_bounds}
\alias{unionbound_bounds}
\alias{format.unionbound_bounds}
\alias{print.unionbound_bounds}
\alias{as.data.frame.unionbound_bounds}
\alias{format.unionbound_individual}
\alias{print.unionbound_individual}
\title{Showing the bounds}
\description{
A result of \code{\link{sharp_bounds}} prints as one line (n, m, the question when it is not
the union, the two bounds, the status); \code{as.data.frame} gives one row per side.
}
\usage{
\method{format}{unionbound_bounds}(x, ...)
\method{print}{unionbound_bounds}(x, ...)
\method{as.data.frame}{unionbound_bounds}(x, row.names = NULL, optional = FALSE, ...)
\method{format}{unionbound_individual}(x, ...)
\method{print}{unionbound_individual}(x, ...)
}
\arguments{
\item{x}{A result of \code{\link{sharp_bounds}}, or its \code{individual} part.}
\item{row.names, optional}{As \code{\link{as.data.frame}} takes them; unused.}
\item{...}{Unused.}
}
\value{
\code{format} gives a string, \code{print} its argument, invisibly, and \code{as.data.frame} a
data frame with the columns \code{side}, \code{value}, \code{fraction} and \code{status}.
}
\examples{
r <- sharp_bounds(3, moments = c(1.5, 0.75))
format(r)
as.data.frame(r)
}
