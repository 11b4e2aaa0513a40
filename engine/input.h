#pragma once
// The virtual-joystick input layer: named axes, buttons and keys. The executable, the autopilot and
// tests set the held state; the frame loop latches it at the start of each frame, which yields the
// pressed and released edges for that frame.
#include <map>
#include <set>
#include <string>

namespace engine {

class Input {
  public:
    // Writers.
    void SetAxis(const std::string& name, float value) { axes_[name] = value; }
    void SetButton(const std::string& name, bool held);
    // Pressed in the next frame and released in the one after (a tap).
    void TapButton(const std::string& name);
    void SetKey(const std::string& key, bool held) { SetButton("key:" + key, held); }
    void TapKey(const std::string& key) { TapButton("key:" + key); }
    void ClearAll();

    // Readers (valid for the current frame).
    float GetAxis(const std::string& name) const;
    bool GetButton(const std::string& name) const { return Read(name, held_); }
    bool GetButtonDown(const std::string& name) const { return Read(name, down_); }
    bool GetButtonUp(const std::string& name) const { return Read(name, up_); }
    bool GetKey(const std::string& key) const { return GetButton("key:" + key); }
    bool GetKeyDown(const std::string& key) const { return GetButtonDown("key:" + key); }
    bool GetKeyUp(const std::string& key) const { return GetButtonUp("key:" + key); }

    // Called by the frame loop.
    void Latch();

    // While set, every axis and button name read goes into `names` (a check that input files name
    // only what the game reads). Null stops it.
    void RecordReads(std::set<std::string>* names) { readNames_ = names; }

  private:
    bool Read(const std::string& name, const std::set<std::string>& set) const {
        if (readNames_) readNames_->insert(name);
        return set.count(name) > 0;
    }

    std::set<std::string>* readNames_ = nullptr;
    std::map<std::string, float> axes_;
    std::set<std::string> pending_;      // requested held state
    std::set<std::string> tapsPending_;  // taps requested for the next frame
    std::set<std::string> tapsActive_;   // taps held this frame, released next
    std::set<std::string> held_, prevHeld_, down_, up_;
};

}  // namespace engine
