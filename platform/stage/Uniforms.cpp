#include "platform/stage/Uniforms.h"

#include <atomic>

namespace dioravel {

namespace {

std::atomic<std::uint64_t> lastRevision { 0 };

}

Uniforms::Uniforms() : m_revision(++lastRevision) { }

Uniforms::Uniforms(const Uniforms& other)
    : m_revision(++lastRevision)
    , m_values(other.m_values)
{
}

Uniforms& Uniforms::operator=(const Uniforms& other)
{
    m_values = other.m_values;
    m_revision = ++lastRevision;
    return *this;
}

void Uniforms::set(std::string_view name, UniformValue value)
{
    m_revision = ++lastRevision;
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
