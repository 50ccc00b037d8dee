# The README's R examples, run as a reader types them: each command (its "> " line and any "+ "
# lines after it) prints what the README shows under it. Where UNIONBOUND_SOURCE_DIR names the
# source tree (tools/r-check sets it).

test_that("the README's examples print what the README shows", {
  source_dir <- Sys.getenv("UNIONBOUND_SOURCE_DIR")
  skip_if(source_dir == "", "UNIONBOUND_SOURCE_DIR names no source tree")
  readme <- readLines(file.path(source_dir, "README.md"))
  starts <- which(readme == "```r")
  expect_gte(length(starts), 2)
  old <- setwd(source_dir)
  on.exit(setwd(old))
  environment <- new.env()
  for (start in starts) {
    end <- start + which(readme[(start + 1):length(readme)] == "```")[1]
    block <- readme[(start + 1):(end - 1)]
    k <- 1
    while (k <= length(block)) {
      command <- sub("^> ", "", block[k])
      k <- k + 1
      while (k <= length(block) && startsWith(block[k], "+ ")) {
        command <- paste(command, sub("^\\+ ", "", block[k]), sep = "\n")
        k <- k + 1
      }
      shown <- character(0)
      while (k <= length(block) && !startsWith(block[k], "> ")) {
        shown <- c(shown, block[k])
        k <- k + 1
      }
      printed <- capture.output({
        visible <- withVisible(eval(parse(text = command), environment))
        if (visible$visible) print(visible$value)
      })
      expect_identical(printed, shown, label = command)
    }
  }
})
