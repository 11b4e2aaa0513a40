#pragma once
// The native Android helper classes the layer calls by name through engine::NativeBridge. A method that
// takes the activity gets it as its first value, the text kCurrentActivity.
namespace services::native {

inline constexpr const char* kCurrentActivity = "currentActivity";

// static checkAgeSignals(activity, callback): the callback object (kAgeSignalsCallback) gets "onResult"
// with a JSON text {"status": "SHARED" | "VERIFICATION_REQUIRED" | "ERROR" | ..., "isChild": bool}.
inline constexpr const char* kAgeSignalsHelper = "com.util.sdk.helpers.AgeSignalsHelper";
inline constexpr const char* kAgeSignalsCallback = "com.util.sdk.helpers.AgeSignalsCallback";
inline constexpr const char* kCheckAgeSignals = "checkAgeSignals";
inline constexpr const char* kOnResult = "onResult";

// static ignite(), no arguments.
inline constexpr const char* kQAdjuster = "com.util.sdk.helpers.QAdjuster";
inline constexpr const char* kIgnite = "ignite";

// static openWifiSettings(activity).
inline constexpr const char* kWifiHelper = "com.util.sdk.helpers.WifiHelper";
inline constexpr const char* kOpenWifiSettings = "openWifiSettings";

// The free-memory probe: static availMem(activity) answers the bytes the system reports free (what
// ActivityManager.MemoryInfo.availMem holds after getMemoryInfo).
inline constexpr const char* kMemoryInfo = "android.app.ActivityManager$MemoryInfo";
inline constexpr const char* kAvailMem = "availMem";

}  // namespace services::native
