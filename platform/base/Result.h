/*
 * Holds either a value or a failure, so that errors are returned and callers test before use. The
 * general form keeps one of the two in a variant; the void form has no value to hold and keeps a
 * flag beside the error. Converting constructors let a function return a plain value or an error
 * directly.
 */
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace dioravel {

// A failure with a readable text, carried in a result rather than thrown.
struct Error {
    std::string message;
};

// E is the failure's type: Error, or a richer one where callers must tell failures apart.
template<typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    // T and E must be different types, or the two constructors and the variant's lookups by type
    // would clash.
    Result(E error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        // Where asserts are compiled out, std::get still throws on the wrong alternative.
        assert(ok());
        return std::get<T>(m_state);
    }
    const T& value() const&
    {
        assert(ok());
        return std::get<T>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<T>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const
    {
        assert(!ok());
        return std::get<E>(m_state);
    }

private:
    std::variant<T, E> m_state;
};

template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const E& error() const
    {
        assert(m_failed);
        return m_error;
    }

private:
    // Default-constructed on success, so E needs a default constructor here; the flag, not an
    // empty message, decides ok().
    E m_error;
    bool m_failed = false;
};

}
