#pragma once
// The Play in-app review client: request a review flow (an info object or an error code), then launch it
// with that info (success or an error code).
#include <functional>
#include <memory>
#include <string>

namespace services::review {

enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow };
std::string ReviewErrorCodeName(ReviewErrorCode code);  // "NoError", "PlayStoreNotFound", ...

// Prepared by a request; it serves one launch.
struct PlayReviewInfo {
    int id = 0;
};

class Client {
  public:
    virtual ~Client() = default;
    // The info is null when the code is not NoError.
    virtual void requestReviewFlow(
        std::function<void(std::shared_ptr<const PlayReviewInfo> info, ReviewErrorCode code)> done) = 0;
    virtual void launchReviewFlow(std::shared_ptr<const PlayReviewInfo> info,
                                  std::function<void(ReviewErrorCode code)> done) = 0;
};

}  // namespace services::review
