/*
 * Opens the privacy page, using the built-in address when the scene gives none.
 */
#include "frontend/boot/PrivacyScript.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void PrivacyScript::Start() {
    if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = kDefaultPrivacyPolicyLink;
}

void PrivacyScript::PrivacyPolicy() {
    // The empty test is repeated here so that a call made before Start still opens a page.
    engine().application().OpenURL(PrivacyPolicyLink.empty() ? kDefaultPrivacyPolicyLink : PrivacyPolicyLink);
}

IRONVALE_COMPONENT(PrivacyScript) {
    type.Field("PrivacyPolicyLink", &PrivacyScript::PrivacyPolicyLink);
    type.Operation("PrivacyPolicy", &PrivacyScript::PrivacyPolicy);
}
