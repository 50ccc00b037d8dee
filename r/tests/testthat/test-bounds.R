# The manual's examples, the questions, the conditions' classes on bad input, and the same
# values as the batch program and the Python module on a table of cases.

prob <- system.file("extdata", "prob.txt", package = "unionbound")

test_that("the manual's example gives [3/4, 1]", {
  r <- sharp_bounds(3, moments = c(1.5, 0.75))
  expect_s3_class(r, "unionbound_bounds")
  expect_identical(r$lower$value, 0.75)
  expect_identical(r$upper$value, 1)
  expect_identical(r$lower$fraction, "3/4")
  expect_identical(r$lower$basis, c(0L, 1L, 2L))
  expect_true(r$success)
  expect_identical(format(r), "<unionbound bounds: n = 3, m = 2: [0.75, 1], status 0>")
  expect_identical(sharp_bounds(3, file = prob, m = 2)$lower$fraction, "3/4")
  exact <- sharp_bounds(3, moments = c("3/2", "3/4"), exact = TRUE)
  expect_identical(exact$lower$value, "3/4")
  expect_identical(exact$lower$solution, c("1/4", "0", "3/4"))
  expect_identical(as.data.frame(r)$value, c(0.75, 1))
})

test_that("each question is asked and recorded", {
  moments <- c(2, 1.8, 0.96, 0.336)
  a <- sharp_bounds(10, moments = moments, at_least = 3)
  expect_identical(c(a$lower$fraction, a$upper$fraction), c("114/625", "62/125"))
  expect_identical(a$question, "at_least")
  expect_identical(a$r, 3L)
  expect_match(format(a), "at_least = 3")
  for (keyword in question_kinds()$keyword) {
    args <- list(10, moments = moments)
    args[[keyword]] <- 2
    expect_identical(do.call(sharp_bounds, args)$question, keyword)
  }
  by_order <- bounds_by_order(10, moments = moments, at_most = 2, exact = TRUE)
  expect_identical(by_order$lower[3],
                   sharp_bounds(10, moments = moments[1:3], at_most = 2, exact = TRUE)$lower$value)
  # The refusals are the library's words, as every face gives them.
  expect_error(sharp_bounds(10, moments = moments, at_least = 2, exactly = 1),
               "at_least and exactly ask two questions; give one of at_least, exactly, at_most",
               fixed = TRUE, class = "unionbound_argument_error")
  expect_error(sharp_bounds(10, moments = moments, at_mots = 2), "unused argument (at_mots)",
               fixed = TRUE, class = "unionbound_argument_error")
  expect_error(bounds_by_order(10, moments = moments, exactly = 11),
               class = "unionbound_argument_error")
  rows <- bounds_by_order(10, moments = moments)
  expect_identical(rows$k, 1:4)
  expect_identical(rows$upper[3], 0.98)
  expect_true(all(diff(rows$lower) >= 0) && all(diff(rows$upper) <= 0))
})

test_that("the result has every field the library's list shows, and how it went", {
  r <- sharp_bounds(3, moments = c(1.5, 0.75))
  expect_true(all(unionbound:::.ub_result_fields() %in% names(r)))
  expect_identical(names(r)[1:4], c("n", "m", "question", "r"))
  expect_identical(tail(names(r), 3), c("success", "status", "message"))
  expect_null(r$individual)
  expect_true("individual" %in% names(r))
})

test_that("the classical bounds, the bounds from every intersection and the parts", {
  table <- classical_bounds(3, file = prob, m = 2)
  expect_true(all(c("name", "side", "value", "tightest") %in% names(table)))
  individual <- individual_bounds(prob, 3, 2)
  expect_s3_class(individual, "unionbound_individual")
  expect_identical(individual$lower$value, 0.75)
  first <- sum_part(prob, 3, 2, end = 6)
  second <- sum_part(prob, 3, 2, start = 6, first_index = count_numbers(prob, 0, 6))
  from_parts <- sharp_bounds(3, sums = merge_sums(second, first), exact = TRUE)
  expect_identical(from_parts$S_fractions, c("1", "3/2", "3/4"))
  expect_identical(moments_from_file(prob, 3, 2), c(1.5, 0.75))
})

test_that("refusals are conditions of their own classes", {
  expect_error(sharp_bounds(-1, moments = 1), class = "unionbound_argument_error")
  expect_error(sharp_bounds(3), class = "unionbound_argument_error")
  expect_error(sharp_bounds(3, moments = c(1.5, NA)), class = "unionbound_argument_error")
  expect_error(sharp_bounds(3, moments = "x"), class = "unionbound_data_error")
  expect_error(sharp_bounds(3, moments = 1, at_least = 1, exactly = 1),
               class = "unionbound_argument_error")
  expect_error(sharp_bounds(3, file = "no such file", m = 2), class = "unionbound_file_error")
  comma <- tempfile()
  writeLines("0.5 0.5 0.5\n0.25 0.25 0,25", comma)
  condition <- tryCatch(sharp_bounds(3, file = comma, m = 2), error = function(e) e)
  expect_s3_class(condition, "unionbound_not_read_whole")
  expect_s3_class(condition, "unionbound_error")
  expect_match(conditionMessage(condition), "line 2")
  impossible <- tryCatch(sharp_bounds(3, moments = c(2, 0.5)), error = function(e) e)
  expect_s3_class(impossible, "unionbound_no_distribution")
  expect_match(conditionMessage(impossible), "negative variance")
  expect_false(impossible$result$success)
  pair <- tempfile()
  writeLines("0.2 0.5\n0.3", pair)
  expect_error(sharp_bounds(2, file = pair, m = 2), "event 1 occurs and event 2 does not",
               class = "unionbound_no_distribution")
  extra <- tempfile()
  writeLines("0.5 0.5 0.5\n0.25 0.25 0.25\n0.125", extra)
  expect_warning(sharp_bounds(3, file = extra, m = 2), "holds more than",
                 class = "unionbound_warning")
})

test_that("a moment or an intersection that is no number is named from 1", {
  expect_error(sharp_bounds(3, moments = c("1.5", "x")), "moments\\[2\\]: \"x\" is not",
               class = "unionbound_data_error")
  expect_error(sharp_bounds(2, intersections = c("0.5", "0.5", "x"), m = 2),
               "intersections\\[3\\]: \"x\" is not", class = "unionbound_data_error")
})

# The same inputs through the batch program and the Python module, where they are given.
cases <- list(
  list(n = 3, moments = c("1.5", "0.75"), args = character(0)),
  list(n = 10, moments = c("2", "1.8", "0.96", "0.336"), args = c("--at-least", "3")),
  list(n = 10, moments = c("2", "1.8", "0.96", "0.336"), args = c("--exactly", "2")),
  list(n = 10, moments = c("2", "1.8", "0.96", "0.336"), args = c("--at-most", "4")),
  list(n = 9, moments = c("83/22", "78/11", "91/11", "70/11", "35/11", "21/22", "3/22"),
       args = character(0)),
  list(n = 1000, moments = c("1/3", "1/100"), args = c("--at-least", "2"))
)

r_of <- function(case) {
  args <- list(case$n, moments = case$moments)
  if (length(case$args) > 0) {
    args[[gsub("-", "_", sub("^--", "", case$args[1]))]] <- as.numeric(case$args[2])
  }
  do.call(sharp_bounds, args)
}

test_that("the batch program gives the same fractions and doubles", {
  batch <- Sys.getenv("UNIONBOUND_BATCH")
  skip_if(batch == "", "UNIONBOUND_BATCH names no batch program")
  for (case in cases) {
    json <- paste(system2(batch, c("--json", "--n", case$n, "--moments",
                                   paste(case$moments, collapse = ","), case$args),
                          stdout = TRUE), collapse = "\n")
    ours <- r_of(case)
    for (side in c("lower", "upper")) {
      block <- regmatches(json, regexpr(sprintf('"%s": \\{[^}]*\\}', side), json))
      fraction <- sub('.*"fraction": "([^"]*)".*', "\\1", block)
      value <- as.numeric(sub('.*"value": ([^,]*),.*', "\\1", block))
      expect_identical(ours[[side]]$fraction, fraction)
      expect_identical(ours[[side]]$value, value)
    }
  }
})

test_that("the rows by order are the batch program's", {
  batch <- Sys.getenv("UNIONBOUND_BATCH")
  skip_if(batch == "", "UNIONBOUND_BATCH names no batch program")
  skip_if_not_installed("jsonlite")
  for (case in cases) {
    json <- jsonlite::fromJSON(paste(
      system2(batch, c("--json", "--by-order", "--n", case$n, "--moments",
                       paste(case$moments, collapse = ","), case$args), stdout = TRUE),
      collapse = "\n"), simplifyVector = FALSE)
    args <- list(case$n, moments = case$moments, exact = TRUE)
    if (length(case$args) > 0) {
      args[[gsub("-", "_", sub("^--", "", case$args[1]))]] <- as.numeric(case$args[2])
    }
    rows <- do.call(bounds_by_order, args)
    expect_identical(rows$k, vapply(json$by_order, function(row) row$k, integer(1)))
    expect_identical(rows$lower,
                     vapply(json$by_order, function(row) row$lower_fraction, character(1)))
    expect_identical(rows$upper,
                     vapply(json$by_order, function(row) row$upper_fraction, character(1)))
  }
})

test_that("the Python module gives the same doubles bit for bit", {
  python <- Sys.getenv("UNIONBOUND_PYTHON")
  skip_if(python == "", "UNIONBOUND_PYTHON names no Python with the module")
  for (case in cases) {
    question <- if (length(case$args) > 0) {
      sprintf(", %s=%s", gsub("-", "_", sub("^--", "", case$args[1])), case$args[2])
    } else {
      ""
    }
    script <- sprintf(paste0("import unionbound; r = unionbound.sharp_bounds(%d, [%s]%s); ",
                             "print('%%.17g %%.17g' %% (r.lower.value, r.upper.value), r.lower.fraction, ",
                             "r.upper.fraction)"),
                      case$n, paste0('"', case$moments, '"', collapse = ", "), question)
    printed <- strsplit(system2(python, c("-c", shQuote(script)), stdout = TRUE), " ")[[1]]
    ours <- r_of(case)
    # Seventeen digits tell every double apart.
    expect_identical(sprintf("%.17g", c(ours$lower$value, ours$upper$value)), printed[1:2])
    expect_identical(c(ours$lower$fraction, ours$upper$fraction), printed[3:4])
  }
})

test_that("data known to a tolerance: the least that fits, and the bounds with it", {
  # Three events of 1/2 that pairwise never meet fit nothing; each off by 1/12, they fit.
  given <- c("1/2", "1/2", "1/2", "0", "0", "0")
  refused <- tryCatch(sharp_bounds(3, intersections = given, m = 2, individual = TRUE),
                      unionbound_no_distribution = function(condition) condition$result)
  expect_identical(refused$individual$smallest_tolerance, "1/12")
  fitted <- suppressWarnings(sharp_bounds(3, intersections = given, m = 2, individual = TRUE,
                                          tolerance = "1/12", exact = TRUE))
  expect_identical(fitted$individual$tolerance, "1/12")
  expect_identical(fitted$individual$lower$value, "1")
  expect_true(fitted$individual$lower$sharp)
  expect_error(sharp_bounds(3, intersections = given, m = 2, tolerance = "1/12"),
               class = "unionbound_argument_error")
  expect_error(sharp_bounds(3, intersections = given, m = 2, individual = TRUE,
                            time_limit = -1),
               class = "unionbound_argument_error")
})

test_that("a time limit that runs out leaves the best interval found in its condition", {
  given <- c("0.5", "0.5", "0.5", "0.25", "0.25", "0.25")
  late <- tryCatch(sharp_bounds(3, intersections = given, m = 2, individual = TRUE,
                                time_limit = 1e-9, exact = TRUE),
                   unionbound_time_limit = function(condition) condition$result)
  expect_false(late$success)
  expect_identical(late$status, 2L)
  expect_match(late$individual$gave_up, "no optimum was proved within the time allowed")
  expect_identical(late$individual$lower$value, "3/4")
  expect_identical(late$individual$lower$status, "time_limit")
  expect_identical(late$individual$upper$value, "1")
})

test_that("singles and a symmetric matrix of pairs give what the file's order gives", {
  untimed <- function(found) {
    found$lower$seconds <- NULL
    found$upper$seconds <- NULL
    found
  }
  interval <- individual_bounds(singles = c(0.5, 0.5, 0.5), pairs = matrix(0.25, 3, 3),
                                exact = TRUE)
  listed <- sharp_bounds(3, intersections = c(0.5, 0.5, 0.5, 0.25, 0.25, 0.25), m = 2,
                         individual = TRUE, exact = TRUE)$individual
  expect_identical(untimed(interval), untimed(listed))
  pairs <- matrix(c(1, 0.1, 0.2, 0.1, 1, 0.3, 0.2, 0.3, 1), 3, 3)
  ordered <- individual_bounds(singles = c(0.4, 0.5, 0.6), pairs = pairs, exact = TRUE)
  by_file <- sharp_bounds(3, intersections = c(0.4, 0.5, 0.6, 0.1, 0.2, 0.3), m = 2,
                          individual = TRUE, exact = TRUE)$individual
  expect_identical(untimed(ordered), untimed(by_file))
  lopsided <- pairs
  lopsided[1, 3] <- 0.25
  expect_error(individual_bounds(singles = c(0.4, 0.5, 0.6), pairs = lopsided),
               "pairs must be symmetric", class = "unionbound_argument_error")
  expect_error(individual_bounds(singles = c(0.4, 0.5, 0.6), pairs = pairs[, 1:2]),
               "square matrix of n=3", class = "unionbound_argument_error")
})

test_that("crossed bounds are data that fit no distribution", {
  n <- 22
  pairs <- matrix(0, n, n)
  pairs[1, ] <- 0.004
  pairs[, 1] <- 0.004
  expect_error(individual_bounds(singles = c(0.01, rep(0.004, n - 1)), pairs = pairs),
               "lies above the upper bound of Hunter-Worsley, 0.01",
               class = "unionbound_no_distribution")
})
