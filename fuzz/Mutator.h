// Mutations of an input file from a seeded generator, the same sequence for
// the same seed: lines truncated, dropped, duplicated and swapped, words
// dropped and swapped, numbers made extreme, and over-long lines.
#pragma once

#include <random>
#include <string>

class CMutator {
 public:
  explicit CMutator(unsigned seed) : _gen(seed) {}
  // One to four mutations of text.
  std::string Mutate(const std::string &text);

 private:
  std::mt19937 _gen;
  size_t Pick(size_t n);  // 0 .. n-1; 0 when n is 0
};
