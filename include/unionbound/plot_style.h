#pragma once

// The one look of every picture of bounds: the batch program's SVG, Python's plot() and R's
// plot() take their words, colours and shapes from this table, so that a picture from any face
// reads as one from another.

#include <cstddef>
#include <string_view>

namespace unionbound {

// One thing a picture draws: the sharp interval as a bar, a classical bound or a value the user
// gives as a marker.
struct PlotSeries {
  const char* name;    // the field it draws, as the results name it
  const char* label;   // its words in the legend
  const char* colour;  // "#rrggbb"
  // "bar", or the marker's shape: "triangle_down", "triangle_up", "square", "diamond",
  // "circle" or "plus".
  const char* shape;
};

// The bar first, then the markers in the order the SVG gives them out (it draws the first five:
// the bounds by order).
inline constexpr PlotSeries kPlotSeries[] = {
    {"sharp", "sharp bounds, lower to upper", "#1f77b4", "bar"},
    {"bonferroni_upper", "Bonferroni B_k, odd k (upper)", "#d62728", "triangle_down"},
    {"bonferroni_lower", "Bonferroni B_k, even k (lower)", "#2ca02c", "triangle_up"},
    {"dawson_sankoff_lower", "Dawson-Sankoff (lower)", "#ff7f0e", "square"},
    {"kwerel_upper", "Kwerel (upper)", "#9467bd", "diamond"},
    {"truth", "true value", "#8c564b", "circle"},
    {"hunter_worsley", "Hunter-Worsley (upper)", "#e377c2", "plus"},
};

// How opaque the bar's colour is laid on.
inline constexpr double kPlotBarOpacity = 0.6;

// The series of that name; the bar's for a name not in the table.
constexpr const PlotSeries& PlotSeriesNamed(std::string_view name) {
  for (const PlotSeries& series : kPlotSeries) {
    if (name == series.name) {
      return series;
    }
  }
  return kPlotSeries[0];
}

}  // namespace unionbound
