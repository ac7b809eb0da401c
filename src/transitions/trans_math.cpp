/*
 * Turns floating-point and 64-bit results into 32-bit integers and divides with checks, so a bad
 * operand raises ETransMath instead of undefined behaviour. The four rounding functions reject
 * non-finite input, round, then leave the range check to ToInt32. A throw inside a family routine
 * lands in TTransThread::Execute, which skips the final copy.
 */
#include "transitions/trans_math.h"

#include <cmath>
#include <limits>

namespace saver {

namespace {

constexpr char kConversionError[] = "value out of the integer range";
constexpr char kDivisionError[] = "division by zero";

// Checks an already integral value and converts it.
int32_t ToInt32(long double integral) {
  // Both bounds are exact; NaN fails both comparisons.
  if (!(integral >= -2147483648.0L && integral <= 2147483647.0L)) throw ETransMath(kConversionError);
  return static_cast<int32_t>(integral);
}

}  // namespace

int32_t Round(long double value) {
  // Tie-breaking by hand rather than nearbyint, so the result never depends on the floating-point
  // environment's rounding mode.
  if (!std::isfinite(value)) throw ETransMath(kConversionError);
  const long double floorValue = std::floor(value);
  const long double diff = value - floorValue;
  long double result;
  if (diff > 0.5L) {
    result = floorValue + 1.0L;
  } else if (diff < 0.5L) {
    result = floorValue;
  } else {
    // On a tie the even neighbour wins: -2.5 has floor -3, fmod gives -1, so the result is -3 + 1
    // = -2.
    result = std::fmod(floorValue, 2.0L) == 0.0L ? floorValue : floorValue + 1.0L;
  }
  return ToInt32(result);
}

int32_t Ceil(long double value) {
  if (!std::isfinite(value)) throw ETransMath(kConversionError);
  return ToInt32(std::ceil(value));
}

int32_t Floor(long double value) {
  if (!std::isfinite(value)) throw ETransMath(kConversionError);
  // The range applies after rounding: 2147483647.5 passes here but throws in Ceil.
  return ToInt32(std::floor(value));
}

int32_t Trunc(long double value) {
  if (!std::isfinite(value)) throw ETransMath(kConversionError);
  return ToInt32(std::trunc(value));
}

int32_t Narrow(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw ETransMath(kConversionError);
  return static_cast<int32_t>(value);
}

int32_t Div(int32_t dividend, int32_t divisor) {
  if (divisor == 0) throw ETransMath(kDivisionError);
  if (divisor == -1 && dividend == std::numeric_limits<int32_t>::min())
    throw ETransMath(kConversionError);
  return dividend / divisor;
}

int32_t Mod(int32_t dividend, int32_t divisor) {
  if (divisor == 0) throw ETransMath(kDivisionError);
  // INT32_MIN % -1 is undefined in C++, so this divisor never reaches the operator.
  if (divisor == -1) return 0;
  return dividend % divisor;
}

double Quot(double dividend, double divisor) {
  if (divisor == 0.0) throw ETransMath(kDivisionError);
  const double result = dividend / divisor;
  // Finite operands can still overflow, as 1e300 / 1e-300 does.
  if (!std::isfinite(result)) throw ETransMath(kConversionError);
  return result;
}

// StepCountFor divides by the result and indexes ten-entry tables with it minus one, so both
// bounds matter.
int32_t ClampSpeed(int32_t speed) {
  if (speed < 1) return 1;
  if (speed > 10) return 10;
  return speed;
}

}  // namespace saver
