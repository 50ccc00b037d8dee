library(testthat)
library(unionbound)

test_check("unionbound")
