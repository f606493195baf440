// How big numbers are shown to the player: the decimal digits cut into groups (of four, everywhere
// in the game) from the right, each group followed by its Korean myriad-scale unit word.
// 123456789 with two groups shown reads "1억 2345만 ".
#pragma once

#include "core/BigInteger.h"

#include <array>
#include <string>
#include <string_view>

class NumberUtils {
public:
    NumberUtils() = delete;

    // The unit word of each group position, counted from the least significant group: index k names
    // 10^(4k) when groups have four digits. Every word but the first ends with exactly one space.
    static constexpr std::array<std::string_view, 45> unitStr = {
        "",        "만 ",     "억 ",       "조 ",       "경 ",   "해 ",   "자 ",   "양 ",   "구 ",
        "간 ",     "정 ",     "재 ",       "극 ",       "항하사 ", "아승기 ", "나유타 ", "불가사의 ", "무량대수 ",
        "겁 ",     "여 ",     "기부 ",     "턴만 ",     "든단 ", "위임 ", "아 ",   "단 ",   "위 ",
        "이 ",     "름만 ",   "들기 ",     "힘 ",       "들 ",   "다 ",   "헉 ",   "아직 ", "더 ",
        "만들 ",   "어야 ",   "하나 ",     "이젠 ",     "그만 ", "좀 ",   "올 ",   "라 ",   "가라 ",
    };

    // The decimal text of `value` (sign included) cut into groups of `unit` characters from the right;
    // the first `displayCount` groups, most significant first, each as cut (leading zeros kept) and
    // followed by its unit word. A single group gets no word; positions past the last word get none.
    // Later groups are dropped without rounding. `displayCount` <= 0 gives "".
    // `unit` < 1 is a caller fault: it is logged as an error and the whole decimal text is returned as
    // one group, so the value is still shown truthfully.
    // Only the leading digits are computed, so the time hardly grows with the value. Allocates
    // nothing but the result for values of up to about 500 digits (once the first long value has
    // built a table of powers of ten).
    static std::string GetDisplayString(const BigInteger& value, int unit, int displayCount);
};
