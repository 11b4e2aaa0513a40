#pragma once
// The scene table and scene loading. One scene is loaded at a time; a load replaces every object that
// is not kept across loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct Scene {
    int buildIndex = -1;
    std::string name;
    bool IsValid() const { return buildIndex >= 0 || !name.empty(); }
};

// A background load. Progress climbs to 0.9 while loading and stays there until activation is
// allowed; the scene then replaces the current one at the end of a frame and progress reads 1.
class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_; }
    void allowSceneActivation(bool allow) { allow_ = allow; }

  private:
    friend class SceneManager;
    Scene target_;
    float progress_ = 0;
    double startedAt_ = 0;
    bool allow_ = true;
    bool done_ = false;
};

class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void Register(int buildIndex, const std::string& name, Builder builder);
    bool Has(int buildIndex) const;
    bool Has(const std::string& name) const;
    int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }

    // Replaces the current scene at the end of this frame. Unknown scenes log an error.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    Scene GetActiveScene() const { return active_; }

    // Called after a scene has been built and its objects woken (before their Start).
    using LoadedHandler = std::function<void(const Scene&)>;
    int SubscribeSceneLoaded(LoadedHandler handler);
    void UnsubscribeSceneLoaded(int id);

    // Seconds of real time a background load takes before it reaches 0.9.
    void backgroundLoadSeconds(double s) { loadSeconds_ = s; }

    // Frame loop hooks.
    void Tick();  // advance background loads
    bool HasPendingSwap() const { return pending_.IsValid(); }
    void SwapIfPending();  // end of frame: replace the scene

    // Loads a scene at once (used to boot and by tests): builds it now.
    void LoadImmediately(int buildIndex);
    void LoadImmediately(const std::string& name);

  private:
    struct Entry {
        int buildIndex;
        std::string name;
        Builder builder;
    };
    const Entry* Find(const Scene& s) const;
    Scene Resolve(int buildIndex) const;
    Scene Resolve(const std::string& name) const;
    std::shared_ptr<AsyncOperation> StartAsync(Scene s);
    void DoSwap(const Scene& s);

    Engine& engine_;
    std::vector<Entry> scenes_;
    Scene active_;
    Scene pending_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    std::map<int, LoadedHandler> loadedHandlers_;
    int nextHandler_ = 1;
    double loadSeconds_ = 0.5;
};

}  // namespace engine
