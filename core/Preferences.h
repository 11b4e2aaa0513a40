/*
 * Keeps the saved values in memory, so getters never touch the store, while each setter changes
 * one field and writes the whole set through Save(). The object shares ownership of its store.
 */
#pragma once
// Saved progress, mirrored one-to-one into the key-value store. Every setter saves at once.
#include <cstdint>
#include <memory>

namespace engine {
class KeyValueStore;
}

class Preferences {
  public:
    // Created and loaded from the current engine's store on first use.
    static Preferences& Instance();
    static void ResetForNewProcess();

    // Overwrites every field, including changes not yet saved.
    void Load();
    void Save();

    int32_t Level() const { return _level; }
    void Level(int32_t v) {
        _level = v;
        Save();
    }
    int32_t Level2() const { return _level2; }
    void Level2(int32_t v) {
        _level2 = v;
        Save();
    }
    int32_t Level3() const { return _level3; }
    void Level3(int32_t v) {
        _level3 = v;
        Save();
    }
    int32_t Mode2() const { return _mode2; }
    void Mode2(int32_t v) {
        _mode2 = v;
        Save();
    }
    int32_t Coins() const { return _coins; }
    void Coins(int32_t v) {
        _coins = v;
        Save();
    }
    int32_t RateUs() const { return _rateUs; }
    void RateUs(int32_t v) {
        _rateUs = v;
        Save();
    }
    int32_t isRate() const { return _isRate; }
    void isRate(int32_t v) {
        _isRate = v;
        Save();
    }
    int32_t Score() const { return _score; }
    void Score(int32_t v) {
        _score = v;
        Save();
    }
    int32_t AutoShoot() const { return _autoShoot; }
    void AutoShoot(int32_t v) {
        _autoShoot = v;
        Save();
    }

    // These match the defaults in Load(). The fields are public, and a direct write stays in
    // memory until the next Save() or setter call.
    int32_t _level = 1;
    int32_t _level2 = 1;
    int32_t _level3 = 1;
    int32_t _mode2 = 0;
    int32_t _coins = 0;
    int32_t _rateUs = 1;
    int32_t _isRate = 0;
    int32_t _score = 0;
    int32_t _autoShoot = 1;

    // Only takes the store. Load() must come before any setter, or the defaults would be saved
    // over stored progress.
    explicit Preferences(std::shared_ptr<engine::KeyValueStore> store);

  private:
    std::shared_ptr<engine::KeyValueStore> store_;
};
