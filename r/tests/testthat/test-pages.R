# The R examples of the README and the manual (docs/*.md), run as a reader types them: each
# command (its "> " line and any "+ " lines after it) prints what the page shows under it.
# Where UNIONBOUND_SOURCE_DIR names the source tree (tools/r-check sets it).

test_that("the pages' examples print what the pages show", {
  source_dir <- Sys.getenv("UNIONBOUND_SOURCE_DIR")
  skip_if(source_dir == "", "UNIONBOUND_SOURCE_DIR names no source tree")
  pages <- c(file.path(source_dir, "README.md"),
             sort(Sys.glob(file.path(source_dir, "docs", "*.md"))))
  old <- setwd(source_dir)
  # A page's plot draws here, not into Rplots.pdf in the source tree.
  grDevices::pdf(NULL)
  on.exit({
    grDevices::dev.off()
    setwd(old)
  })
  blocks <- 0
  for (page in pages) {
    lines <- readLines(page)
    environment <- new.env()
    for (start in which(lines == "```r")) {
      blocks <- blocks + 1
      end <- start + which(lines[(start + 1):length(lines)] == "```")[1]
      block <- lines[(start + 1):(end - 1)]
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
        expect_identical(printed, shown, label = paste0(basename(page), ": ", command))
      }
    }
  }
  expect_gte(blocks, 2)
})
