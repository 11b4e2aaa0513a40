/*
 * Picks one cross-promotion entry each time the dialog is enabled and remembers its index, so that
 * a later click opens the address belonging to the picture on show.
 */
#include "frontend/menu/ExitDialog.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

void ExitDialog::OnEnable() {
    // With no entries there is nothing to index: the image keeps its sprite and a click does
    // nothing.
    if (adsArray.empty()) return;
    random = engine().random().Range(0, static_cast<int>(adsArray.size()));
    if (_adsImage) _adsImage->sprite = adsArray[static_cast<size_t>(random)]._image;
}

void ExitDialog::OnAdsButtonClick() {
    if (adsArray.empty()) return;
    // Uses the index stored by OnEnable instead of drawing again, which could open a different
    // entry's address.
    engine().application().OpenURL(adsArray[static_cast<size_t>(random)]._url);
}

IRONVALE_RECORD(Ads) {
    type.Field("_image", &Ads::_image).Field("_url", &Ads::_url).Field("BundleId", &Ads::BundleId);
}

IRONVALE_COMPONENT(ExitDialog) {
    type.Field("_adsImage", &ExitDialog::_adsImage).Field("adsArray", &ExitDialog::adsArray);
    type.Operation("OnAdsButtonClick", &ExitDialog::OnAdsButtonClick);
}
