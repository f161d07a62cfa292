// A table of keywords for one enumeration: the one place that maps each
// keyword of the input (synonyms included) to its value. Readers look words
// up in it; writers and messages take names and the list of valid keywords
// from it. Each enumeration's table lives in the unit that owns the enum.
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
  // Rows shared with another table, then this table's own: two commands that
  // take the same long keywords but different short ones.
  template <std::size_t N, std::size_t M>
  constexpr KeywordTable(const KeywordRow<Enum> (&shared)[N], const KeywordRow<Enum> (&own)[M])
      : _rows(shared), _count(static_cast<int>(N)), _more(own), _moreCount(static_cast<int>(M)) {}

  int Count() const { return _count + _moreCount; }
  const KeywordRow<Enum> &Row(int i) const { return i < _count ? _rows[i] : _more[i - _count]; }

  // Keywords are compared whole and case-sensitively; false leaves value as it was.
  bool Find(const std::string &word, Enum &value) const {
    for (int i = 0; i < Count(); i++) {
      if (word == Row(i).keyword) {
        value = Row(i).value;
        return true;
      }
    }
    return false;
  }

  // The first keyword of the value (its synonyms follow it); empty when none.
  const char *Name(Enum value) const {
    for (int i = 0; i < Count(); i++) {
      if (Row(i).value == value) { return Row(i).keyword; }
    }
    return "";
  }

  // Every keyword, in table order, separated by ", ".
  std::string List() const {
    std::string list;
    for (int i = 0; i < Count(); i++) {
      if (i > 0) { list += ", "; }
      list += Row(i).keyword;
    }
    return list;
  }

 private:
  const KeywordRow<Enum> *_rows;  // static storage
  int _count;
  const KeywordRow<Enum> *_more = nullptr;  // static storage
  int _moreCount = 0;
};
