\name{plot.unionbound_bounds}
\alias{plot.unionbound_bounds}
\alias{plot.unionbound_by_order}
\alias{as.data.frame.unionbound_by_order}
\alias{plot_style}
\title{Pictures of the bounds}
\description{
\code{plot} draws a result of \code{\link{sharp_bounds}}, or the rows of
\code{\link{bounds_by_order}}, in base graphics, in the look of the batch program's
\code{--plot} SVG: the sharp interval from \eqn{S_1 .. S_k} as a bar for each order k, with the
classical bounds of each order beside it where the rows have them (\code{classical = TRUE}).
A result without rows by order is drawn as its interval with Bonferroni's \eqn{B_1 = S_1}
beside it, and the interval from every intersection with Hunter-Worsley's bound when it has
them. A value beyond [0, 1] is drawn at the nearer end.
\code{plot_style} gives the words, colours and shapes every picture takes from the library.
}
\usage{
\method{plot}{unionbound_bounds}(x, truth = NULL, main = NULL, ...)
\method{plot}{unionbound_by_order}(x, truth = NULL, main = "Sharp bounds from S_1 .. S_k", ...)
\method{as.data.frame}{unionbound_by_order}(x, row.names = NULL, optional = FALSE, ...)
plot_style()
}
\arguments{
\item{x}{A result of \code{\link{sharp_bounds}}, or the rows of \code{\link{bounds_by_order}}.}
\item{truth}{A value known to be the probability, drawn as a dashed line across; none when
\code{NULL}.}
\item{main}{The title.}
\item{row.names, optional}{As \code{\link{as.data.frame}} takes them; unused.}
\item{...}{Unused.}
}
\value{
\code{plot} returns, invisibly, what it drew: \code{bars} (a data frame of \code{at},
\code{lower} and \code{upper}), \code{markers} (\code{name}, \code{x}, \code{y}, \code{colour},
\code{pch}) and \code{legend} (the legend's words). \code{as.data.frame} gives the rows as a
plain data frame. \code{plot_style} gives a data frame with the columns \code{name} (the
field drawn: \code{"sharp"}, \code{"bonferroni_upper"}, \code{"bonferroni_lower"},
\code{"dawson_sankoff_lower"}, \code{"kwerel_upper"}, \code{"truth"},
\code{"hunter_worsley"}), \code{label},
\code{colour} and \code{shape}, the bar first.
}
\examples{
rows <- bounds_by_order(10, moments = c(2, 1.8, 0.96, 0.336), classical = TRUE)
drawn <- plot(rows, truth = 1 - 0.8^10)
drawn$legend
as.data.frame(rows)
plot(sharp_bounds(10, moments = c(2, 1.8)))
}
