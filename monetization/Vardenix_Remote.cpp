// The facade's remote-configuration operations: game hooks and remote values.
#include <exception>

#include "monetization/FirebaseManager.h"
#include "monetization/Vardenix.h"

namespace {
constexpr const char* kPlace = "Vardenix";
}  // namespace

// Both callbacks are moved on to FirebaseManager and nothing is kept on the facade, unlike the
// ByteBrew counterpart below.
void Vardenix::setFirebaseRemoteFuntionsForGameLogic(
    FirebaseManager::CustomDefaultsAction _customRemoteValuesFuntion, Action PullGameLogicRemoteFuntion) {
    FirebaseManager::Instance().setFirebaseRemoteValuesGameLogicFN(std::move(_customRemoteValuesFuntion),
                                                                   std::move(PullGameLogicRemoteFuntion));
}

// Stores the callback before trying to pass it on, so one that is set too early is not lost:
// InitializeByteBrew can hand it over later while byteBrewRemoteValuesPassed is false. A second
// call replaces the stored callback and clears the flag, so the new one is due again.
void Vardenix::setByteFuntionsForGameLogic(Action PullGameLogicRemoteFuntion) {
    try {
        byteBrewRemoteValuesFuntion = std::move(PullGameLogicRemoteFuntion);
        byteBrewRemoteValuesPassed = false;
        if (!byteBrewSetRemoteConfigOnSuccess) {
            // The ByteBrew start passes it on once the bridge exists.
            log(kPlace, "ByteBerewHelper Instance Was Null. Will Initialize it Later.");
            return;
        }
        if (!EnableByteBrew) {
            log(kPlace, "ByteBrew is used but it is Disabled on the Vardenix Object.");
            return;
        }
        // The flag is raised after this call, so if the call throws it stays false and
        // InitializeByteBrew can still try.
        byteBrewSetRemoteConfigOnSuccess(byteBrewRemoteValuesFuntion);
        byteBrewRemoteValuesPassed = true;
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Error in setByteFuntionsForGameLogic ") + e.what());
    }
}

// This getter and the three below hand the key and the caller's default on unchanged, so
// FirebaseManager decides when the default is the answer.
int64_t Vardenix::getRemoteLong(const std::string& key, int64_t DefaultValue) {
    return FirebaseManager::Instance().GetRemoteLong(key, DefaultValue);
}

bool Vardenix::getRemoteValuebool(const std::string& key, bool DefaultValue) {
    return FirebaseManager::Instance().GetRemoteValueBool(key, DefaultValue);
}

double Vardenix::getValueDouble(const std::string& key, double DefaultValue) {
    return FirebaseManager::Instance().GetRemoteValueDouble(key, DefaultValue);
}

std::string Vardenix::getValueString(const std::string& key, const std::string& DefaultValue) {
    return FirebaseManager::Instance().GetRemoteValueString(key, DefaultValue);
}
