#pragma once
// The virtual-joystick input layer: named axes, buttons and keys. The executable (from an input file)
// and tests set the held state; the frame loop latches it at the start of each frame, which yields the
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
    bool GetButton(const std::string& name) const { return held_.count(name) > 0; }
    bool GetButtonDown(const std::string& name) const { return down_.count(name) > 0; }
    bool GetButtonUp(const std::string& name) const { return up_.count(name) > 0; }
    bool GetKey(const std::string& key) const { return GetButton("key:" + key); }
    bool GetKeyDown(const std::string& key) const { return GetButtonDown("key:" + key); }
    bool GetKeyUp(const std::string& key) const { return GetButtonUp("key:" + key); }

    // Called by the frame loop.
    void Latch();

  private:
    std::map<std::string, float> axes_;
    std::set<std::string> pending_;      // requested held state
    std::set<std::string> tapsPending_;  // taps requested for the next frame
    std::set<std::string> tapsActive_;   // taps held this frame, released next
    std::set<std::string> held_, prevHeld_, down_, up_;
};

}  // namespace engine
