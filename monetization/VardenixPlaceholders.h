#pragma once
// The named ad slots the game asks for. The facade exposes this as `Vardenix::Placeholders`; it lives
// apart so that the ads configuration can be read without the facade.
#include <array>
#include <cstdint>
#include <string_view>

enum class VardenixPlaceholders : int32_t {
    Default = 0,
    Menu = 1,
    Selection = 2,
    Selection1 = 3,
    LevelComplete = 4,
    LevelFailed = 5,
    GamePlay = 6,
    GamePlay1 = 7,
    AdBreak = 8,
    Revive = 9,
    Reward = 10,
    SkipLevel = 11,
    Shop = 12,
};

inline constexpr std::array<VardenixPlaceholders, 13> kAllPlaceholders{
    VardenixPlaceholders::Default,    VardenixPlaceholders::Menu,          VardenixPlaceholders::Selection,
    VardenixPlaceholders::Selection1, VardenixPlaceholders::LevelComplete, VardenixPlaceholders::LevelFailed,
    VardenixPlaceholders::GamePlay,   VardenixPlaceholders::GamePlay1,     VardenixPlaceholders::AdBreak,
    VardenixPlaceholders::Revive,     VardenixPlaceholders::Reward,        VardenixPlaceholders::SkipLevel,
    VardenixPlaceholders::Shop,
};

// The value's name ("Default" ... "Shop"), which is also its key in the ads configuration;
// empty for a value outside the enumeration.
std::string_view PlaceholderName(VardenixPlaceholders placeholder);
