# The pictures of bounds in base graphics: what each draws (one bar per interval, the classical
# bounds as markers, the true value), and the look shared with the batch program's SVG.

moments <- c(2, 1.8, 0.96, 0.336, 0.08064, 0.01344)  # ten independent events of probability 0.2
truth <- 1 - 0.8^10

with_device <- function(code) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  code
}

test_that("the rows by order draw a bar for each order and the classical bounds beside", {
  rows <- bounds_by_order(10, moments = moments, classical = TRUE)
  drawn <- with_device(plot(rows, truth = truth))
  expect_identical(drawn$bars$at, 1:6)
  expect_equal(drawn$bars$lower, rows$lower)
  expect_equal(drawn$bars$upper, pmin(1, rows$upper))
  expect_true(all(drawn$bars$lower <= truth & truth <= drawn$bars$upper))
  style <- plot_style()
  expect_identical(drawn$legend, style$label[style$name != "hunter_worsley"])
  kwerel <- drawn$markers[drawn$markers$name == "kwerel_upper", ]
  expect_equal(kwerel$y, pmin(1, rows$kwerel_upper[!is.na(rows$kwerel_upper)]))
  expect_identical(unique(kwerel$colour), style$colour[style$name == "kwerel_upper"])
  expect_identical(sum(drawn$markers$name == "bonferroni_upper"), 3L)
})

test_that("a result plots its rows, or its interval beside the one from every intersection", {
  result <- sharp_bounds(10, moments = moments[1:3], by_order = TRUE)
  drawn <- with_device(plot(result))
  expect_identical(nrow(drawn$bars), 3L)
  expect_identical(drawn$legend, "sharp bounds, lower to upper")

  alone <- with_device(plot(sharp_bounds(10, moments = moments[1:2])))
  expect_identical(nrow(alone$bars), 1L)

  # Four independent events, their singles and pairs given.
  p <- c(0.2, 0.3, 0.25, 0.1)
  pairs <- unlist(lapply(1:3, function(i) p[i] * p[(i + 1):4]))
  both <- sharp_bounds(4, intersections = c(p, pairs), m = 2, individual = TRUE)
  true_union <- 1 - prod(1 - p)
  drawn_both <- with_device(plot(both, truth = true_union))
  expect_identical(nrow(drawn_both$bars), 2L)
  expect_true(drawn_both$bars$lower[1] <= drawn_both$bars$lower[2])
  expect_true(drawn_both$bars$lower[2] <= true_union && true_union <= drawn_both$bars$upper[2])
  expect_true(drawn_both$bars$upper[2] <= drawn_both$bars$upper[1])
  # Bonferroni's B_1 = S_1 beside the sums, Hunter-Worsley beside every intersection.
  expect_equal(drawn_both$markers$y[drawn_both$markers$name == "bonferroni_upper"], sum(p))
  expect_true(drawn_both$markers$y[drawn_both$markers$name == "hunter_worsley"] >=
                drawn_both$bars$upper[2])
  exact_rows <- bounds_by_order(10, moments = moments[1:3], exact = TRUE)
  drawn_exact <- with_device(plot(exact_rows))
  expect_equal(drawn_exact$bars$upper[3], 0.98)
})

test_that("a row without bounds says none, and the rows convert to a plain data frame", {
  # S_2 above what S_1 allows: no distribution, so no bound at the second order; the error
  # carries the result.
  result <- tryCatch(sharp_bounds(3, moments = c(1.5, 3.5), by_order = TRUE),
                     unionbound_no_distribution = function(condition) condition$result)
  rows <- result$by_order
  drawn <- with_device(plot(rows))
  expect_identical(nrow(drawn$bars), 1L)
  frame <- as.data.frame(rows)
  expect_identical(class(frame), "data.frame")
  expect_identical(frame$k, 1:2)
})

test_that("the same look as the batch program's SVG", {
  batch <- Sys.getenv("UNIONBOUND_BATCH")
  skip_if(!nzchar(batch), "no batch program named")
  svg <- tempfile(fileext = ".svg")
  on.exit(unlink(svg))
  system2(batch, c("--n", "10", "--moments", paste(moments, collapse = ","), "--by-order",
                   "--classical", "--plot", svg), stdout = FALSE)
  text <- paste(readLines(svg), collapse = "\n")
  drawn <- with_device(plot(bounds_by_order(10, moments = moments, classical = TRUE)))
  for (label in drawn$legend) {
    expect_true(grepl(label, text, fixed = TRUE), label)
  }
  markers <- regmatches(text, gregexpr('fill="#[0-9a-f]{6}" transform', text))[[1]]
  fills <- unique(substr(markers, 7, 13))
  expect_setequal(unique(drawn$markers$colour), fills)
})
