// Text names of the service enumerations, as logs and the simulators' records print them.
#include <string>

#include "services/admob.h"
#include "services/bytebrew.h"
#include "services/consent.h"
#include "services/firebase.h"
#include "services/max.h"
#include "services/notifications.h"
#include "services/review.h"

namespace services {

namespace admob {
// There is no default label, so a compiler can warn when a new enumerator has no case. The return
// after the switch serves numbers outside the enumerators, such as a cast from a stored int. The
// other switches in this file have the same shape, each with its own fallback text.
std::string AdPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "Unknown";
}

namespace {
// Works on the sign alone: -1 gives "unspecified", 0 gives "false", and 1 or any other positive
// number gives "true".
std::string Tag(int value) {
    return value < 0 ? "unspecified" : value == 0 ? "false" : "true";
}
}  // namespace
// The text depends on the numeric value of the enumerator, not its name, so renumbering the
// enumeration changes what is printed. The cast is spelled out for Tag's int parameter.
std::string TagName(TagForChildDirectedTreatment tag) {
    return Tag(static_cast<int>(tag));
}
// Chosen over the other TagName by the argument's type; both tags print the same three words, so a
// log line has to say which tag it shows.
std::string TagName(TagForUnderAgeOfConsent tag) {
    return Tag(static_cast<int>(tag));
}

// Unspecified gives an empty text rather than a word, and so does a number outside the
// enumerators; code that prints the result must cope with nothing between its separators.
std::string RatingName(MaxAdContentRating rating) {
    switch (rating) {
        case MaxAdContentRating::Unspecified:
            return "";
        case MaxAdContentRating::G:
            return "G";
        case MaxAdContentRating::PG:
            return "PG";
        case MaxAdContentRating::T:
            return "T";
        case MaxAdContentRating::MA:
            return "MA";
    }
    return "";
}
}  // namespace admob

namespace max {
// Maps by enumerator, so the text stays right whatever the numbers are: 3 gives "Centered" and 4
// gives "CenterLeft".
std::string AdViewPositionName(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::TopLeft:
            return "TopLeft";
        case AdViewPosition::TopCenter:
            return "TopCenter";
        case AdViewPosition::TopRight:
            return "TopRight";
        case AdViewPosition::Centered:
            return "Centered";
        case AdViewPosition::CenterLeft:
            return "CenterLeft";
        case AdViewPosition::CenterRight:
            return "CenterRight";
        case AdViewPosition::BottomLeft:
            return "BottomLeft";
        case AdViewPosition::BottomCenter:
            return "BottomCenter";
        case AdViewPosition::BottomRight:
            return "BottomRight";
    }
    return "Unknown";
}
}  // namespace max

namespace firebase {
std::string DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // A number outside the enumerators is reported as unavailable, so it cannot be mistaken for
    // "Available" in a log.
    return "UnavailableOther";
}

// These are lower-case words with underscores, unlike the enumerator spellings most functions here
// return, and the fallback keeps that style. Code that matches on the text must use this form.
std::string ConsentTypeName(ConsentType type) {
    switch (type) {
        case ConsentType::AnalyticsStorage:
            return "analytics_storage";
        case ConsentType::AdStorage:
            return "ad_storage";
        case ConsentType::AdUserData:
            return "ad_user_data";
        case ConsentType::AdPersonalization:
            return "ad_personalization";
    }
    return "unknown";
}

// A two-way test instead of a switch: whatever is not Granted prints "denied". A third enumerator
// would therefore print "denied" too, with no compiler warning about a missing case. The function
// of the same name in ump takes a different enumeration.
std::string ConsentStatusName(ConsentStatus status) {
    return status == ConsentStatus::Granted ? "granted" : "denied";
}

std::string TaskStatusName(TaskResult::Status status) {
    switch (status) {
        case TaskResult::Status::Completed:
            return "completed";
        case TaskResult::Status::Faulted:
            return "faulted";
        case TaskResult::Status::Canceled:
            return "canceled";
    }
    // An unlisted number prints as a fault, so it never reads as a completed task.
    return "faulted";
}
}  // namespace firebase

namespace bytebrew {
// The word is "Reward", while the MAX client's adFormat says "REWARDED"; the two texts do not
// compare equal, even when case is ignored.
std::string AdTypeName(AdType type) {
    switch (type) {
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Reward:
            return "Reward";
        case AdType::Banner:
            return "Banner";
    }
    return "Unknown";
}
}  // namespace bytebrew

namespace ump {
// "Unknown" stands both for the enumerator 0 and for a number outside 0 to 3, so the text cannot
// tell them apart; compare the status itself where that matters.
std::string ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    return "Unknown";
}
}  // namespace ump

namespace review {
std::string ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorRequestingFlow:
            return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow:
            return "ErrorLaunchingFlow";
    }
    return "NoError";
}
}  // namespace review

namespace notifications {
// "Default" is a real level here as well as the fallback, and it is also the level a Channel
// starts with, so the text does not show whether a level was set on purpose.
std::string ImportanceName(Importance importance) {
    switch (importance) {
        case Importance::None:
            return "None";
        case Importance::Low:
            return "Low";
        case Importance::Default:
            return "Default";
        case Importance::High:
            return "High";
    }
    return "Default";
}
}  // namespace notifications

}  // namespace services
