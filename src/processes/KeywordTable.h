// The table of algorithm keywords of one process class: the one place that
// maps each keyword of its command (synonyms included) to a variant. The
// main-model-file reader looks words up in it; messages take names and the
// list of valid keywords from it.
#pragma once

#include <cstddef>
#include <string>

template <class Enum>
struct KeywordRow {
  const char *keyword;
  Enum value;
};

template <class Enum>
class KeywordTable {
 public:
  template <std::size_t N>
  constexpr explicit KeywordTable(const KeywordRow<Enum> (&rows)[N]) : _rows(rows), _count(static_cast<int>(N)) {}

  int Count() const { return _count; }
  const KeywordRow<Enum> &Row(int i) const { return _rows[i]; }

  // Keywords are compared whole and case-sensitively; false leaves value as it was.
  bool Find(const std::string &word, Enum &value) const {
    for (int i = 0; i < _count; i++) {
      if (word == _rows[i].keyword) {
        value = _rows[i].value;
        return true;
      }
    }
    return false;
  }

  // The first keyword of the variant (synonyms follow it); empty when none.
  const char *Name(Enum value) const {
    for (int i = 0; i < _count; i++) {
      if (_rows[i].value == value) { return _rows[i].keyword; }
    }
    return "";
  }

  // Every keyword, in table order, separated by ", ".
  std::string List() const {
    std::string list;
    for (int i = 0; i < _count; i++) {
      if (i > 0) { list += ", "; }
      list += _rows[i].keyword;
    }
    return list;
  }

 private:
  const KeywordRow<Enum> *_rows;  // static storage
  int _count;
};
