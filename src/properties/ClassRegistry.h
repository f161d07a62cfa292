// What the soil, vegetation, land-use and terrain classes share: their
// registries are counted pointer arrays, searched by tag or by number and
// destroyed together at the end of the run.
#pragma once

#include <string>

#include "foundation/FirstPositions.h"
#include "foundation/TextConversions.h"

// The first position of each upper-case tag of one registry. Registries only
// grow until DestroyAllClasses empties them, so the index takes in the
// classes added since it was last asked, and is emptied with them: a look-up
// per HRU or sub-basin row never scans every class.
template <class T>
class CTagIndex {
 public:
  static CTagIndex &Of() {
    static CTagIndex index;
    return index;
  }
  int Find(T *const *classes, int count, const std::string &key) {  // -1 when none has the tag
    if (count < _indexed) { Clear(); }
    for (; _indexed < count; _indexed++) { _first.Add(StringToUppercase(classes[_indexed]->GetTag()), _indexed); }
    return _first.Find(key);
  }
  void Clear() {
    _first.Clear();
    _indexed = 0;
  }

 private:
  CFirstPositions<std::string> _first;
  int _indexed = 0;
};

// Class by tag (letter case ignored).
template <class T>
T *FindClassByTag(T *const *classes, int count, const std::string &name) {
  const int i = CTagIndex<T>::Of().Find(classes, count, StringToUppercase(name));
  return i < 0 ? nullptr : classes[i];
}

// Class by tag (letter case ignored) or by 1-based number, whichever class
// comes first: with classes A, B and 2 the text "2" finds B.
template <class T>
T *FindClassByTagOrNumber(T *const *classes, int count, const std::string &name) {
  const std::string key = StringToUppercase(name);
  int i = CTagIndex<T>::Of().Find(classes, count, key);
  const int number = s_to_i(key);
  if (number >= 1 && number <= count && (i < 0 || number - 1 < i)) { i = number - 1; }
  return i < 0 ? nullptr : classes[i];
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
  CTagIndex<T>::Of().Clear();
}
