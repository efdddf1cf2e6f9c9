#pragma once

// Holds a bracket open for the guard's lifetime: the owner's Begin member
// runs when the guard is made and its End member when the guard goes, also
// when an exception leaves the scope. Every BeginUpdate/EndUpdate-style
// counter names its guard with it:
//
//     using UpdateGuard = TndBracketGuard<&TndDataSet::BeginUpdate, &TndDataSet::EndUpdate>;
//
// A failure of End propagates, unless the scope is being left by another
// exception: that one then goes on and the failure of End is dropped.

#include <exception>
#include <type_traits>

template <class Member> struct TndBracketOwner;
template <class Owner> struct TndBracketOwner<void (Owner::*)()> {
    using Type = Owner;
};

template <auto Begin, auto End> class TndBracketGuard
{
public:
    using Owner = typename TndBracketOwner<decltype(Begin)>::Type;
    static_assert(std::is_same_v<decltype(End), void (Owner::*)()>, "Begin and End are members of one class");

    explicit TndBracketGuard(Owner& owner)
        : m_owner(owner)
        , m_exceptions(std::uncaught_exceptions())
    {
        (m_owner.*Begin)();
    }
    ~TndBracketGuard() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_exceptions) {
            (m_owner.*End)();
            return;
        }
        try {
            (m_owner.*End)();
        } catch (...) {
        }
    }
    TndBracketGuard(const TndBracketGuard&) = delete;
    TndBracketGuard& operator=(const TndBracketGuard&) = delete;

private:
    Owner& m_owner;
    int m_exceptions; // in flight when the guard was made
};
