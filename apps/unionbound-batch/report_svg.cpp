#include "apps/unionbound-batch/report.h"
#include "apps/unionbound-batch/svg_plot.h"
#include "unionbound/plot_style.h"

namespace unionbound {

std::string SvgReport(const Bounds& bounds, const Shown& shown) {
  Plot plot;
  plot.title =
      "Sharp bounds on " + ProbabilityText(shown.probability, bounds.n) + " from S_1 .. S_k";
  for (const OrderRow& row : bounds.by_order) {
    // A bound not found is a not-a-number, which the picture leaves out.
    PlotRow point{row.k, row.lower.value, row.upper.value, {}};
    if (row.classical) {
      point.markers.push_back(
          {PlotSeriesNamed(row.k % 2 == 1 ? "bonferroni_upper" : "bonferroni_lower").label,
           row.bonferroni});
      if (row.dawson_sankoff_lower) {
        point.markers.push_back(
            {PlotSeriesNamed("dawson_sankoff_lower").label, *row.dawson_sankoff_lower});
      }
      if (row.kwerel_upper) {
        point.markers.push_back({PlotSeriesNamed("kwerel_upper").label, *row.kwerel_upper});
      }
    }
    plot.rows.push_back(std::move(point));
  }
  return SvgPlot(plot);
}

}  // namespace unionbound
