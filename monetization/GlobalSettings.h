#pragma once
// Hands the ads configuration's global settings to the objects that use them.
struct AdsGlobalSettings;

// Copies every value the settings carry into its owner: the facade, FirebaseManager, the quality
// adjuster, the app-open manager, the AdMob banners and the log's test mode. An empty value, or an
// owner that does not exist, leaves the owner's own value. The stored no-internet switch is not written
// here.
void ApplyGlobalSettingsToOwners(const AdsGlobalSettings& settings);
