#pragma once

// The texts of doubles every face of unionbound writes, one way each: the programs' reports, the
// bindings and the library's messages take them from here.

#include <string>

namespace unionbound {

// The shortest decimal that reads back as x, as std::to_chars writes it: "0.1", "1e-05",
// "0.30000000000000004"; "inf", "-inf" and "nan" for the rest.
std::string ShortestText(double x);

// x to `digits` significant digits, as printf's "%.*g" writes it.
std::string SignificantText(double x, int digits);

// x with `decimals` digits after the point, as printf's "%.*f" writes it.
std::string FixedText(double x, int decimals);

}  // namespace unionbound
