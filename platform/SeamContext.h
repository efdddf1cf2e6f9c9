#pragma once

#include <any>
#include <typeindex>
#include <utility>

// The one context through which a higher layer serves a lower one: the
// window's message boxes, questions and pickers (IUserInteraction), the
// password dialog, the change-order picker, the modules every tender and
// period gets, the tender export of the tender list. Each seam is a type: an
// interface pointer or a std::function. The lower layer asks for what is
// installed and falls back to its own default when nothing is; the program
// installs the real ones once at start, tests install scripted ones for a
// scope. Everything runs on the one user-interface thread.
class SeamContext
{
public:
    // What is installed for the seam T; nullptr when nothing is.
    template <class T> static const T* Get()
    {
        const std::any* slot = find(typeid(T));
        return slot ? std::any_cast<T>(slot) : nullptr;
    }

    // Installs value for the seam T and gives back what was installed before
    // (an empty T when nothing was). Installing an empty T takes the seam out.
    template <class T> static T Install(T value)
    {
        std::any previous = replace(typeid(T), isEmpty(value) ? std::any() : std::any(std::move(value)));
        return previous.has_value() ? std::any_cast<T>(std::move(previous)) : T {};
    }

private:
    template <class T> static bool isEmpty(const T& value)
    {
        if constexpr (requires { value == nullptr; })
            return value == nullptr;
        else
            return false;
    }
    static const std::any* find(std::type_index seam);
    static std::any replace(std::type_index seam, std::any value);
};

// Installs a seam for its lifetime and puts back what was there before.
template <class T> class SeamScope
{
public:
    explicit SeamScope(T value)
        : m_previous(SeamContext::Install<T>(std::move(value)))
    {
    }
    ~SeamScope() { SeamContext::Install<T>(std::move(m_previous)); }
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;

private:
    T m_previous;
};
