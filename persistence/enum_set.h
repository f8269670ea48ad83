/*
 * Stores the whole set as one 64-bit word, so each set operation is a single bitwise operation and
 * fromBits and bits move a stored value in and out unchanged.
 */
#pragma once
// A set over an enumeration whose values are ordinals 0..63: bit n stands for
// the value n, as the persisted flag sets are stored.

#include <QtGlobal>

#include <initializer_list>
#include <type_traits>

namespace scribane {

template <class E>
class TEnumSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            include(v);
    }
    static constexpr TEnumSet fromBits(quint64 bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }

    constexpr quint64 bits() const { return FBits; }
    constexpr bool contains(E value) const { return (FBits & bit(value)) != 0; }
    constexpr bool isEmpty() const { return FBits == 0; }
    // include and exclude change this set and return it for chaining; equality compares the bit
    // words.
    constexpr TEnumSet& include(E value)
    {
        FBits |= bit(value);
        return *this;
    }
    constexpr TEnumSet& exclude(E value)
    {
        FBits &= ~bit(value);
        return *this;
    }
    // Union, difference and intersection: with values A=0 and C=2, {A, C} has bits 5, and {A, C} -
    // {C} gives bits 1.
    constexpr TEnumSet operator+(TEnumSet other) const { return fromBits(FBits | other.FBits); }
    constexpr TEnumSet operator-(TEnumSet other) const { return fromBits(FBits & ~other.FBits); }
    constexpr TEnumSet operator*(TEnumSet other) const { return fromBits(FBits & other.FBits); }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr quint64 bit(E value) { return quint64(1) << static_cast<unsigned>(value); }
    quint64 FBits = 0;
};

} // namespace scribane
