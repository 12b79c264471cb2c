#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "modelcore/export.hpp"

namespace modelcore {

/// A text held in place up to kInPlace characters and on the heap beyond.
/// The node identifiers a conversion makes are mostly a few dozen
/// characters: held in place they cost no allocation of their own, which in
/// a model of many thousand elements is most of the cost of making and
/// releasing them.
class MODELCORE_API CompactText {
public:
    static constexpr std::size_t kInPlace = 44;

    CompactText() noexcept;
    CompactText(const CompactText &other);
    CompactText &operator=(const CompactText &other);
    ~CompactText();

    /// Replaces the text by a copy of the given characters; on failure the
    /// old text stays. Throws std::length_error beyond 2^32 - 1 characters.
    void assign(const char *text, std::size_t size);
    const char *data() const noexcept { return length > kInPlace ? heap : local; }
    std::size_t size() const noexcept { return length; }
    /// A copy as a standard string.
    std::string str() const { return std::string(data(), length); }

private:
    std::uint32_t length;
    union {
        char local[kInPlace];
        char *heap;
    };
};

} // namespace modelcore
