// Readable names for the parameter cases, so test names and failures say which row broke.
#pragma once

#include <string>

#include "wire/parameter_set.h"

namespace kvor::wire {

inline std::string LayoutName(Layout layout) {
  return std::string(1, static_cast<char>('A' + static_cast<int>(layout)));
}

inline std::string FieldName(Layout layout, Field field) {
  const FieldSpec* fieldSpec = FindField(layout, field);
  return fieldSpec != nullptr ? std::string(fieldSpec->key)
                              : "field" + std::to_string(static_cast<int>(field));
}

}  // namespace kvor::wire
