# The manual's pictures from R, drawn while the manual is built (tools/build-docs), so that they
# never drift from what the package draws.
#
#   Rscript docs-pictures.R OUT_DIR      (with the package on R_LIBS)
library(unionbound)
out <- commandArgs(trailingOnly = TRUE)[1]
dir.create(out, showWarnings = FALSE, recursive = TRUE)
rows <- bounds_by_order(10, moments = c(2, 1.8, 0.96, 0.336, 0.08064, 0.01344),
                        classical = TRUE)
grDevices::png(file.path(out, "by-order-r.png"), width = 720, height = 440)
plot(rows, truth = 1 - 0.8^10)
invisible(grDevices::dev.off())
