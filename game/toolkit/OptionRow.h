#pragma once
// A row of option buttons whose first children are their highlights, shared by the template
// settings rows: highlighting option k lights the highlight of option k and puts out the others.

#include "engine/scene/scene_object.h"

#include <vector>

namespace game {

using OptionRow = std::vector<engine::Ref<engine::SceneObject>>;

inline bool inRow(const OptionRow& row, int index) {
    return index >= 0 && static_cast<size_t>(index) < row.size();
}

// Lights none when `option` is outside the row.
inline void highlightOption(const OptionRow& row, int option) {
    for (size_t i = 0; i < row.size(); ++i) {
        row[i]->child(0)->setActive(static_cast<int>(i) == option);
    }
}

} // namespace game
