#pragma once
// The main menu (build index 1): coin balance, Play into level select behind a loading bar, the
// leaderboard, the external links and the exit dialog. Its start initialises the ads layer and restores
// normal speed and sound after a level.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Animator;
class AsyncOperation;
class GameObject;
class Image;
class Text;
}  // namespace engine

class MainMenu : public engine::Component {
  public:
    // The current menu; the daily reward updates its coin text.
    static MainMenu* Instance();
    // Set by the daily reward once its flow has ended or when nothing was due; lets the menu's intro
    // animations start. Never cleared, so later visits animate at once.
    static bool IsMainMenuShow;

    engine::GameObject* ExitDialog = nullptr;
    engine::Animator* ButtonsAnimator = nullptr;
    engine::Animator* TitleAnimator = nullptr;
    engine::GameObject* Loading = nullptr;
    engine::Image* filling = nullptr;
    engine::Text* coins = nullptr;
    // Where the links lead.
    std::string developerPageUrl;
    std::string storePageUrl;
    std::string privacyPolicyUrl;

    void PlayBtn();
    void OnShowLeaderBoard();
    void Exit();
    void MoreFunBtn();
    void OnClickRateUs();
    void PrivacyBtnUp();
    void LoadingScene() {}
    void interAdClosed();
    // Shows the coin balance.
    void UpdateCoins();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void Open(const std::string& url, const char* what);

    std::shared_ptr<engine::AsyncOperation> Async;
};
