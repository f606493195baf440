// Arbitrary-precision signed integer for gold, hit points, damage, costs and multipliers.
// Text form: plain decimal digits, a leading '-' for negative values, "0" for zero.
// Division and remainder truncate toward zero; a float converts by truncation toward zero,
// and a BigInteger converts to float as the nearest single-precision value.
#pragma once

#include <gmpxx.h>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

class BigInteger {
public:
    BigInteger() = default;
    BigInteger(int v) : v_(static_cast<long>(v)) {}
    BigInteger(long v) : v_(v) {}
    BigInteger(long long v) : v_(static_cast<long>(v)) {}
    BigInteger(unsigned v) : v_(static_cast<unsigned long>(v)) {}
    explicit BigInteger(const mpz_class& v) : v_(v) {}
    explicit BigInteger(mpz_class&& v) : v_(std::move(v)) {}
    // Truncates toward zero; NaN and infinities give 0.
    static BigInteger FromFloat(double v);

    // The standard integer parse: optional white space, an optional sign, decimal digits, optional
    // white space. Anything else (empty text, other characters) is not a number.
    static std::optional<BigInteger> TryParse(std::string_view text);
    // Table cells: every '@' is removed first, then the text is parsed as above.
    static std::optional<BigInteger> TryParseTableCell(std::string_view text);

    std::string ToString() const { return v_.get_str(10); }
    // Appends the decimal text to `out` (no temporary string).
    void AppendTo(std::string& out) const;
    // Number of characters of ToString(), sign included.
    size_t TextLength() const;
    float ToFloat() const;
    double ToDouble() const;
    // Whole-number conversions for values known to be small; they saturate at the type's range.
    long long ToInt64Saturated() const;
    int ToIntSaturated() const;

    int Sign() const { return sgn(v_); }
    bool IsZero() const { return Sign() == 0; }
    const mpz_class& raw() const { return v_; }

    BigInteger& operator+=(const BigInteger& o) { v_ += o.v_; return *this; }
    BigInteger& operator-=(const BigInteger& o) { v_ -= o.v_; return *this; }
    BigInteger& operator*=(const BigInteger& o) { v_ *= o.v_; return *this; }
    BigInteger& operator/=(const BigInteger& o);  // truncates toward zero; division by zero is a fault
    BigInteger& operator%=(const BigInteger& o);

    friend BigInteger operator+(BigInteger a, const BigInteger& b) { return a += b; }
    friend BigInteger operator-(BigInteger a, const BigInteger& b) { return a -= b; }
    friend BigInteger operator*(BigInteger a, const BigInteger& b) { return a *= b; }
    friend BigInteger operator/(BigInteger a, const BigInteger& b) { return a /= b; }
    friend BigInteger operator%(BigInteger a, const BigInteger& b) { return a %= b; }
    BigInteger operator-() const { return BigInteger(mpz_class(-v_)); }

    friend bool operator==(const BigInteger& a, const BigInteger& b) { return cmp(a.v_, b.v_) == 0; }
    friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
        int c = cmp(a.v_, b.v_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

    static BigInteger Max(const BigInteger& a, const BigInteger& b) { return a < b ? b : a; }
    static BigInteger Min(const BigInteger& a, const BigInteger& b) { return a < b ? a : b; }
    static BigInteger Pow(const BigInteger& base, unsigned long exponent);

private:
    mpz_class v_;
};
