#include "numeric/number_text.h"

#include <charconv>
#include <cstdio>

namespace unionbound {
namespace {

// printf's text of x in `format`, which takes a precision and a double, however long.
std::string Printed(const char* format, int precision, double x) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, precision, x);
  if (length < static_cast<int>(sizeof buffer)) {
    return std::string(buffer, static_cast<std::size_t>(length));
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, x);
  text.pop_back();
  return text;
}

}  // namespace

std::string ShortestText(double x) {
  // Room for the longest shortest form, "-2.2250738585072014e-308", so that it never fails.
  char buffer[32];
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(static_cast<const char*>(buffer), end);
}

std::string ShortestText(const Rational& x) {
  return ShortestText(NearestDouble(x));
}

std::string SignificantText(double x, int digits) {
  return Printed("%.*g", digits, x);
}

std::string FixedText(double x, int decimals) {
  return Printed("%.*f", decimals, x);
}

}  // namespace unionbound
