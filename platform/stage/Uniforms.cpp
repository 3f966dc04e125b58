#include "platform/stage/Uniforms.h"

namespace dioravel {

void Uniforms::set(std::string_view name, UniformValue value)
{
    for (auto& [key, held] : m_values) {
        if (key == name) {
            held = std::move(value);
            return;
        }
    }
    m_values.emplace_back(std::string(name), std::move(value));
}

const UniformValue* Uniforms::find(std::string_view name) const
{
    for (const auto& [key, held] : m_values) {
        if (key == name)
            return &held;
    }
    return nullptr;
}

}
