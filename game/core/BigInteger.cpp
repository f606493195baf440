/*
 * Implements parsing, conversion, division and power for the big integer on top of GMP's C
 * functions. Text and floating-point input is checked before GMP converts it. Conversions to the
 * built-in types round or saturate when the value does not fit.
 */
#include "core/BigInteger.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

BigInteger BigInteger::FromFloat(double v) {
    // GMP has no conversion for NaN or infinity, so these must be caught first.
    if (!std::isfinite(v)) return BigInteger();
    mpz_class r;
    mpz_set_d(r.get_mpz_t(), std::trunc(v));  // mpz_set_d truncates as well
    return BigInteger(std::move(r));
}

std::optional<BigInteger> BigInteger::TryParse(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e) return std::nullopt;
    // GMP's own parser skips white space inside a number and accepts a minus sign, so the digits
    // are checked here: "1 2" and "--5" are refused.
    for (size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    std::string digits(text.substr(b, e - b));
    mpz_class r;
    if (r.set_str(digits, 10) != 0) return std::nullopt;
    if (negative) r = -r;
    return BigInteger(std::move(r));
}

std::optional<BigInteger> BigInteger::TryParseTableCell(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (c != '@') cleaned.push_back(c);
    }
    return TryParse(cleaned);
}

void BigInteger::AppendTo(std::string& out) const {
    size_t at = out.size();
    // mpz_sizeinbase may overstate by one; room for the sign and the terminator as well.
    out.resize(at + mpz_sizeinbase(v_.get_mpz_t(), 10) + 2);
    mpz_get_str(out.data() + at, 10, v_.get_mpz_t());
    // Cuts off the terminator and any spare room, so appending 42 lengthens the text by exactly 2.
    out.resize(at + std::char_traits<char>::length(out.data() + at));
}

size_t BigInteger::TextLength() const {
    size_t n = mpz_sizeinbase(v_.get_mpz_t(), 10);
    // mpz_sizeinbase can be one too big for base 10: check against the power of ten.
    if (n > 1) {
        mpz_class p;
        mpz_ui_pow_ui(p.get_mpz_t(), 10, n - 1);
        // For 999 an estimate of 4 is compared with 1000 and drops to 3; zero has size 1 and skips
        // the check.
        if (mpz_cmpabs(v_.get_mpz_t(), p.get_mpz_t()) < 0) --n;
    }
    return n + (Sign() < 0 ? 1 : 0);
}

float BigInteger::ToFloat() const {
    // Exact in a double up to 53 bits, and then one rounding to float is the nearest float.
    if (mpz_sizeinbase(v_.get_mpz_t(), 2) <= 53) return static_cast<float>(mpz_get_d(v_.get_mpz_t()));
    // mpz_get_d would truncate a longer value instead of rounding it, so the decimal text is
    // parsed.
    return std::strtof(ToString().c_str(), nullptr);  // correctly rounded; overflows to infinity
}

double BigInteger::ToDouble() const {
    if (mpz_sizeinbase(v_.get_mpz_t(), 2) <= 53) return mpz_get_d(v_.get_mpz_t());
    return std::strtod(ToString().c_str(), nullptr);
}

long long BigInteger::ToInt64Saturated() const {
    if (mpz_fits_slong_p(v_.get_mpz_t())) return mpz_get_si(v_.get_mpz_t());
    return Sign() < 0 ? LLONG_MIN : LLONG_MAX;
}

int BigInteger::ToIntSaturated() const {
    long long v = ToInt64Saturated();
    // A value already saturated to the 64-bit range passes through the same tests, so huge numbers
    // end at the int limits too.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

BigInteger& BigInteger::operator/=(const BigInteger& o) {
    // For -7 and 2 this gives -3, and operator%= gives -1, so quotient times divisor plus
    // remainder restores the value. GMP allows the result to overwrite an operand.
    mpz_tdiv_q(v_.get_mpz_t(), v_.get_mpz_t(), o.v_.get_mpz_t());
    return *this;
}

BigInteger& BigInteger::operator%=(const BigInteger& o) {
    mpz_tdiv_r(v_.get_mpz_t(), v_.get_mpz_t(), o.v_.get_mpz_t());
    return *this;
}

BigInteger BigInteger::Pow(const BigInteger& base, unsigned long exponent) {
    mpz_class r;
    // An exponent of 0 gives 1, even for base 0.
    mpz_pow_ui(r.get_mpz_t(), base.v_.get_mpz_t(), exponent);
    return BigInteger(std::move(r));
}
