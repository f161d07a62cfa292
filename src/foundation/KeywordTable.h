// Keyword tables: each enumeration that input names by keyword has one table
// of {value, keywords} rows, in the unit that owns the enumeration. Readers
// look words up in it; writers take the value's name from it.
#pragma once

#include <cstddef>
#include <string>

constexpr int MAX_KEYWORD_SYNONYMS = 4;

template <class E>
struct KeywordRow {
  E value;
  // Synonyms, compared whole and case-sensitively; the first is the name
  // writers use; unused entries are null.
  const char *keywords[MAX_KEYWORD_SYNONYMS];
  // The word output files use where it differs from the keyword (null: none).
  const char *word = nullptr;
};

template <class E>
struct KeywordTable {
  const KeywordRow<E> *rows;
  int count;
  // A synonym column that this view does not accept (-1: every column): two
  // commands may share one table but not all of its short forms.
  int skipped_column = -1;

  bool Find(const std::string &keyword, E &value) const {
    for (int r = 0; r < count; r++) {
      for (int c = 0; c < MAX_KEYWORD_SYNONYMS; c++) {
        const char *k = rows[r].keywords[c];
        if (c != skipped_column && k != nullptr && keyword == k) {
          value = rows[r].value;
          return true;
        }
      }
    }
    return false;
  }

  // The first keyword of the value's row; null when no row has the value.
  const char *Name(E value) const {
    const KeywordRow<E> *row = RowOf(value);
    return row == nullptr ? nullptr : row->keywords[0];
  }

  // The output word of the value's row; null when the value has none.
  const char *Word(E value) const {
    const KeywordRow<E> *row = RowOf(value);
    return row == nullptr ? nullptr : row->word;
  }

 private:
  const KeywordRow<E> *RowOf(E value) const {
    for (int r = 0; r < count; r++) {
      if (rows[r].value == value) { return &rows[r]; }
    }
    return nullptr;
  }
};

template <class E, std::size_t N>
constexpr KeywordTable<E> MakeKeywordTable(const KeywordRow<E> (&rows)[N], int skipped_column = -1) {
  return KeywordTable<E>{rows, static_cast<int>(N), skipped_column};
}
