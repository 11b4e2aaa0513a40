#pragma once
// The coin store: one button per item priced in coins. An item is an integer key of the store (an
// ownership key such as "Gun3") that the purchase sets to `AmountToGive`; the coins are taken in the same
// saved step, and an item that is already held is not sold again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Button;
class GameObject;
class Text;
struct Sprite;
}  // namespace engine

struct VirtualItem {
    std::string Name;
    int32_t ItemID = 0;  // 1-based position in VirtualItems
    std::string ItemKey;
    int32_t Price = 0;
    int32_t AmountToGive = 0;
    std::shared_ptr<engine::Sprite> Icon;
    engine::Button* ItemButton = nullptr;
};

class StoreManager : public engine::Component {
  public:
    std::vector<VirtualItem> VirtualItems;
    // Entry 0: the purchase succeeded. Entry 1: not enough coins.
    std::vector<engine::GameObject*> MessageDialogue;
    engine::Text* Coins = nullptr;

    void PurchaseVirtualItem(int32_t id);
    bool CoinsCheck(int32_t amount) const;
    // True when the item's key already holds what it gives.
    bool Owned(const VirtualItem& item) const;

  protected:
    // Each opening shows the balance of the moment.
    void OnEnable() override;
    void Start() override;

  private:
    void ShowMessage(size_t entry);
    void Refresh();
};
