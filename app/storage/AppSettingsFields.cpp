/*
 * Converts the preferences to and from a JSON object and turns an animation speed into
 * milliseconds. Reading looks up one key at a time, checks its JSON type and assigns the value or
 * the default. applyBool and applyEnum answer false only for a wrong type, and applyJson stops at
 * the first false, so later fields stay as they were.
 */
#include "storage/AppSettingsFields.h"

#include "l10n/LocalizationLookup.h"

using strictjson::Json;

int milliseconds(AnimationSpeed speed) {
    switch (speed) {
        case AnimationSpeed::teleport: return 0;
        case AnimationSpeed::fast: return 250;
        case AnimationSpeed::medium: return 500;
        case AnimationSpeed::slow: return 750;
        case AnimationSpeed::crawl: return 1500;
    }
    // Reached only by a number that is no enumerator, for example after a cast; it gets the pace
    // of medium, the default speed.
    return 500;
}

Json AppSettingsFields::toJson() const {
    Json j = Json::object();
    j["splitView"] = splitView;
    j["albumSlideshow"] = albumSlideshow;
    j["manualGeneration"] = manualGeneration;
    j["soundEffects"] = soundEffects;
    j["winAnimation"] = winAnimation;
    j["leftHandedKeypad"] = leftHandedKeypad;
    j["showTimer"] = showTimer;
    j["showProgress"] = showProgress;
    j["enableHints"] = enableHints;
    j["hintArrows"] = hintArrows;
    j["cellHighlighting"] = cellHighlighting;
    j["bugReporting"] = bugReporting;
    j["autoAnswer"] = strictjson::toStd(name(autoAnswer));
    j["animationSpeed"] = strictjson::toStd(name(animationSpeed));
    j["colorScheme"] = strictjson::toStd(name(colorScheme));
    // No chosen language is written as null, which applyJson reads like a missing key, so "none"
    // survives a save and a load.
    j["language"] = language ? Json(strictjson::toStd(*language)) : Json(nullptr);
    return j;
}

namespace {

// The pointer leads into the object itself, so it holds only while that object lives unchanged.
const Json* valueAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool applyBool(const Json& object, const char* key, bool& field, bool fallback) {
    const Json* v = valueAt(object, key);
    if (!v) {
        field = fallback;
        return true;
    }
    // Nothing is converted: the number 1 or the text "true" is a wrong type, and the field keeps
    // its old value.
    if (!v->is_boolean()) return false;
    field = v->get<bool>();
    return true;
}

// Missing, null or a name of no value gives the fallback.
template <typename E>
bool applyEnum(const Json& object, const char* key, E& field, E fallback) {
    const Json* v = valueAt(object, key);
    if (!v) {
        field = fallback;
        return true;
    }
    if (!v->is_string()) return false;
    // Only the name can be unknown here: "warp" as animation speed gives medium and true, while
    // the number 3 has already returned false.
    field = fromName<E>(strictjson::toQString(*v)).value_or(fallback);
    return true;
}

}  // namespace

bool AppSettingsFields::applyJson(const Json& object) {
    if (!object.is_object()) return false;
    // A fresh value supplies the defaults, not the current settings, so a missing key resets its
    // field.
    const AppSettingsFields d;
    // The order of application; "bugReporting" stands before "hintArrows" here.
    if (!applyBool(object, "splitView", splitView, d.splitView)) return false;
    if (!applyBool(object, "albumSlideshow", albumSlideshow, d.albumSlideshow)) return false;
    if (!applyBool(object, "manualGeneration", manualGeneration, d.manualGeneration)) return false;
    if (!applyBool(object, "soundEffects", soundEffects, d.soundEffects)) return false;
    if (!applyBool(object, "winAnimation", winAnimation, d.winAnimation)) return false;
    if (!applyBool(object, "leftHandedKeypad", leftHandedKeypad, d.leftHandedKeypad)) return false;
    if (!applyBool(object, "showTimer", showTimer, d.showTimer)) return false;
    if (!applyBool(object, "showProgress", showProgress, d.showProgress)) return false;
    if (!applyBool(object, "enableHints", enableHints, d.enableHints)) return false;
    if (!applyBool(object, "bugReporting", bugReporting, d.bugReporting)) return false;
    if (!applyBool(object, "hintArrows", hintArrows, d.hintArrows)) return false;
    if (!applyBool(object, "cellHighlighting", cellHighlighting, d.cellHighlighting)) return false;
    if (!applyEnum(object, "autoAnswer", autoAnswer, d.autoAnswer)) return false;
    if (!applyEnum(object, "animationSpeed", animationSpeed, d.animationSpeed)) return false;
    if (!applyEnum(object, "colorScheme", colorScheme, d.colorScheme)) return false;
    const Json* lang = valueAt(object, "language");
    // Tested before the reset below, so a value of the wrong type leaves the earlier language in
    // place.
    if (lang && !lang->is_string()) return false;
    language.reset();
    if (lang) {
        const QString code = strictjson::toQString(*lang);
        if (l10n::supportedLanguages().contains(code)) language = code;
    }
    return true;
}
