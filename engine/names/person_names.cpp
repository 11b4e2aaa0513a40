/*
 * Builds a name from two independent draws, one in each 40-entry table, for up to 1600
 * combinations.
 */
#include "engine/names/person_names.h"

#include <array>
#include <string_view>

#include "engine/engine.h"

namespace engine::names {
namespace {

// The order and size of both tables decide which name a draw selects, so editing them changes the
// names a seed gives. With fewer than 40 entries the rest would be empty views, and names could
// lack a part.
constexpr std::array<std::string_view, 40> kFirst = {
    "James", "Maria", "Ahmed", "Yuki",   "Olga",  "Carlos", "Priya", "Liam",  "Fatima", "Noah",
    "Elena", "Ivan",  "Amara", "Lucas",  "Sofia", "Kenji",  "Zara",  "Mateo", "Ingrid", "Omar",
    "Chloe", "Diego", "Hana",  "Viktor", "Leila", "Samuel", "Nadia", "Felix", "Aisha",  "Hugo",
    "Mila",  "Tariq", "Freya", "Rafael", "Anya",  "Kofi",   "Lena",  "Marco", "Selin",  "Tomas"};
constexpr std::array<std::string_view, 40> kLast = {
    "Walker", "Novak",  "Haddad",  "Tanaka",  "Petrova", "Silva",   "Sharma", "Murphy",
    "Khan",   "Berg",   "Rossi",   "Volkov",  "Okafor",  "Martin",  "Garcia", "Sato",
    "Malik",  "Lopez",  "Larsen",  "Farouk",  "Dubois",  "Morales", "Kim",    "Kowalski",
    "Rahimi", "Becker", "Ivanova", "Fischer", "Bello",   "Moreau",  "Horvat", "Aziz",
    "Nilsen", "Costa",  "Orlova",  "Mensah",  "Weber",   "Ricci",   "Yilmaz", "Novotny"};

}  // namespace

std::string RandomFirstAndLastName(Random& random) {
    // Separate statements fix the order of the draws; within one expression the compiler could
    // choose it.
    const auto first = kFirst[static_cast<size_t>(random.Range(0, static_cast<int>(kFirst.size())))];
    const auto last = kLast[static_cast<size_t>(random.Range(0, static_cast<int>(kLast.size())))];
    return std::string(first) + " " + std::string(last);
}

}  // namespace engine::names
