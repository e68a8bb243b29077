// The fixed table of countries a profile can name: display name and two-letter code.
#pragma once

#include <array>
#include <cstddef>

namespace game {

struct CountryRow {
    const char* name;
    const char* code;  // ISO 3166-1 alpha-2, upper case
};

inline constexpr size_t kCountryCount = 244;

const std::array<CountryRow, kCountryCount>& countryTable();

}  // namespace game
