// Independent references the tests compare the code with: each is computed
// by a method unrelated to the code's own.
#pragma once

#include <cctype>
#include <string>

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, by
// era arithmetic rather than a year-by-year sum.
inline long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Every letter of s in lower case.
inline std::string Lowercase(std::string s) {
  for (char &c : s) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}
