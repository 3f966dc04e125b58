/*
 * Keeps named values in a list searched in order, and takes a fresh number from one shared counter
 * whenever a set is built, copied, assigned or changed. Equal revisions therefore mean equal
 * values, but a new revision can come with the same values, as after a copy.
 */
#include "platform/stage/Uniforms.h"

#include "platform/stage/SameBits.h"

#include <atomic>
#include <type_traits>

namespace dioravel {

namespace {

std::atomic<std::uint64_t> lastRevision { 0 };

// Equal as stored: a texture by identity, numbers by their bits.
bool sameValue(const UniformValue& a, const UniformValue& b)
{
    // Must come first: std::get below throws when the two hold different types.
    if (a.index() != b.index())
        return false;
    return std::visit([&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        const T& other = std::get<T>(b);
        if constexpr (std::is_same_v<T, TexturePtr>)
            return held == other;
        else
            return sameBits(held, other);
    },
        a);
}

}

Uniforms::Uniforms()
    : m_revision(++lastRevision)
{
}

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
    for (auto& [key, held] : m_values) {
        if (key != name)
            continue;
        // A scene sets some values on every frame; one that stays the same keeps what was drawn.
        if (sameValue(held, value))
            return;
        held = std::move(value);
        m_revision = ++lastRevision;
        return;
    }
    m_values.emplace_back(std::string(name), std::move(value));
    m_revision = ++lastRevision;
}

const UniformValue* Uniforms::find(std::string_view name) const
{
    for (const auto& [key, held] : m_values) {
        // Points into the vector, so adding a new name later can move the values and leave this
        // pointer dangling.
        if (key == name)
            return &held;
    }
    return nullptr;
}

}
