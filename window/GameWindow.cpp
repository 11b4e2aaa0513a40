/*
 * Runs the desktop window frame by frame: SDL events become key, pointer and look input, and the
 * engine's state comes back as a drawn picture. Frame fixes the order: lay out, handle events,
 * pass held input to the engine, lay out again, draw, swap. Layout refreshes view_ and ui_, which
 * hit tests, dragging and drawing share, so it must run before a pointer position is tested. held_
 * gathers input across events, while pressed_ and dragging_ carry a left press through to its
 * release. While adOnScreen_ is set, held input is kept from the game.
 */
#include "window/GameWindow.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "render/Gl.h"
#include "render/SceneRenderer.h"
#include "render/UiDrawer.h"
#include "services/sim/simulated_services.h"

namespace window {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int64_t kPacedFrameMicros = 16'667;

[[noreturn]] void Fail(const std::string& what) {
    throw WindowError(what + ": " + SDL_GetError());
}

// Climbs from the object to the root and takes the first bar met, so the nearest enclosing list
// wins. For a row inside a list's content, the row and the content yield nothing, then the list
// object's own child bar is found.
engine::Scrollbar* ScrollbarNear(const engine::GameObject* go) {
    // The scroll view's bar: on the object, or beside it under one of its parents.
    for (const engine::GameObject* g = go; g; g = g->Parent()) {
        if (auto* s = g->GetComponent<engine::Scrollbar>()) return s;
        const engine::Transform& t = g->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            const engine::GameObject& c = t.GetChild(i)->gameObject();
            // A hidden child bar is passed over and the search goes on upwards.
            if (auto* s = c.activeInHierarchy() ? c.GetComponent<engine::Scrollbar>() : nullptr) return s;
        }
    }
    return nullptr;
}

}  // namespace

// options_ is declared before palette_ and keys_, so its contentDir is ready when they load. Both
// load before SDL starts, so an error in the content leaves no window to undo. The body then
// follows dependency order: video, GL attributes, window, context, ImGui, its backends, scene
// renderer.
GameWindow::GameWindow(WindowOptions options)
    : options_(std::move(options)),
      palette_(render::Palette::Load(options_.contentDir)),
      keys_(KeyMap::Load(options_.contentDir)) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("cannot open a window");
    // Without a display SDL falls back to drawing off screen; unless asked for, that is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        // A constructor that throws never reaches the destructor, so SDL has to be shut down by
        // hand here.
        SDL_Quit();
        throw WindowError("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    }
    // Lets the click that brings the window to the front also reach the game, rather than being
    // spent on focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        SDL_Quit();
        Fail("cannot open a window");
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        SDL_DestroyWindow(window_);
        SDL_Quit();
        Fail("no OpenGL 3.3 core context");
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // A driver may refuse vsync; the result is kept because Frame then has to do the pacing
    // itself.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null name stops ImGui from writing its settings file into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // The file is checked first because ImGui can assert on a font it cannot open. The 40-pixel
    // glyphs at a global scale of 0.5 give 20-pixel text in ImGui windows; draw-list text names
    // its own size.
    if (std::filesystem::exists(kFontFile)) font_ = io.Fonts->AddFontFromFileTTF(kFontFile, 40);
    if (!font_) font_ = io.Fonts->AddFontDefault();
    io.FontGlobalScale = 0.5f;
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    scene_ = std::make_unique<render::SceneRenderer>();
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
}

GameWindow::~GameWindow() {
    // Left to itself, this member would be destroyed after the body, when the GL context is
    // already gone. The rest is taken down in the reverse of the order it was set up.
    scene_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Fits the largest centred rectangle of the engine screen's shape into the window. A 1280x720
// window showing a 4:3 screen is too wide, so the view is 960x720 with bars of 160 at each side; a
// 1000x1000 window showing a 2:1 screen gets 1000x500 with bars of 250 above and below.
render::ScreenRect GameWindow::View(engine::Engine& engine) const {
    const engine::Device& d = engine.device();
    const float aspect = d.screenHeight() > 0
                             ? static_cast<float>(d.screenWidth()) / static_cast<float>(d.screenHeight())
                             : 16.0f / 9.0f;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if (w / h > aspect) return {(w - h * aspect) / 2, 0, h * aspect, h};
    return {0, (h - w / aspect) / 2, w, w / aspect};
}

// view_ comes first because both the camera's aspect and the UI placement depend on it. The max
// keeps a view of no height from dividing by zero.
void GameWindow::Layout(engine::Engine& engine) {
    view_ = View(engine);
    const render::CameraView camera =
        render::CollectScene(engine, palette_, view_.w / std::max(view_.h, 1.0f)).camera;
    ui_ = render::LayoutUi(engine, palette_, view_, camera);
}

// The layout runs once before the events, so clicks are tested against the engine's present state,
// and once after them, so the picture shows what the input changed.
bool GameWindow::Frame(engine::Engine& engine, services::sim::SimulatedServices* sims,
                       const std::string& screenshot) {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    adOnScreen_ = sims && sims->adOnScreen();
    Layout(engine);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        Handle(e, engine, sims);
    }
    if (options_.interactive) {
        // A full-screen ad takes the whole screen: the game's controls let go.
        if (adOnScreen_)
            keys_.Release(engine.input());
        else
            keys_.Apply(held_, engine.input());
    }
    // Motion counts for one frame only, whereas held keys and buttons stay until their release
    // event. Without this reset the view would keep turning after the mouse stopped.
    held_.lookX = held_.lookY = 0;
    notices_.Gather(engine, sims);

    // The scene, then the UI and what the services put over it.
    Layout(engine);
    const render::SceneView scene = render::CollectScene(engine, palette_, view_.w / std::max(view_.h, 1.0f));
    glViewport(0, 0, width_, height_);
    // The whole window is cleared to black, which is what the bars around the view show.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // view_ measures y from the top and GL from the bottom, so the lower edge is converted: in a
    // window 1000 high, a view at y 250 with height 500 starts at 1000 - 250 - 500 = 250.
    scene_->Draw(
        scene, palette_,
        {static_cast<int>(view_.x), static_cast<int>(static_cast<float>(height_) - view_.y - view_.h),
         static_cast<int>(view_.w), static_cast<int>(view_.h)});

    // Both backends must start their frame before ImGui does, as they supply its display size,
    // timing and input.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Only a window that takes input lights what the pointer is on.
    const engine::Selectable* hovered = nullptr;
    if (const auto* hit = ui_.Hit(pointerX_, pointerY_); hit && !adOnScreen_ && options_.interactive)
        hovered = hit->target;
    // The background list lies beneath ImGui's own windows, so the help window covers the game's
    // widgets.
    render::DrawUi(ui_, *ImGui::GetBackgroundDrawList(), font_, palette_, {hovered, pressed_.get()});
    if (sims) {
        const render::AdsView ads = render::GatherAds(engine, *sims);
        render::DrawAds(ads, view_, ui_.pixelsPerUnit,
                        options_.interactive &&
                            render::AdCloseRect(view_, ui_.pixelsPerUnit).Contains(pointerX_, pointerY_),
                        font_);
    }
    notices_.Draw(view_, engine.time().realtimeAsDouble(), ui_.pixelsPerUnit);
    if (options_.interactive) {
        if (help_)
            DrawHelp();
        else
            ImGui::GetForegroundDrawList()->AddText(font_, 18, {view_.x + 8, view_.y + view_.h - 26},
                                                    render::PackColor({1, 1, 1, 0.6f}), "F1  keys");
    }
    ImGui::Render();
    glViewport(0, 0, width_, height_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // The pixels must be read before the swap, after which the back buffer's contents are
    // undefined.
    if (!screenshot.empty()) SavePng(screenshot);
    SDL_GL_SwapWindow(window_);
    // With vsync the swap already waits, so pacing is added only where vsync was refused.
    if (options_.pace && !vsync_) pacer_.Pace(kPacedFrameMicros);
    return open_;
}

// Closing the window works in both modes; everything past the first switch needs an interactive
// window.
void GameWindow::Handle(const SDL_Event& e, engine::Engine& engine, services::sim::SimulatedServices* sims) {
    switch (e.type) {
        case SDL_QUIT:
            open_ = false;
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open_ = false;
            // Minimising is the phone's home button: the app pauses, and resumes when it comes back.
            if (options_.interactive && e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                engine.SetApplicationFocus(false);
                engine.SetApplicationPause(true);
            }
            if (options_.interactive && e.window.event == SDL_WINDOWEVENT_RESTORED) {
                engine.SetApplicationPause(false);
                engine.SetApplicationFocus(true);
            }
            return;
        default:
            break;
    }
    if (!options_.interactive) return;
    // True while ImGui wants the mouse, as over the help window. The game's widgets are only
    // draw-list shapes, so they do not set it.
    const bool imguiMouse = ImGui::GetIO().WantCaptureMouse;
    switch (e.type) {
        case SDL_KEYDOWN: {
            // Auto-repeat would flip the help and capture toggles over and over while the key is
            // held.
            if (e.key.repeat) return;
            const int key = e.key.keysym.sym;
            if (key == SDLK_F1) {
                help_ = !help_;
                return;
            }
            if (key == keys_.lookToggleKey()) {
                captured_ = !captured_;
                SDL_SetRelativeMouseMode(captured_ ? SDL_TRUE : SDL_FALSE);
                return;
            }
            // The back key closes a full-screen ad before its time: an early close.
            if (key == SDLK_ESCAPE && adOnScreen_ && sims) {
                sims->closeAdOnScreen();
                adOnScreen_ = false;
                return;
            }
            // A click may change the UI, so it is laid out again before the next event is tested.
            // The key is recorded as held either way, since it may also drive an axis or button,
            // and one pressed under an ad takes effect if still down when the ad goes.
            if (!adOnScreen_ && keys_.Click(key, engine)) Layout(engine);
            held_.keys.insert(key);
            return;
        }
        case SDL_KEYUP:
            held_.keys.erase(e.key.keysym.sym);
            return;
        case SDL_MOUSEMOTION:
            pointerX_ = static_cast<float>(e.motion.x);
            pointerY_ = static_cast<float>(e.motion.y);
            if (dragging_) Drag(pointerX_, pointerY_);
            if (captured_ || held_.mouse.count(MouseButton::Right)) {
                held_.lookX += static_cast<float>(e.motion.xrel);
                // SDL's y grows downwards and lookY upwards: moving up 10 pixels reports yrel -10
                // and adds 10.
                held_.lookY -= static_cast<float>(e.motion.yrel);
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
            pointerX_ = static_cast<float>(e.button.x);
            pointerY_ = static_cast<float>(e.button.y);
            if (!imguiMouse) PointerDown(pointerX_, pointerY_, e.button.button, engine, sims);
            return;
        case SDL_MOUSEBUTTONUP:
            pointerX_ = static_cast<float>(e.button.x);
            pointerY_ = static_cast<float>(e.button.y);
            // Not gated by imguiMouse: a press that began on the view must be let go even if the
            // release lands on the help window.
            PointerUp(pointerX_, pointerY_, e.button.button);
            Layout(engine);
            return;
        case SDL_MOUSEWHEEL:
            if (!imguiMouse && !adOnScreen_) Scroll(pointerX_, pointerY_, static_cast<float>(e.wheel.y));
            return;
        default:
            return;
    }
}

// Sends a press to one taker, tried in order: the ad, the look button, the captured game, the
// widget under the pointer, then the bare view. Later takers never see it.
void GameWindow::PointerDown(float x, float y, int button, engine::Engine& engine,
                             services::sim::SimulatedServices* sims) {
    if (adOnScreen_) {
        // Only the ad's close button answers; closing it now is an early close.
        if (button == SDL_BUTTON_LEFT && sims &&
            render::AdCloseRect(view_, ui_.pixelsPerUnit).Contains(x, y)) {
            sims->closeAdOnScreen();
            adOnScreen_ = false;
            Layout(engine);
        }
        return;
    }
    if (button == SDL_BUTTON_RIGHT) {
        held_.mouse.insert(MouseButton::Right);
        return;
    }
    if (button != SDL_BUTTON_LEFT) return;
    // With the pointer captured its position means nothing, so the widgets are not tested.
    if (captured_) {
        held_.mouse.insert(MouseButton::Left);
        return;
    }
    const render::UiElement* hit = ui_.Hit(x, y);
    if (!hit) {
        // A press on the black bars is ignored.
        if (view_.Contains(x, y)) held_.mouse.insert(MouseButton::Left);
        return;
    }
    if (!hit->target || !hit->target->IsInteractable()) return;  // a panel or a disabled widget swallows it
    pressed_ = hit->target;
    // Sliders and scrollbars answer on the press itself, jumping to the pointer, and then follow
    // each motion event.
    if (dynamic_cast<engine::Slider*>(hit->target) || dynamic_cast<engine::Scrollbar*>(hit->target)) {
        dragging_ = hit->target;
        Drag(x, y);
    }
}

// Held buttons and the press are cleared before the ad check, so nothing stays stuck when an ad
// appears mid-press.
void GameWindow::PointerUp(float x, float y, int button) {
    if (button == SDL_BUTTON_RIGHT) held_.mouse.erase(MouseButton::Right);
    if (button != SDL_BUTTON_LEFT) return;
    held_.mouse.erase(MouseButton::Left);
    engine::Selectable* pressed = pressed_.get();
    pressed_.reset();
    dragging_.reset();
    if (!pressed || adOnScreen_) return;
    // A click: released over the widget it was pressed on.
    const render::UiElement* hit = ui_.Hit(x, y);
    if (!hit || hit->target != pressed) return;
    if (auto* b = dynamic_cast<engine::Button*>(pressed))
        b->Click();
    else if (auto* t = dynamic_cast<engine::Toggle*>(pressed))
        t->Click();
}

// Finds the dragged widget's own element in the latest layout and turns the pointer's place along
// it into a value. If the layout no longer has it, nothing changes.
void GameWindow::Drag(float x, float y) {
    engine::Selectable* target = dragging_.get();
    for (const render::UiElement& e : ui_.elements) {
        if (e.target != target || e.object != &target->gameObject()) continue;
        if (e.kind == render::UiElement::Kind::Slider) {
            // For a slider at x 100 and 200 wide, a pointer at 150 gives 0.25; past either end it
            // stays at 0 or 1.
            static_cast<engine::Slider*>(target)->normalizedValue(
                std::clamp((x - e.rect.x) / e.rect.w, 0.0f, 1.0f));
            return;
        }
        if (e.kind == render::UiElement::Kind::Scrollbar) {
            auto* bar = static_cast<engine::Scrollbar*>(target);
            // A bar taller than wide is vertical and has 1 at its top: at y 100 and 200 high, a
            // pointer at 150 gives 1 - 0.25 = 0.75.
            bar->value(e.rect.h > e.rect.w ? 1 - (y - e.rect.y) / e.rect.h : (x - e.rect.x) / e.rect.w);
            return;
        }
    }
}

void GameWindow::Scroll(float x, float y, float amount) {
    const render::UiElement* hit = ui_.Hit(x, y);
    engine::Scrollbar* bar = hit ? ScrollbarNear(hit->object) : nullptr;
    // One wheel notch up moves the value by 0.1 towards 1, the top of a vertical bar.
    if (bar && bar->IsInteractable()) bar->value(bar->value() + 0.1f * amount);
}

void GameWindow::DrawHelp() const {
    ImGui::SetNextWindowPos({view_.centerX(), view_.centerY()}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowBgAlpha(0.92f);
    ImGui::Begin("Keys (F1 closes)", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    // EndTable may only follow a BeginTable that returned true, while End must always follow
    // Begin.
    if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_RowBg)) {
        for (const auto& [key, what] : keys_.help()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(what.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::TextUnformatted("Click a button to press it; the wheel scrolls a list.");
    ImGui::End();
}

void GameWindow::SavePng(const std::string& path) const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    // GL pads rows to 4 bytes by default: a row 1366 pixels wide is 4098 bytes and would be
    // written as 4100, overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL returns the bottom row first and a PNG starts with the top one.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width_, height_, 3, pixels.data(), width_ * 3))
        throw WindowError("cannot write the screenshot " + path);
}

}  // namespace window
