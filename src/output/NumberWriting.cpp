/*
 * Supplies a locale whose number facet formats doubles with std::to_chars and hands the remaining
 * cases to the standard facet.
 */
#include "output/NumberWriting.h"

#include <charconv>
#include <cmath>
#include <ios>
#include <iterator>

namespace {

class CGeneralNumberPut : public std::num_put<char> {
 protected:
  iter_type do_put(iter_type out, std::ios_base &io, char_type fill, double v) const override {
    constexpr std::ios_base::fmtflags ANY_STYLE =
        std::ios_base::floatfield | std::ios_base::showpoint | std::ios_base::showpos | std::ios_base::uppercase;
    const std::streamsize precision = io.precision();
    // The fast path covers plain general formatting only; a single style flag, a width or an
    // unusual precision is enough to leave it.
    if ((io.flags() & ANY_STYLE) != 0 || io.width() != 0 || !std::isfinite(v) || precision <= 0 ||
        precision > MAX_DIGITS) {
      return std::num_put<char>::do_put(out, io, fill, v);
    }
    char text[TEXT_SIZE];
    const std::to_chars_result r =
        std::to_chars(text, text + TEXT_SIZE, v, std::chars_format::general, static_cast<int>(precision));
    if (r.ec != std::errc()) { return std::num_put<char>::do_put(out, io, fill, v); }
    return std::copy(text, r.ptr, out);
  }

 private:
  static constexpr int MAX_DIGITS = 40;  // more are written by the stream
  static constexpr int TEXT_SIZE = 64;   // sign, 40 digits, point, exponent
};

}  // namespace

const std::locale &OutputNumberLocale() {
  // The locale owns the facet and is deliberately never deleted, so streams closed during static
  // destruction can still use it.
  static const std::locale *locale = new std::locale(std::locale::classic(), new CGeneralNumberPut);
  return *locale;
}
