#pragma once
// The engine's own component types and asset kinds, as scene, template and level files name
// them: physics bodies and colliders, sprites, cameras, the canvas and its controls, skeletons
// and sound sources.

#include <memory>

#include "platform/anim/skeleton_data.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/layers.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class Sprites;
class AudioClips;
class SkeletonLibrary;

template <>
struct FieldCodec<SpriteRef> : AssetCodec<SpriteRef> {};
template <>
struct FieldCodec<AudioClipRef> : AssetCodec<AudioClipRef> {};
template <>
struct FieldCodec<SkeletonDataRef> : AssetCodec<SkeletonDataRef> {};
template <> const ValueOps& ValueOpsOf<SpriteRef>();
template <> const ValueOps& ValueOpsOf<AudioClipRef>();
template <> const ValueOps& ValueOpsOf<SkeletonDataRef>();

/// A layer mask written as a list of layer names (`["Ground", "ObjectInteract"]`), or as the
/// mask's number.
template <>
struct FieldCodec<LayerMask> : PlainCodec<LayerMask> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Int}; }
    static bool Decode(const Json& j, DecodeContext& ctx, LayerMask& out);
    static Json Encode(const LayerMask& v, const Registry&) { return v.value; }
};
template <> const ValueOps& ValueOpsOf<LayerMask>();

/// Where named assets come from while files load.
struct AssetSources {
    std::shared_ptr<Sprites> sprites;
    std::shared_ptr<AudioClips> clips;
    std::shared_ptr<SkeletonLibrary> skeletons;
};

/// Registers the engine's components, enums, structs and asset kinds, and the layer names of
/// `layers`. Asset names resolve through `sources` (a missing source resolves nothing).
void RegisterEngineComponents(Registry& registry, const AssetSources& sources, const Layers& layers);

}  // namespace jf
