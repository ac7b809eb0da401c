#pragma once
// Arithmetic of the transition families. The effects were designed around a runtime in which a
// division by zero or a float-to-integer conversion out of range raises an error that the
// transition thread swallows (the transition simply ends). In C++ the same operations trap or are
// undefined, so every divisor and every conversion goes through these checked helpers, which throw
// ETransMath instead.
#include <cstdint>
#include <stdexcept>

namespace saver {

class ETransMath : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The conversions take long double so that expressions the effects evaluate in extended
// precision (the factors 0.1 and 0.15 of the staircase effects) keep their last bits up to the
// rounding; a double argument converts exactly.

// Nearest integer, a value exactly halfway going to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Throws ETransMath when the value is not finite or the result does not fit in 32 bits.
int32_t Round(long double value);

// Smallest integer not below the value. Throws as Round.
int32_t Ceil(long double value);

// Largest integer not above the value. Throws as Round.
int32_t Floor(long double value);

// Integer part, toward zero. Throws as Round.
int32_t Trunc(long double value);

// A 64-bit intermediate (an edge or a step count computed from picture sizes) as a 32-bit value;
// throws ETransMath when it does not fit.
int32_t Narrow(int64_t value);

// Integer division truncating toward zero ("div") and its remainder ("mod", sign of the dividend).
// Both throw ETransMath for a zero divisor; Div also for INT32_MIN div -1, whose quotient does not
// fit (that remainder is 0).
int32_t Div(int32_t dividend, int32_t divisor);
int32_t Mod(int32_t dividend, int32_t divisor);

// Floating-point quotient. Throws ETransMath for a zero divisor and for a non-finite result, so
// an infinite or NaN speed never reaches the geometry.
double Quot(double dividend, double divisor);

// A speed setting clamped into 1..10.
int32_t ClampSpeed(int32_t speed);

}  // namespace saver
