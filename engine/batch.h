#pragma once
// An instantiation batch for one scope. Objects created inside wake together when it closes, so that
// fields set after AddComponent are in place before Awake. Close() is where the code means the batch
// to end (the wakes run there and may throw as any wake may); a scope left by a throw closes it on the
// way out, so that no later object stays unwoken.
namespace engine {

class Engine;

class BatchScope {
  public:
    explicit BatchScope(Engine& engine);
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

    void Close();

  private:
    Engine& engine_;
    bool open_ = true;
};

}  // namespace engine
