/*
 * Cuts a text into lines, applies one to four random edits and joins the lines again. Each edit
 * works on the result of the one before, so the text can shrink, grow or end up empty. Every
 * choice is drawn from one generator through Pick, so adding, removing or reordering a draw
 * changes what a seed produces from there on.
 */
#include "Mutator.h"

#include <sstream>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) { lines.push_back(line); }
  return lines;
}

std::string JoinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &l : lines) { text += l + "\n"; }
  return text;
}

std::vector<std::string> SplitWords(const std::string &line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) { words.push_back(w); }
  return words;
}

// Words come back with single spaces between them, so cases 4 to 6 also flatten tabs and
// indentation, even where no word changes.
std::string JoinWords(const std::vector<std::string> &words) {
  std::string line;
  for (size_t i = 0; i < words.size(); i++) { line += (i == 0 ? "" : " ") + words[i]; }
  return line;
}

// Only the first character counts: "-x" passes and "+5" does not. The cast is needed because
// std::isdigit is undefined for negative char values.
bool LooksNumeric(const std::string &w) {
  return !w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-' || w[0] == '.');
}

const char *const kExtremes[] = {"0", "-1", "1e308", "-1e308", "nan", "_AUTO", "2147483648", "1e-300"};

}  // namespace

size_t CMutator::Pick(size_t n) {
  // Without this return n - 1 would wrap round to the largest size_t.
  if (n == 0) { return 0; }
  return std::uniform_int_distribution<size_t>(0, n - 1)(_gen);
}

std::string CMutator::Mutate(const std::string &text) {
  std::vector<std::string> lines = SplitLines(text);
  const size_t count = 1 + Pick(4);
  for (size_t m = 0; m < count && !lines.empty(); m++) {
    const size_t i = Pick(lines.size());
    switch (Pick(8)) {
      case 0:  // the file ends early
        lines.resize(i);
        break;
      case 1:
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      case 2:
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        break;
      case 3:
        std::swap(lines[i], lines[Pick(lines.size())]);
        break;
      case 4: {  // a word dropped
        std::vector<std::string> w = SplitWords(lines[i]);
        if (!w.empty()) { w.erase(w.begin() + static_cast<std::ptrdiff_t>(Pick(w.size()))); }
        lines[i] = JoinWords(w);
        break;
      }
      case 5: {  // two words swapped
        std::vector<std::string> w = SplitWords(lines[i]);
        if (w.size() > 1) { std::swap(w[Pick(w.size())], w[Pick(w.size())]); }
        lines[i] = JoinWords(w);
        break;
      }
      case 6: {  // a number made extreme
        std::vector<std::string> w = SplitWords(lines[i]);
        std::vector<size_t> numbers;
        for (size_t k = 0; k < w.size(); k++) {
          if (LooksNumeric(w[k])) { numbers.push_back(k); }
        }
        if (!numbers.empty()) { w[numbers[Pick(numbers.size())]] = kExtremes[Pick(sizeof kExtremes / sizeof *kExtremes)]; }
        lines[i] = JoinWords(w);
        break;
      }
      default:  // a line longer than the tokenizer takes
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::string(6000, 'x'));
        break;
    }
  }
  return JoinLines(lines);
}
