/*
 * Steps a single-precision seed through a multiplicative congruence computed in doubles, rounding
 * it back to float after each step, and scales it by 1e-8.
 */
#include "script/runtime/builtins/random_numbers.h"

#include <cmath>

namespace merok::script {

double MultiplyModulo(double p, double q) {
    const double p1 = std::trunc(p * 0.0001), p0 = p - 10000.0 * p1;
    const double q1 = std::trunc(q * 0.0001), q0 = q - 10000.0 * q1;
    return std::fmod(std::fmod(p0 * q1 + p1 * q0, 10000.0) * 10000.0 + p0 * q0, 100000000.0);
}

float NextRandomSeed(float v) {
    return static_cast<float>(std::fmod(MultiplyModulo(v, 31415821.0) + 1.0, 100000000.0));
}

void Randomize(float& seed, float v) {
    seed = NextRandomSeed(v);
}

float Rnd(float& seed, bool hasN, float n) {
    // An n of exactly 0 matches neither branch and leaves the seed as it is.
    if (!hasN || n > 0)
        seed = NextRandomSeed(seed);
    else if (n < 0)
        seed = NextRandomSeed(n);
    return std::fabs(seed * 1e-8f);
}

}  // namespace merok::script
