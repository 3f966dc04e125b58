/*
 * Writes the base colours to a JSON object and reads them back through one table of keys and
 * members, so both directions agree on which key holds which colour.
 */
#include "core/HalfWorld/Foundation/BaseColors.h"

#include "core/Primitives/JsonReader.h"

namespace dioravel {

namespace {

struct Field {
    const char* name;
    RGBA BaseColors::*member;
};

constexpr Field fields[] = {
    { "ground", &BaseColors::ground },
    { "stone", &BaseColors::stone },
    { "brick", &BaseColors::brick },
    { "wood", &BaseColors::wood },
    { "bark", &BaseColors::bark },
    { "leaves", &BaseColors::leaves },
    { "needles", &BaseColors::needles },
    { "water", &BaseColors::water },
    { "accent", &BaseColors::accent },
    { "flower", &BaseColors::flower },
    { "shadow", &BaseColors::shadow },
};

}

nlohmann::json BaseColors::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    for (const Field& field : fields)
        object[field.name] = (this->*field.member).hex();
    return object;
}

Result<BaseColors> BaseColors::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    BaseColors colours;
    // A failed read still yields a colour, so the loop runs on; finish decides whether the caller
    // gets the colours or the failure.
    for (const Field& field : fields)
        colours.*field.member = reader.read(field.name, JsonValue::colour);
    return reader.finish(colours);
}

}
