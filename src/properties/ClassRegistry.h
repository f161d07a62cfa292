// What the soil, vegetation, land-use and terrain classes share: their
// registries are counted pointer arrays, searched by tag or by number and
// destroyed together at the end of the run.
#pragma once

#include <string>

#include "foundation/TextConversions.h"

// Class by tag (letter case ignored) or by 1-based number, tried class by
// class: with classes A, B and 2 the text "2" finds B.
template <class T>
T *FindClassByTagOrNumber(T *const *classes, int count, const std::string &name) {
  const std::string key = StringToUppercase(name);
  const int number = s_to_i(key);
  for (int i = 0; i < count; i++) {
    if (StringToUppercase(classes[i]->GetTag()) == key || number == i + 1) { return classes[i]; }
  }
  return nullptr;
}

template <class T>
T *GetClassByIndex(T *const *classes, int count, int index) {
  return (index < 0 || index >= count) ? nullptr : classes[index];
}

template <class T>
void DestroyAllClasses(T **&classes, int &count) {
  for (int i = 0; i < count; i++) { delete classes[i]; }
  delete[] classes;
  classes = nullptr;
  count = 0;
}
