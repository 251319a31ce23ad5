// RND and RANDOMIZE: a linear congruential generator (multiplier 31,415,821, increment 1,
// modulus 10^8) whose state is a single-precision seed kept in the session.
#pragma once

namespace merok::script {

// (p x q) modulo 10^8 in doubles, split at 10^4 so that no product grows past 10^12.
double MultiplyModulo(double p, double q);
// The seed that follows v.
float NextRandomSeed(float v);
// RANDOMIZE v.
void Randomize(float& seed, float v);
// RND(n); hasN false when the argument is omitted. A Single in [0, 1).
float Rnd(float& seed, bool hasN, float n);

}  // namespace merok::script
