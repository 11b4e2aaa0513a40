/*
 * Creates the one Preferences object and copies its values from and to the key-value store. First
 * use takes the current engine's store and loads at once, so an engine must exist by then. A
 * process reset drops the object without saving, and the next use loads again.
 */
#include "core/Preferences.h"

#include <memory>

#include "engine/engine.h"
#include "engine/process_statics.h"
#include "engine/store.h"

namespace {
std::unique_ptr<Preferences>& Slot() {
    static std::unique_ptr<Preferences> slot;
    static const bool registered = [] {
        engine::ProcessStatics::Register([] { Preferences::ResetForNewProcess(); });
        return true;
    }();
    (void)registered;
    return slot;
}
}  // namespace

Preferences& Preferences::Instance() {
    auto& s = Slot();
    if (!s) {
        s = std::make_unique<Preferences>(engine::Engine::Current().storePtr());
        s->Load();
    }
    return *s;
}

void Preferences::ResetForNewProcess() {
    Slot().reset();
}

Preferences::Preferences(std::shared_ptr<engine::KeyValueStore> store) : store_(std::move(store)) {}

// The second argument is the value for a missing key: an empty store gives level 1 and 0 coins.
void Preferences::Load() {
    _isRate = store_->GetInt("israte", 0);
    _level = store_->GetInt("level", 1);
    _level2 = store_->GetInt("level2", 1);
    _level3 = store_->GetInt("level3", 1);
    _mode2 = store_->GetInt("mode2", 0);
    _coins = store_->GetInt("coins", 0);
    _rateUs = store_->GetInt("rateUs", 1);
    _score = store_->GetInt("score", 0);
    _autoShoot = store_->GetInt("autoshoot", 1);
}

// Writes all nine values, whichever one changed, then has the store save them together.
void Preferences::Save() {
    store_->SetInt("israte", _isRate);
    store_->SetInt("level", _level);
    store_->SetInt("level2", _level2);
    store_->SetInt("level3", _level3);
    store_->SetInt("mode2", _mode2);
    store_->SetInt("coins", _coins);
    store_->SetInt("rateUs", _rateUs);
    store_->SetInt("score", _score);
    store_->SetInt("autoshoot", _autoShoot);
    store_->Save();
}
