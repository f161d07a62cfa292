// Positions of registered objects by their ID or name, the first registered
// of each kept: a look-up costs the same at ten objects as at a hundred
// thousand, so reading and checking a large model stay linear.
#pragma once

#include <unordered_map>

template <class Key>
class CFirstPositions {
 public:
  void Add(const Key &key, int position) { _first.emplace(key, position); }  // an earlier one stays
  int Find(const Key &key) const {  // -1 when none has the key
    const auto it = _first.find(key);
    return it == _first.end() ? -1 : it->second;
  }
  void Clear() { _first.clear(); }

 private:
  std::unordered_map<Key, int> _first;
};
