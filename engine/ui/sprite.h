#pragma once
// A picture that UI images show. Sprites are named assets ("@sprite/SoundOn"); any plain name
// makes one, so scenes run with no art shipped and a backend may draw a placeholder for it.

#include "engine/scene/field_types.h"

namespace engine {

class Sprite : public Asset {};

template <> struct AssetKindOf<Sprite> { static constexpr const char* name = "sprite"; };

} // namespace engine
