#pragma once
// The least of a random person-name generator: a first and a last name drawn from short built-in
// lists with the engine's seeded generator, so a run's names are the same for a seed.
#include <string>

namespace engine {

class Random;

namespace names {

// "First Last".
std::string RandomFirstAndLastName(Random& random);

}  // namespace names
}  // namespace engine
