#pragma once

// Material copies that a definition and an instance own alone.

#include "modelcore/tavit_types.hpp"

#include <memory>

namespace modelcore {

/// A heap copy of the record, or none for null.
inline std::unique_ptr<tavit_vis_mat_prop> copyMaterial(const tavit_vis_mat_prop *material)
{
    if (material == nullptr) {
        return nullptr;
    }
    return std::make_unique<tavit_vis_mat_prop>(*material);
}

} // namespace modelcore
