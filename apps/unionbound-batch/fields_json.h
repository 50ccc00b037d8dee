#pragma once

// A result as JSON by walking its field list (include/unionbound/fields.h): each field every face
// shows, under its name, null or left out where the list says so. Any struct with a FieldList
// is written this way, so that a field added to a result and its list is in the JSON too.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "apps/unionbound-batch/report.h"
#include "unionbound/fields.h"

namespace unionbound {

template <class T>
Json FieldsJson(const T& value);

// One value as JSON: a double that JSON has no number for (an infinity, a not-a-number) is null,
// a word (a side, a status) its name, a question its kind and R, a list each item in turn, a
// result its fields.
template <class T>
Json ValueJson(const T& value) {
  if constexpr (std::is_same_v<T, double>) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(to_string(value));
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, Probability>) {
    return {{"kind", to_string(value.kind)}, {"r", value.r}};
  } else if constexpr (IsOptionalField<T>::value) {
    return value ? ValueJson(*value) : Json(nullptr);
  } else if constexpr (IsVectorField<T>::value) {
    Json array = Json::array();
    for (const auto& item : value) {
      array.push_back(ValueJson(item));
    }
    return array;
  } else {
    return FieldsJson(value);
  }
}

// The fields of `value` that every face shows, in the list's order, into `json`; `hook(name,
// json)` may write a field its own way and return true (the report's question, its rows by
// order only where asked for).
template <class T, class Hook>
void AddFieldsJson(const T& value, Json& json, const Hook& hook) {
  // A row's bounds shown by value: their fractions follow the last of them.
  std::vector<std::pair<std::string, Json>> fractions;
  const auto add_fractions = [&] {
    for (auto& [name, fraction] : fractions) {
      json[name] = std::move(fraction);
    }
    fractions.clear();
  };
  FieldList<T>::Each([&](const Field<T>& field, auto member) {
    if (field.shape != Shape::kValueThenFraction) {
      add_fractions();
    }
    if (hook(std::string_view(field.name), json) || field.faces != Faces::kEvery ||
        (field.left_out_when != nullptr && field.left_out_when(value))) {
      return;
    }
    if (field.null_when != nullptr && field.null_when(value)) {
      json[field.name] = nullptr;
      return;
    }
    const auto& held = value.*member;
    if constexpr (requires {
                    held.found;
                    held.fraction;
                  }) {
      if (field.shape == Shape::kValueThenFraction) {
        json[field.name] = held.found ? ValueJson(held.value) : Json(nullptr);
        fractions.emplace_back(std::string(field.name) + "_fraction",
                               held.found ? Json(held.fraction) : Json(nullptr));
        return;
      }
    }
    json[field.name] = ValueJson(held);
  });
  add_fractions();
}

template <class T>
Json FieldsJson(const T& value) {
  Json json = Json::object();
  AddFieldsJson(value, json, [](std::string_view, Json&) { return false; });
  return json;
}

}  // namespace unionbound
