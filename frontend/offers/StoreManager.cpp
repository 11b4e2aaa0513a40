/*
 * Sells items for coins and keeps the store's display in step with the saved data. Start fills
 * each item's button and binds its click to a purchase by id. A purchase passes the id, grant,
 * ownership and balance checks in turn, then writes the item, takes the coins and refreshes the
 * view. Ownership is not cached but read from the store each time.
 */
#include "frontend/offers/StoreManager.h"

#include <string>

#include "core/Preferences.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/menu/MainMenu.h"

namespace {

// Returns null for a missing button, child or component, so a button may leave out any of its
// parts.
template <class T>
T* Child(engine::Button* button, const char* name) {
    engine::Transform* child = button ? button->transform().Find(name) : nullptr;
    return child ? child->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void StoreManager::OnEnable() {
    Refresh();
}

void StoreManager::Start() {
    for (const VirtualItem& item : VirtualItems) {
        if (!item.ItemButton) continue;
        if (auto* name = Child<engine::Text>(item.ItemButton, "Name")) name->text = item.Name;
        if (auto* price = Child<engine::Text>(item.ItemButton, "Price"))
            price->text = std::to_string(item.Price);
        if (auto* icon = Child<engine::Image>(item.ItemButton, "Icon")) icon->sprite = item.Icon;
        // Bound in Start and not in OnEnable, so reopening the store does not add a second
        // listener and buy twice per click. The id is captured by value because the callback
        // outlives the loop variable.
        item.ItemButton->onClick.AddListener(
            Guard(this, [id = item.ItemID](StoreManager& s) { s.PurchaseVirtualItem(id); }));
    }
    Refresh();
}

bool StoreManager::CoinsCheck(int32_t amount) const {
    return Preferences::Instance().Coins() >= amount;
}

bool StoreManager::Owned(const VirtualItem& item) const {
    // A key that was never written counts as 0. With AmountToGive 5, a stored 4 is not owned and a
    // stored 5 is. An amount of 0 reads as owned with nothing stored, which disables the button.
    return engine().store().GetInt(item.ItemKey, 0) >= item.AmountToGive;
}

void StoreManager::PurchaseVirtualItem(int32_t id) {
    // Ids are positions counted from 1: with three items, 1 to 3 pass and id 2 reads index 1. An
    // item's ItemID must therefore match its place in the list, or its button buys another entry.
    if (id < 1 || id > static_cast<int32_t>(VirtualItems.size())) {
        engine::Log::Warning("PurchaseVirtualItem: no item " + std::to_string(id));
        return;
    }
    const VirtualItem& item = VirtualItems[static_cast<size_t>(id - 1)];
    // An item that grants nothing is never charged for.
    if (item.ItemKey.empty() || item.AmountToGive <= 0 || item.Price < 0) {
        engine::Log::Warning("PurchaseVirtualItem: item " + std::to_string(id) + " grants nothing");
        return;
    }
    // Checked before the balance, so an owned item neither charges again nor shows a message.
    if (Owned(item)) return;
    if (!CoinsCheck(item.Price)) {
        ShowMessage(1);
        return;
    }
    // The item and the charge are saved in one step: the coins setter saves the whole store.
    engine().store().SetInt(item.ItemKey, item.AmountToGive);
    auto& prefs = Preferences::Instance();
    // Must follow SetInt, because this save also stores the item; the other way round the charge
    // would be saved without it. With 500 coins and a price of 120, 380 remain.
    prefs.Coins(prefs.Coins() - item.Price);
    ShowMessage(0);
    Refresh();
}

// Shows one dialogue and hides the others: entry 0 after a purchase, entry 1 when coins are short.
// An index past the end hides them all.
void StoreManager::ShowMessage(size_t entry) {
    for (size_t i = 0; i < MessageDialogue.size(); ++i)
        if (MessageDialogue[i]) MessageDialogue[i]->SetActive(i == entry);
}

// Updates the menu's coin text as well as the store's own, since both show the same balance. Call
// it after any change to coins or items.
void StoreManager::Refresh() {
    if (Coins) Coins->text = std::to_string(Preferences::Instance().Coins());
    if (MainMenu* menu = MainMenu::Instance()) menu->UpdateCoins();
    for (const VirtualItem& item : VirtualItems)
        if (item.ItemButton) item.ItemButton->interactable = !Owned(item);
}

IRONVALE_RECORD(VirtualItem) {
    type.Field("Name", &VirtualItem::Name)
        .Field("ItemID", &VirtualItem::ItemID)
        .Field("ItemKey", &VirtualItem::ItemKey)
        .Field("Price", &VirtualItem::Price)
        .Field("AmountToGive", &VirtualItem::AmountToGive)
        .Field("Icon", &VirtualItem::Icon)
        .Field("ItemButton", &VirtualItem::ItemButton);
}

IRONVALE_COMPONENT(StoreManager) {
    type.Field("VirtualItems", &StoreManager::VirtualItems)
        .Field("MessageDialogue", &StoreManager::MessageDialogue)
        .Field("Coins", &StoreManager::Coins);
    type.Operation("PurchaseVirtualItem", &StoreManager::PurchaseVirtualItem)
        .Operation("CoinsCheck", &StoreManager::CoinsCheck);
}
