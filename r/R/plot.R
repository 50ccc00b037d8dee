# ---------------------------------------------------------------------------------------------
# Pictures of bounds in base graphics, in the look of the batch program's --plot SVG: the words,
# colours and shapes come from the library's one table (plot_style()).

plot_style <- function() {
  style <- .ub_plot_style()
  attr(style, "bar_opacity") <- NULL
  style
}

# R's point character for each marker shape: the filled ones, coloured by their background.
.ub_pch <- c(triangle_down = 25, triangle_up = 24, square = 22, diamond = 23, circle = 21,
             plus = 3)

# A value of the results as a double: exact results give fractions as "p/q".
.ub_double <- function(values) {
  if (!is.character(values)) {
    return(as.double(values))
  }
  vapply(strsplit(values, "/", fixed = TRUE), function(parts) {
    if (length(parts) == 0 || is.na(parts[1])) NA_real_
    else if (length(parts) == 1) as.double(parts)
    else as.double(parts[1]) / as.double(parts[2])
  }, double(1))
}

# A probability drawn at the nearer end of [0, 1] when beyond it, as the SVG draws it: an upper
# bound above 1 bounds as 1 does.
.ub_held <- function(values) pmin(1, pmax(0, .ub_double(values)))

# The classical bounds of the rows as markers beside each bar: name, x and y.
.ub_markers <- function(rows) {
  markers <- data.frame(name = character(), x = double(), y = double(),
                        stringsAsFactors = FALSE)
  if (is.null(rows$bonferroni)) {
    return(markers)
  }
  for (i in seq_len(nrow(rows))) {
    beside <- list()
    if (!is.na(rows$bonferroni[i])) {
      beside[[paste0("bonferroni_", rows$bonferroni_side[i])]] <- rows$bonferroni[i]
    }
    if (!is.na(rows$dawson_sankoff_lower[i])) {
      beside$dawson_sankoff_lower <- rows$dawson_sankoff_lower[i]
    }
    if (!is.na(rows$kwerel_upper[i])) {
      beside$kwerel_upper <- rows$kwerel_upper[i]
    }
    for (j in seq_along(beside)) {
      markers[nrow(markers) + 1, ] <- list(names(beside)[j], rows$k[i] + 0.38 + 0.12 * (j - 1),
                                           .ub_held(beside[[j]]))
    }
  }
  markers
}

# Draws bars from lower to upper at `at`, the markers and the true value, and returns what it
# drew: the bars, the markers with their colour and point character, and the legend's words.
.ub_draw <- function(at, lower, upper, ticks, markers, truth, main, xlab) {
  style <- .ub_plot_style()
  bar <- style[style$name == "sharp", ]
  fill <- grDevices::adjustcolor(bar$colour, alpha.f = attr(style, "bar_opacity"))
  lower <- .ub_held(lower)
  upper <- .ub_held(upper)
  drawn <- !is.na(lower) & !is.na(upper)
  shown <- c(lower[drawn], upper[drawn], markers$y, if (!is.null(truth)) truth)
  ylim <- if (length(shown) > 0) range(shown) else c(0, 1)
  ylim <- ylim + c(-1, 1) * max(diff(ylim) * 0.05, 1e-3)
  graphics::plot.new()
  graphics::plot.window(xlim = c(min(at) - 0.6, max(at) + 0.9), ylim = ylim)
  graphics::rect(at[drawn] - 0.3, lower[drawn], at[drawn] + 0.3, upper[drawn], col = fill,
                 border = bar$colour)
  # A point interval still shows, as a thick line across the bar's width.
  point <- drawn & lower == upper
  graphics::segments(at[point] - 0.3, lower[point], at[point] + 0.3, upper[point],
                     col = bar$colour, lwd = 4)
  if (any(!drawn)) {
    graphics::text(at[!drawn], mean(ylim), "none")
  }
  series <- style[style$name %in% c(if (any(drawn)) "sharp", markers$name,
                                    if (!is.null(truth)) "truth"), ]
  markers$colour <- style$colour[match(markers$name, style$name)]
  markers$pch <- unname(.ub_pch[style$shape[match(markers$name, style$name)]])
  for (name in intersect(style$name, markers$name)) {
    mine <- markers[markers$name == name, ]
    graphics::points(mine$x, mine$y, pch = mine$pch, col = mine$colour, bg = mine$colour)
  }
  if (!is.null(truth)) {
    graphics::abline(h = truth, lty = 2, col = style$colour[style$name == "truth"])
  }
  graphics::axis(1, at = at, labels = ticks)
  graphics::axis(2)
  graphics::box()
  graphics::title(main = main, xlab = xlab, ylab = "probability")
  is_bar <- series$name == "sharp"
  is_truth <- series$name == "truth"
  if (nrow(series) > 0) {
    graphics::legend("bottomright", legend = series$label, bty = "n", cex = 0.8,
                     fill = ifelse(is_bar, fill, NA), border = ifelse(is_bar, bar$colour, NA),
                     pch = ifelse(is_bar | is_truth, NA, .ub_pch[series$shape]),
                     lty = ifelse(is_truth, 2, 0), col = series$colour, pt.bg = series$colour)
  }
  invisible(list(bars = data.frame(at = at[drawn], lower = lower[drawn], upper = upper[drawn]),
                 markers = markers, legend = series$label))
}

plot.unionbound_by_order <- function(x, truth = NULL, main = "Sharp bounds from S_1 .. S_k",
                                     ...) {
  .ub_draw(x$k, x$lower, x$upper, x$k, .ub_markers(x), truth, main, "order k")
}

plot.unionbound_bounds <- function(x, truth = NULL, main = NULL, ...) {
  if (nrow(x$by_order) > 0) {
    # The rows' own title unless one is given.
    return(if (is.null(main)) plot.unionbound_by_order(x$by_order, truth = truth)
           else plot.unionbound_by_order(x$by_order, truth = truth, main = main))
  }
  at <- 1
  lower <- .ub_double(x$lower$value)
  upper <- .ub_double(x$upper$value)
  ticks <- sprintf("S_1 .. S_%d", x$m)
  # Bonferroni's B_1 = S_1 beside the sums, Hunter-Worsley beside every intersection.
  markers <- .ub_markers(NULL)
  if (x$m >= 1) {
    markers[1, ] <- list("bonferroni_upper", 1.38, .ub_held(x$S[2]))
  }
  if (!is.null(x$individual)) {
    at <- c(1, 2)
    lower <- c(lower, .ub_double(x$individual$lower$value))
    upper <- c(upper, .ub_double(x$individual$upper$value))
    ticks <- c(ticks, "every intersection")
    methods <- x$individual$methods
    hunter_worsley <- methods$value[methods$name == "Hunter-Worsley"]
    if (length(hunter_worsley) == 1) {
      markers[nrow(markers) + 1, ] <- list("hunter_worsley", 2.38, .ub_held(hunter_worsley))
    }
  }
  .ub_draw(at, lower, upper, ticks, markers, truth, if (is.null(main)) "" else main, "")
}

as.data.frame.unionbound_by_order <- function(x, row.names = NULL, optional = FALSE, ...) {
  class(x) <- "data.frame"
  x
}
