/*
 * Passes quit requests to the engine and URLs to the installed opener, warning when there is none.
 */
#include "engine/application.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

void Application::Quit() {
    engine_.Quit();
}

void Application::OpenURL(const std::string& url) {
    if (urlOpener_)
        urlOpener_(url);
    else
        Log::Warning("Application: no platform to open " + url);
}

}  // namespace engine
