/*
 * Builds sky settings from presets or JSON and turns them back into JSON. A JSON value is either a
 * preset's name or an object whose keys override a starting sky. Numbers, flags and the sun's
 * direction are type-checked on the way in, and a mismatch throws FieldError. The text codec ends
 * in the same reader, so both routes follow one set of rules.
 */
#include "engine/render/Skybox.h"

#include "engine/render/Material.h"

namespace eng {

Skybox Skybox::day() { return Skybox{}; }

// Starts from the same defaults as day(), so a field not assigned here keeps its daytime value.
Skybox Skybox::night() {
  Skybox s;
  s.top = {0.01f, 0.015f, 0.05f};
  s.horizon = {0.05f, 0.07f, 0.14f};
  s.ground = {0.02f, 0.02f, 0.03f};
  s.sunColor = {0.55f, 0.62f, 0.85f};  // moonlight
  s.sunIntensity = 0.18f;
  s.sunDirection = {-0.3f, 0.7f, -0.4f};
  s.ambient = 0.12f;
  s.fogColor = {0.03f, 0.04f, 0.08f};
  s.fogDensity = 0.006f;
  s.stars = true;
  return s;
}

static Vec3 rgb(const nlohmann::json& j) { return Vec3(colorFromJson(j)); }

static float number(const nlohmann::json& j) {
  if (!j.is_number()) throw FieldError("expected a number, got " + j.dump());
  return j.get<float>();
}

static Skybox preset(const nlohmann::json& j) {
  if (j.is_string()) {
    if (j.get<std::string>() == "day") return Skybox::day();
    if (j.get<std::string>() == "night") return Skybox::night();
  }
  throw FieldError("expected \"day\" or \"night\", got " + j.dump());
}

Skybox Skybox::fromJson(const nlohmann::json& j) {
  if (j.is_string()) return preset(j);
  if (!j.is_object()) throw FieldError("expected a skybox (\"day\", \"night\" or an object), got " + j.dump());
  Skybox s;
  // Applied before the loop so that it cannot overwrite the other keys: {"base": "night", "stars":
  // false} gives the night sky without stars.
  if (j.contains("base")) s = preset(j["base"]);
  for (auto& [key, val] : j.items()) {
    try {
      if (key == "base") continue;
      else if (key == "top") s.top = rgb(val);
      else if (key == "horizon") s.horizon = rgb(val);
      else if (key == "ground") s.ground = rgb(val);
      else if (key == "sunColor") s.sunColor = rgb(val);
      else if (key == "sunIntensity") s.sunIntensity = number(val);
      else if (key == "sunDirection") {
        if (!val.is_array() || val.size() != 3) throw FieldError("expected [x, y, z], got " + val.dump());
        s.sunDirection = Vec3(number(val[0]), number(val[1]), number(val[2]));
      } else if (key == "ambient") s.ambient = number(val);
      else if (key == "fogColor") s.fogColor = rgb(val);
      else if (key == "fogDensity") s.fogDensity = number(val);
      else if (key == "stars") {
        if (!val.is_boolean()) throw FieldError("expected true or false, got " + val.dump());
        s.stars = val.get<bool>();
      } else {
        throw FieldError(
            "unknown key (known: base, top, horizon, ground, sunColor, sunIntensity, sunDirection, "
            "ambient, fogColor, fogDensity, stars)");
      }
    } catch (const FieldError& e) {
      // Puts the key in front of the reader's message, which knows only the value: a true under
      // ambient reads skybox "ambient": expected a number, got true.
      throw FieldError("skybox \"" + key + "\": " + e.what());
    }
  }
  return s;
}

// Writes the resolved values and no base, so the result does not tell which preset it came from.
nlohmann::json Skybox::toJson() const {
  nlohmann::json j;
  j["top"] = colorToHex(top);
  j["horizon"] = colorToHex(horizon);
  j["ground"] = colorToHex(ground);
  j["sunColor"] = colorToHex(sunColor);
  j["sunIntensity"] = sunIntensity;
  j["sunDirection"] = {sunDirection.x, sunDirection.y, sunDirection.z};
  j["ambient"] = ambient;
  j["fogColor"] = colorToHex(fogColor);
  j["fogDensity"] = fogDensity;
  j["stars"] = stars;
  return j;
}

void Codec<Skybox>::parse(const std::string& s, Skybox& v, Runtime&) {
  nlohmann::json j = nlohmann::json::parse(s, nullptr, false);
  // A bare day is not valid JSON, so the raw text becomes a JSON string and reaches preset(). A
  // malformed object takes this way too and is reported there as neither day nor night.
  if (j.is_discarded()) j = s;  // day / night without quotes
  // If fromJson throws, v keeps its old value.
  v = Skybox::fromJson(j);
}

}  // namespace eng
