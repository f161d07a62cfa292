#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "output/NumberWriting.h"

namespace {

// What a stream with the output files' locale writes, and what the same
// stream in the classic locale writes, for one value under one setting.
std::string Written(double v, const std::locale &locale, void (*setting)(std::ostream &)) {
  std::ostringstream out;
  out.imbue(locale);
  setting(out);
  out << v << ',' << v;  // twice: the state of the stream after a number is the same too
  return out.str();
}

std::vector<double> Values() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 365.0, 1.5, 0.1, 1.0 / 3.0, 2.0 / 3.0, 123456.0, 1234567.0,
                           999999.5, 0.0001, 0.00001, 1e-5 * 3.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1e100, -1e-300,
                           5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 47.648694157423257,
                           9.5367431640625e-07, 0.1 + 0.2, inf, -inf, std::nan(""), -std::nan("")};
  // Bit patterns across the whole range, as the states of a long run hold them.
  std::uint64_t bits = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < 2000; i++) {
    bits ^= bits << 13;
    bits ^= bits >> 7;
    bits ^= bits << 17;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    v.push_back(x);
    v.push_back(static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / 977.0);
  }
  return v;
}

TEST(NumberWritingTest, NumbersAreWrittenAsTheStreamWritesThem) {
  const struct {
    void (*setting)(std::ostream &);
    const char *label;
  } settings[] = {
      {[](std::ostream &) {}, "the stream's default"},
      {[](std::ostream &o) { o.precision(17); }, "all the digits of a state"},
      {[](std::ostream &o) { o.precision(1); }, "one digit"},
      {[](std::ostream &o) { o.precision(0); }, "precision 0"},
      {[](std::ostream &o) { o.precision(60); }, "more digits than a double has"},
      {[](std::ostream &o) { o << std::fixed << std::setprecision(3); }, "fixed"},
      {[](std::ostream &o) { o << std::scientific; }, "scientific"},
      {[](std::ostream &o) { o << std::showpoint; }, "point shown"},
      {[](std::ostream &o) { o << std::showpos << std::uppercase; }, "sign shown, capitals"},
      {[](std::ostream &o) { o << std::setw(12) << std::setfill('*'); }, "a field width"},
  };
  const std::vector<double> values = Values();
  for (const auto &s : settings) {
    SCOPED_TRACE(s.label);
    for (double v : values) {
      const std::string expected = Written(v, std::locale::classic(), s.setting);
      const std::string got = Written(v, OutputNumberLocale(), s.setting);
      ASSERT_EQ(got, expected) << std::hexfloat << v;
    }
  }
}

}  // namespace
