#include "engine/application.h"

#include "engine/engine.h"

namespace engine {

void Application::Quit() {
    engine_.Quit();
}

}  // namespace engine
