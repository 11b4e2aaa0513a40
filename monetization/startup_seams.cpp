// Stand-ins for steps the start-up calls that are built elsewhere; each goes when its owner lands.
#include "monetization/AgeSignalsService.h"
#include "monetization/Vardenix.h"

// No age signals: every user is taken as an adult, as when the helper stays silent.
void AgeSignalsService::GetAgeStatusAsync(float /*timeoutSeconds*/, std::function<void(AgeStatus)> onStatus) {
    if (onStatus) onStatus(AgeStatus::Adult);
}

// No resume rules yet: coming back to the app shows nothing.
void Vardenix::HandleReturnToApp() {}
