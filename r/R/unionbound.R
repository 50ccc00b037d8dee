# The R face of unionbound: the same questions, arguments and results as the Python module, in
# R's idiom. The computation is the library's, exact underneath; the values come out as the
# nearest doubles, or as exact fractions in strings ("3/4") with exact = TRUE.

# ---------------------------------------------------------------------------------------------
# Conditions

# An error of class `class`, a "unionbound_error", with the call of the function the user called.
.ub_condition <- function(class, message, call, ...) {
  structure(class = c(class, "unionbound_error", "error", "condition"),
            list(message = message, call = call, ...))
}

.ub_stop <- function(class, message, call, ...) {
  stop(.ub_condition(class, message, call, ...))
}

# What the library says beside a result, as warnings of class "unionbound_warning".
.ub_warn <- function(notes, call) {
  for (note in notes) {
    warning(structure(class = c("unionbound_warning", "warning", "condition"),
                      list(message = note, call = call)))
  }
}

# The value of a library call, or its refusal signalled as the condition of its cause.
.ub_value <- function(result, call, items = NULL) {
  if (is.null(result$error)) {
    return(result$value)
  }
  error <- result$error
  message <- error$message
  if (!is.null(items) && error$item >= 0) {
    # The library counts the items from 0; R from 1, under the argument's own name.
    message <- sprintf("%s[%d]: %s", items, as.integer(error$item) + 1L,
                       if (nzchar(error$reason)) error$reason else sub("^[^:]*: ", "", message))
  }
  if (error$cause == "not_read_whole") {
    # Where reading stopped and why (the line, column and word the programs name) leads, as in
    # the Python module, and how to take the file anyway follows.
    for (note in error$notes) {
      message <- paste0(sub("^warning: ", "", note), "; ", message)
    }
    message <- paste0(message, " (accept_short = TRUE lets the last number read stand for the ",
                      "rest)")
  } else {
    .ub_warn(error$notes, call)
  }
  class <- switch(error$cause,
                  not_read_whole = "unionbound_not_read_whole",
                  input = "unionbound_data_error",
                  argument = "unionbound_argument_error",
                  time_limit = "unionbound_time_limit",
                  "unionbound_internal_error")
  .ub_stop(class, message, call)
}

# ---------------------------------------------------------------------------------------------
# Arguments

.ub_whole <- function(value, name, call, low = 0, high = 2^31 - 1) {
  if (!is.numeric(value) || length(value) != 1 || is.na(value) || value != round(value)) {
    .ub_stop("unionbound_argument_error",
             sprintf("%s must be one whole number, not %s", name, deparse(value)[1]), call)
  }
  if (value < low || value > high) {
    .ub_stop("unionbound_argument_error",
             sprintf("%s must be a whole number from %s to %s, not %s", name,
                     format(low, scientific = FALSE), format(high, scientific = FALSE),
                     format(value, scientific = FALSE)), call)
  }
  as.integer(value)
}

.ub_flag <- function(value, name, call) {
  if (!is.logical(value) || length(value) != 1 || is.na(value)) {
    .ub_stop("unionbound_argument_error", sprintf("%s must be TRUE or FALSE", name), call)
  }
  value
}

# The moments or probabilities as the library reads them: numbers by their shortest decimal
# (0.1 is 1/10), strings as written ("3/4", "0.75", "1E-8").
.ub_texts <- function(values, name, call) {
  if (is.factor(values) || !(is.numeric(values) || is.character(values))) {
    .ub_stop("unionbound_argument_error",
             sprintf("%s must be numeric or character, not %s", name, class(values)[1]), call)
  }
  if (anyNA(values)) {
    .ub_stop("unionbound_argument_error",
             sprintf("%s[%d] is NA: every value must be given", name, which(is.na(values))[1]),
             call)
  }
  if (is.character(values)) {
    return(trimws(values))
  }
  .ub_shortest(as.double(values))
}

.ub_path <- function(file, name, call) {
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    .ub_stop("unionbound_argument_error", sprintf("%s must be one path", name), call)
  }
  path <- path.expand(file)
  if (!file.exists(path)) {
    .ub_stop("unionbound_file_error", sprintf("cannot open \"%s\": no such file", file), call)
  }
  path
}

# The question asked: the union, or one question of question_kinds() given by its keyword with
# its R (at_least = 3); the arguments `...` took, which are questions or nothing.
.ub_question <- function(n, asked, call) {
  keywords <- .ub_question_kinds()$keyword
  named <- if (is.null(names(asked))) rep("", length(asked)) else names(asked)
  for (i in seq_along(asked)) {
    if (!(named[i] %in% keywords)) {
      shown <- if (nzchar(named[i])) named[i] else deparse(asked[[i]])[1]
      .ub_stop("unionbound_argument_error", sprintf("unused argument (%s)", shown), call)
    }
  }
  given <- keywords[keywords %in% named[!vapply(asked, is.null, logical(1))]]
  refusal <- .ub_questions_refusal(given)
  if (nzchar(refusal)) {
    .ub_stop("unionbound_argument_error", refusal, call)
  }
  if (length(given) == 0) {
    return(list(kind = "union", r = 1L))
  }
  list(kind = given, r = .ub_whole(asked[[given]], given, call, 1, n))
}

# ---------------------------------------------------------------------------------------------
# Results

# A bound as R gives it: the value a double (NA where no bound exists), or its fraction with
# exact = TRUE.
.ub_bound <- function(bound, exact) {
  found <- bound$status == "optimal"
  bound$value <- if (!found) NA else if (exact) bound$fraction else bound$value
  if (!found) {
    bound$fraction <- NA_character_
  }
  if (!is.null(bound$solution) && exact) {
    bound$solution <- unlist(bound$solution_fractions)
  }
  structure(bound, class = "unionbound_bound")
}

# The rows by order, with the classical bounds of each order where they were asked for.
.ub_rows <- function(rows, exact, classical) {
  missing <- if (exact) NA_character_ else NA_real_
  value <- function(bound) {
    if (bound$status != "optimal") missing else if (exact) bound$fraction else bound$value
  }
  frame <- data.frame(
    k = vapply(rows, function(row) row$k, integer(1)),
    lower = vapply(rows, function(row) value(row$lower), missing),
    upper = vapply(rows, function(row) value(row$upper), missing),
    status = vapply(rows, function(row) row$status, character(1)),
    stringsAsFactors = FALSE)
  if (classical) {
    of <- function(row, name) if (is.null(row[[name]])) NA_real_ else as.double(row[[name]])
    frame$bonferroni <- vapply(rows, of, double(1), "bonferroni")
    frame$bonferroni_side <- vapply(rows, function(row) {
      if (is.null(row$bonferroni_side)) NA_character_ else row$bonferroni_side
    }, character(1))
    frame$dawson_sankoff_lower <- vapply(rows, of, double(1), "dawson_sankoff_lower")
    frame$kwerel_upper <- vapply(rows, of, double(1), "kwerel_upper")
  }
  class(frame) <- c("unionbound_by_order", "data.frame")
  frame
}

.ub_classical <- function(rows) {
  data.frame(name = vapply(rows, function(row) row$name, character(1)),
             side = vapply(rows, function(row) row$side, character(1)),
             value = vapply(rows, function(row) row$value, double(1)),
             tightest = vapply(rows, function(row) row$tightest, logical(1)),
             stringsAsFactors = FALSE)
}

.ub_individual <- function(individual, exact) {
  side <- function(bound) {
    found <- bound$status %in% c("optimal", "time_limit")
    bound$value <- if (!found) NA else if (exact) bound$fraction else bound$value
    bound
  }
  methods <- individual$methods
  structure(list(
    lower = side(individual$lower),
    upper = side(individual$upper),
    methods = data.frame(
      name = vapply(methods, function(x) x$name, character(1)),
      side = vapply(methods, function(x) x$side, character(1)),
      value = vapply(methods, function(x) x$value, double(1)),
      fraction = vapply(methods, function(x) x$fraction, character(1)),
      tightest = vapply(methods, function(x) x$tightest, logical(1)),
      informative = vapply(methods, function(x) x$informative, logical(1)),
      stringsAsFactors = FALSE),
    no_distribution_reason = individual$no_distribution_reason,
    tolerance = if (nzchar(individual$tolerance_fraction)) {
      if (exact) individual$tolerance_fraction else individual$tolerance
    } else NA,
    smallest_tolerance = if (nzchar(individual$smallest_tolerance)) {
      individual$smallest_tolerance
    } else NA_character_,
    gave_up = if (nzchar(individual$gave_up)) individual$gave_up else NA_character_),
    class = "unionbound_individual")
}

# The result of a library call: the fields of the batch program's JSON, the question asked, and
# success, status and message as the Python module has them. Data that fit no distribution are
# signalled as a "unionbound_no_distribution" error carrying the result; a time limit that ran
# out before the bounds from every intersection were proved, as a "unionbound_time_limit" error
# carrying the best interval found.
.ub_result <- function(value, exact, question, individual, classical, call) {
  .ub_warn(value$notes, call)
  # Every field the library gives (one added to it too), the question after m, and those R shows
  # its own way replaced; `[<-` with a list keeps a field whose value is NULL.
  result <- c(value[c("n", "m")],
              list(question = question$kind,
                   r = if (question$kind == "union") NA_integer_ else question$r),
              value[setdiff(names(value), c("n", "m"))])
  shown <- list(
    S = if (exact) unlist(value$S_fractions) else unlist(value$S),
    S_fractions = unlist(value$S_fractions),
    lower = .ub_bound(value$lower, exact),
    upper = .ub_bound(value$upper, exact),
    by_order = .ub_rows(value$by_order, exact, classical),
    classical = .ub_classical(value$classical),
    individual = if (individual) .ub_individual(value$individual, exact),
    notes = unlist(value$notes))
  for (name in names(shown)) {
    result[name] <- list(shown[[name]])
  }
  class(result) <- "unionbound_bounds"
  if (result$status == 2L) {
    .ub_stop("unionbound_time_limit", result$message, call, result = result)
  }
  if (!result$success) {
    .ub_stop("unionbound_no_distribution", result$message, call, result = result)
  }
  result
}

# ---------------------------------------------------------------------------------------------
# The functions

sharp_bounds <- function(n, moments = NULL, file = NULL, m = NULL, ..., exact = FALSE,
                         by_order = FALSE, classical = FALSE, accept_short = FALSE, sums = NULL,
                         intersections = NULL, individual = FALSE, tolerance = NULL,
                         time_limit = NULL) {
  call <- sys.call()
  n <- .ub_whole(n, "n", call)
  question <- .ub_question(n, list(...), call)
  exact <- .ub_flag(exact, "exact", call)
  by_order <- .ub_flag(by_order, "by_order", call)
  classical <- .ub_flag(classical, "classical", call)
  accept_short <- .ub_flag(accept_short, "accept_short", call)
  individual <- .ub_flag(individual, "individual", call)
  given <- c(moments = !is.null(moments), file = !is.null(file), sums = !is.null(sums),
             intersections = !is.null(intersections))
  if (sum(given) != 1) {
    .ub_stop("unionbound_argument_error",
             "give one of moments, file (with m), sums and intersections", call)
  }
  if (individual && !(given[["file"]] || given[["intersections"]])) {
    .ub_stop("unionbound_argument_error",
             "individual needs the intersections themselves: file or intersections", call)
  }
  if ((!is.null(tolerance) || !is.null(time_limit)) && !individual) {
    .ub_stop("unionbound_argument_error", "tolerance and time_limit go with individual", call)
  }
  tolerance <- if (is.null(tolerance)) "" else .ub_texts(tolerance, "tolerance", call)
  if (length(tolerance) != 1) {
    .ub_stop("unionbound_argument_error", "tolerance must be one number", call)
  }
  time_limit <- if (is.null(time_limit)) .ub_default_time_limit() else time_limit
  if (!is.numeric(time_limit) || length(time_limit) != 1 || is.na(time_limit) ||
      time_limit < 0 || !is.finite(time_limit)) {
    .ub_stop("unionbound_argument_error",
             sprintf("time_limit must be a number of seconds at or above 0, not %s",
                     deparse(time_limit)[1]), call)
  }
  if (!is.null(m) && !given[["file"]] && !given[["intersections"]]) {
    .ub_stop("unionbound_argument_error", "m goes with file or intersections", call)
  }
  if (accept_short && !given[["file"]]) {
    .ub_stop("unionbound_argument_error", "accept_short goes with file", call)
  }
  value <- if (given[["file"]]) {
    if (is.null(m)) {
      .ub_stop("unionbound_argument_error",
               "file needs m, the largest order of its intersections", call)
    }
    .ub_value(.ub_sharp_bounds_from_file(.ub_path(file, "file", call), n,
                                         .ub_whole(m, "m", call), question$kind, question$r,
                                         by_order, classical, accept_short, individual,
                                         tolerance, time_limit), call)
  } else if (given[["intersections"]]) {
    if (is.null(m)) {
      .ub_stop("unionbound_argument_error",
               "intersections need m, the largest order given", call)
    }
    .ub_value(.ub_bounds_from_intersections(n, .ub_whole(m, "m", call),
                                            .ub_texts(intersections, "intersections", call),
                                            question$kind, question$r, by_order, individual,
                                            tolerance, time_limit),
              call, "intersections")
  } else if (given[["sums"]]) {
    if (!inherits(sums, "unionbound_sums")) {
      .ub_stop("unionbound_argument_error",
               "sums must come from sum_part or merge_sums", call)
    }
    .ub_value(.ub_bounds_from_sums(sums$json, question$kind, question$r, by_order, classical),
              call)
  } else {
    .ub_value(.ub_sharp_bounds(n, .ub_texts(moments, "moments", call), question$kind,
                               question$r, by_order, classical), call, "moments")
  }
  .ub_result(value, exact, question, individual, classical, call)
}

bounds_by_order <- function(n, moments = NULL, file = NULL, m = NULL, ..., exact = FALSE,
                            classical = FALSE, accept_short = FALSE) {
  call <- sys.call()
  result <- withCallingHandlers(
    sharp_bounds(n, moments = moments, file = file, m = m, ..., exact = exact, by_order = TRUE,
                 classical = classical, accept_short = accept_short),
    unionbound_error = function(condition) {
      condition$call <- call
      stop(condition)
    })
  result$by_order
}

classical_bounds <- function(n, moments = NULL, file = NULL, m = NULL, accept_short = FALSE) {
  call <- sys.call()
  result <- withCallingHandlers(
    sharp_bounds(n, moments = moments, file = file, m = m, classical = TRUE,
                 accept_short = accept_short),
    unionbound_error = function(condition) {
      condition$call <- call
      stop(condition)
    })
  result$classical
}

# The singles and the pairs of a symmetric matrix (its diagonal not read) as the intersections
# of a file: the singles, then the pairs (1,2), (1,3), ..., (2,3), ...
.ub_singles_and_pairs <- function(singles, pairs, call) {
  n <- length(singles)
  if (!is.matrix(pairs) || nrow(pairs) != n || ncol(pairs) != n) {
    .ub_stop("unionbound_argument_error",
             sprintf(paste0("pairs must be a square matrix of n=%d rows and columns, one per ",
                            "event, not %s"), n,
                     if (is.matrix(pairs)) paste(dim(pairs), collapse = " x ") else
                       class(pairs)[1]), call)
  }
  lopsided <- which(pairs != t(pairs), arr.ind = TRUE)
  if (nrow(lopsided) > 0) {
    at <- lopsided[1, ]
    .ub_stop("unionbound_argument_error",
             sprintf("pairs must be symmetric: pairs[%d, %d] = %s but pairs[%d, %d] = %s",
                     at[1], at[2], format(pairs[at[1], at[2]], digits = 17), at[2], at[1],
                     format(pairs[at[2], at[1]], digits = 17)), call)
  }
  c(singles, t(pairs)[lower.tri(pairs)])
}

individual_bounds <- function(file = NULL, n = NULL, m = NULL, exact = FALSE, tolerance = NULL,
                              time_limit = NULL, singles = NULL, pairs = NULL) {
  call <- sys.call()
  if (!is.null(singles) || !is.null(pairs)) {
    if (!is.null(file) || !is.null(n) || !is.null(m) || is.null(singles) || is.null(pairs)) {
      .ub_stop("unionbound_argument_error",
               "singles and pairs go together, without file, n or m", call)
    }
    given <- .ub_singles_and_pairs(singles, pairs, call)
    result <- withCallingHandlers(
      sharp_bounds(length(singles), intersections = given, m = 2, exact = exact,
                   individual = TRUE, tolerance = tolerance, time_limit = time_limit),
      unionbound_error = function(condition) {
        condition$call <- call
        stop(condition)
      })
    return(result$individual)
  }
  result <- withCallingHandlers(
    sharp_bounds(n, file = file, m = m, exact = exact, individual = TRUE, tolerance = tolerance,
                 time_limit = time_limit),
    unionbound_error = function(condition) {
      condition$call <- call
      stop(condition)
    })
  result$individual
}

moments_from_file <- function(file, n, m, exact = FALSE, accept_short = FALSE) {
  call <- sys.call()
  result <- tryCatch(
    sharp_bounds(n, file = file, m = m, exact = exact, accept_short = accept_short),
    unionbound_no_distribution = function(condition) condition$result)
  result$S[-1]
}

question_kinds <- function() {
  .ub_question_kinds()
}

count_numbers <- function(file, start = 0, end = NULL) {
  call <- sys.call()
  path <- .ub_path(file, "file", call)
  start <- .ub_whole(start, "start", call, 0, 2^53)
  end <- if (is.null(end)) -1 else .ub_whole(end, "end", call, 0, 2^53)
  .ub_value(.ub_count_numbers(path, start, end), call)
}

sum_part <- function(file, n, m, start = 0, end = NULL, first_index = 0, order = 0) {
  call <- sys.call()
  path <- .ub_path(file, "file", call)
  json <- .ub_value(.ub_sum_part(path, .ub_whole(n, "n", call), .ub_whole(m, "m", call),
                                 .ub_whole(start, "start", call, 0, 2^53),
                                 if (is.null(end)) -1 else .ub_whole(end, "end", call, 0, 2^53),
                                 .ub_whole(first_index, "first_index", call, 0, 2^53),
                                 .ub_whole(order, "order", call)), call)
  structure(list(json = json), class = "unionbound_sums")
}

merge_sums <- function(...) {
  call <- sys.call()
  parts <- list(...)
  if (length(parts) == 1 && is.list(parts[[1]]) && !inherits(parts[[1]], "unionbound_sums")) {
    parts <- parts[[1]]
  }
  if (length(parts) == 0 || !all(vapply(parts, inherits, logical(1), "unionbound_sums"))) {
    .ub_stop("unionbound_argument_error", "merge_sums takes the results of sum_part", call)
  }
  json <- .ub_value(.ub_merge_sums(vapply(parts, function(part) part$json, character(1))), call)
  structure(list(json = json), class = "unionbound_sums")
}

# ---------------------------------------------------------------------------------------------
# Methods

.ub_shown <- function(value) {
  if (is.na(value)) "none" else if (is.character(value)) value else format(value, digits = 15)
}

format.unionbound_bounds <- function(x, ...) {
  asked <- if (x$question == "union") "" else sprintf(", %s = %d", x$question, x$r)
  sprintf("<unionbound bounds: n = %d, m = %d%s: [%s, %s], status %d>", x$n, x$m, asked,
          .ub_shown(x$lower$value), .ub_shown(x$upper$value), x$status)
}

print.unionbound_bounds <- function(x, ...) {
  cat(format(x, ...), "\n", sep = "")
  invisible(x)
}

as.data.frame.unionbound_bounds <- function(x, row.names = NULL, optional = FALSE, ...) {
  data.frame(side = c("lower", "upper"),
             value = c(x$lower$value, x$upper$value),
             fraction = c(x$lower$fraction, x$upper$fraction),
             status = c(x$lower$status, x$upper$status),
             stringsAsFactors = FALSE)
}

format.unionbound_sums <- function(x, ...) {
  "<unionbound partial sums>"
}

print.unionbound_sums <- function(x, ...) {
  cat(format(x, ...), "\n", sep = "")
  invisible(x)
}

format.unionbound_individual <- function(x, ...) {
  sprintf("<unionbound bounds from every intersection: [%s, %s]>", .ub_shown(x$lower$value),
          .ub_shown(x$upper$value))
}

print.unionbound_individual <- function(x, ...) {
  cat(format(x, ...), "\n", sep = "")
  invisible(x)
}
