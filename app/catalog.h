#pragma once
// What the content offers, read from its files without building anything: the scenes, the levels of
// each gameplay scene with their titles, and the clickable buttons (buttons and toggles, by object
// name) of each scene and level. `ironvale scenes` prints it; `run` checks its arguments against it.
#include <ostream>
#include <string>
#include <vector>

struct CatalogLevel {
    int number = 0;
    std::string title;
    std::vector<std::string> buttons;  // the level's own, sorted
};

struct CatalogScene {
    int buildIndex = -1;
    std::string name;
    std::string file;
    std::string levelMode;  // empty: a scene without levels
    std::vector<CatalogLevel> levels;
    std::vector<std::string> buttons;  // the scene's own (not its levels'), sorted
};

// "a, b, c"
std::string CommaList(const std::vector<std::string>& names);

class Catalog {
  public:
    // Throws engine::ContentError when a scene, level or template file cannot be read.
    static Catalog Read(const std::string& contentDir);

    const std::vector<CatalogScene>& scenes() const { return scenes_; }
    // By build index or name; null when there is none.
    const CatalogScene* Find(const std::string& indexOrName) const;
    // The scene holding the levels of a mode; null when none does.
    const CatalogScene* SceneOfMode(const std::string& mode) const;
    // True when some scene or level has a clickable object of that name.
    bool HasButton(const std::string& name) const;
    // "0 Splash, 1 baked scene mainmenu, ..."
    std::string SceneList() const;

    // Every scene, then the levels of each mode.
    void PrintOverview(std::ostream& out) const;
    // One scene: its levels and its clickable buttons.
    void PrintScene(const CatalogScene& scene, std::ostream& out) const;

  private:
    std::vector<CatalogScene> scenes_;
};
