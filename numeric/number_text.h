#pragma once

// The texts of numbers, one way each, for every face: the library's messages, the programs'
// reports and the bindings (the public library declares the double ones again in
// include/unionbound/number_text.h).

#include <string>

#include "numeric/exact_number.h"

namespace unionbound {

// The shortest decimal that reads back as x, as std::to_chars writes it: "0.1", "1e-05",
// "0.30000000000000004"; "inf", "-inf" and "nan" for the rest.
std::string ShortestText(double x);

// The double nearest to x, written so.
std::string ShortestText(const Rational& x);

// x to `digits` significant digits, as printf's "%.*g" writes it.
std::string SignificantText(double x, int digits);

// x with `decimals` digits after the point, as printf's "%.*f" writes it.
std::string FixedText(double x, int decimals);

}  // namespace unionbound
