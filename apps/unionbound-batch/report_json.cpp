#include <string_view>

#include "apps/unionbound-batch/fields_json.h"
#include "apps/unionbound-batch/report.h"

namespace unionbound {

Json JsonReport(const Bounds& bounds, const Shown& shown) {
  Json report = Json::object();
  AddFieldsJson(bounds, report, [&shown](std::string_view name, Json& json) {
    if (name == "probability") {
      json["arithmetic"] = "exact";
      if (shown.probability.kind != Probability::Kind::kUnion) {
        json["question"] = ValueJson(shown.probability);
      }
      return true;
    }
    // The rows by order are shown where they were asked for, none as well.
    return name == "by_order" && !shown.by_order;
  });
  return report;
}

}  // namespace unionbound
