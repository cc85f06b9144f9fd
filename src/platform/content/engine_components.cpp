/*
 * Ties the engine's component classes, enums, structs and asset references to the names that
 * content files use, by filling a Registry through chained builder calls. A file's value reaches a
 * component through the codec of its field's type; the codecs for layer masks and for the three
 * asset references are connected here through their ValueOps tables. Asset names are looked up by
 * small resolver functions that share ownership of the sources. Order matters: an asset kind, enum
 * or struct has to be registered before the first field of that type.
 */
#include "platform/content/engine_components.hpp"

#include "platform/anim/skeleton_animation.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/content/tilemap.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/grid_layout_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/pointer_trigger.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace jf {

// Takes a number as the mask's raw bits, and a list as layer names combined into one mask, so an
// empty list gives LayerMask::Nothing(). `out` is written on success alone; a bad entry leaves it
// as it was.
bool FieldCodec<LayerMask>::Decode(const Json& j, DecodeContext& ctx, LayerMask& out) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        // Reading the number as signed 64-bit first lets -1 through: narrowing keeps the low 32
        // bits, so -1 becomes 0xFFFFFFFF, a mask with each bit set.
        out = LayerMask{static_cast<std::uint32_t>(j.get<std::int64_t>())};
        return true;
    }
    if (!j.is_array()) return FailExpected(ctx, "list of layer names", j);
    LayerMask mask = LayerMask::Nothing();
    for (const Json& name : j) {
        if (!name.is_string()) return FailExpected(ctx, "layer name", name);
        std::optional<int> layer = ctx.registry().LayerIndex(name.get<std::string>());
        // The lookup answers with an optional, which tells layer index 0 apart from an unknown
        // name. One misspelt name fails the whole field, since dropping it would quietly change
        // what the mask matches.
        if (!layer) return FailExpected(ctx, "a known layer name", name);
        mask = mask | LayerMask::Of(*layer);
    }
    out = mask;
    return true;
}

// The table is a compile-time constant in static storage, so the returned reference stays valid
// for the whole run. The specialization is declared in the header, which makes other files use
// this definition instead of instantiating the template themselves.
template <> const ValueOps& ValueOpsOf<SpriteRef>() {
    static constexpr ValueOps ops = CodecOps<SpriteRef>::Table();
    return ops;
}
template <> const ValueOps& ValueOpsOf<AudioClipRef>() {
    static constexpr ValueOps ops = CodecOps<AudioClipRef>::Table();
    return ops;
}
template <> const ValueOps& ValueOpsOf<SkeletonDataRef>() {
    static constexpr ValueOps ops = CodecOps<SkeletonDataRef>::Table();
    return ops;
}
template <> const ValueOps& ValueOpsOf<LayerMask>() {
    static constexpr ValueOps ops = CodecOps<LayerMask>::Table();
    return ops;
}

namespace {

// Adds the fields that the collider kinds below have in common. Taking the builder by reference
// lets it continue a chain that began with the collider's own shape fields, such as `size` or
// `radius`.
template <class C>
void ColliderFields(Registry::ComponentBuilder<C>& b) {
    b.Field("isTrigger", &C::isTrigger).Field("offset", &C::offset).Field("material", &C::material).Field("density", &C::density);
}

}  // namespace

void RegisterEngineComponents(Registry& r, const AssetSources& sources, const Layers& layers) {
    // Layers without a name are left out, while named ones keep their own index. If just layers 0
    // and 8 have names, the list holds two pairs and the second still maps to 8. A file can
    // therefore reach an unnamed layer only by writing the mask as a number.
    std::vector<std::pair<std::string, int>> names;
    for (int i = 0; i < Layers::kCount; ++i)
        if (!layers.LayerToName(i).empty()) names.emplace_back(layers.LayerToName(i), i);
    r.SetLayers(std::move(names));

    // Asset kinds. Resolvers run on the loading thread; the registries lock for themselves.
    r.AssetKind<SpriteRef>("sprite", [s = sources.sprites](std::string_view name, SpriteRef& out) {
        // Without a source no name resolves, yet the kind itself is still registered, so fields of
        // this type can be added. The capture is a copy of the shared_ptr and keeps the source
        // alive as long as the resolver exists.
        if (!s) return false;
        out = s->Find(name);
        // Returning false for a null result is what makes ResolveAsset report the name as missing
        // instead of accepting an empty reference. The clip and skeleton resolvers keep the same
        // rule.
        return out != nullptr;
    });
    r.AssetKind<AudioClipRef>("clip", [c = sources.clips](std::string_view name, AudioClipRef& out) {
        if (!c) return false;
        out = c->Find(name);
        return out != nullptr;
    });
    r.AssetKind<SkeletonDataRef>("skeleton", [k = sources.skeletons](std::string_view name, SkeletonDataRef& out) {
        if (!k) return false;
        out = k->Find(name);
        return out != nullptr;
    });

    // Physics.
    r.Enum("RigidbodyType2D", RigidbodyType2DNames);
    // Enum names go in before the components below, because EnumTypeName throws std::logic_error
    // for a field whose enum is not registered.
    r.Enum("RigidbodySleepMode2D", RigidbodySleepMode2DNames);
    r.Enum("CollisionDetectionMode2D", CollisionDetectionMode2DNames);
    r.Enum("CapsuleDirection2D", CapsuleDirection2DNames);
    // Struct members are listed the same way as component fields, and the same order rule holds:
    // StructTypeName throws for a struct that is not registered before the field.
    r.Struct<PhysicsMaterial2D>("PhysicsMaterial2D")
        .Field("friction", &PhysicsMaterial2D::friction)
        .Field("bounciness", &PhysicsMaterial2D::bounciness);
    // Each string is the key written in content files and each member pointer says what that key
    // sets. A member can be renamed freely, but changing a string means that files written with
    // the old key no longer match it.
    r.Component<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::bodyType)
        .Field("simulated", &Rigidbody2D::simulated)
        .Field("useAutoMass", &Rigidbody2D::useAutoMass)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation)
        .Field("freezePositionX", &Rigidbody2D::freezePositionX)
        .Field("freezePositionY", &Rigidbody2D::freezePositionY)
        .Field("sleepMode", &Rigidbody2D::sleepMode)
        .Field("collisionDetection", &Rigidbody2D::collisionDetection)
        .Field("velocity", &Rigidbody2D::velocity);
    ColliderFields(r.Component<BoxCollider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size));
    ColliderFields(r.Component<CircleCollider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius));
    ColliderFields(r.Component<CapsuleCollider2D>("CapsuleCollider2D")
                       .Field("size", &CapsuleCollider2D::size)
                       .Field("direction", &CapsuleCollider2D::direction));
    ColliderFields(r.Component<PolygonCollider2D>("PolygonCollider2D").Field("points", &PolygonCollider2D::points));
    ColliderFields(r.Component<ChainCollider2D>("ChainCollider2D")
                       .Field("points", &ChainCollider2D::points)
                       .Field("loop", &ChainCollider2D::loop));

    // Sprites and cameras.
    r.Component<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    r.Component<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor);
    r.Component<VirtualCamera>("VirtualCamera")
        .Field("follow", &VirtualCamera::follow)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("orthographicSize", &VirtualCamera::orthographicSize)
        .Field("damping", &VirtualCamera::damping)
        .Field("camera", &VirtualCamera::camera);
    r.Component<CameraConfiner>("CameraConfiner")
        .Field("points", &CameraConfiner::points)
        .Field("shapeOwner", &CameraConfiner::shapeOwner);

    // The canvas and its controls.
    r.Enum("CanvasRenderMode", Canvas::RenderModeNames);
    r.Enum("CanvasScaleMode", CanvasScaler::ScaleModeNames);
    r.Enum("ImageType", Image::TypeNames);
    r.Enum("FillMethod", Image::FillMethodNames);
    r.Enum("TextAnchor", TextAnchorNames);
    r.Component<Canvas>("Canvas").Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder);
    r.Component<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
    r.Component<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable);
    r.Component<PointerTrigger>("PointerTrigger").Field("onPress", &PointerTrigger::onPress).Field("onRelease", &PointerTrigger::onRelease);
    r.Component<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    r.Component<GridLayoutGroup>("GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("childAlignment", &GridLayoutGroup::childAlignment);
    r.Component<Image>("Image")
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in files
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
    // Image and Text each list `color` and `raycastTarget` themselves, with no shared helper like
    // the one for colliders, so a field common to both has to be added in both places.
    r.Component<Text>("Text")
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing);

    // Skeletons and sound.
    r.Component<SkeletonAnimation>("SkeletonAnimation")
        .Field("skeletonDataName", &SkeletonAnimation::skeletonDataName)
        .Field("initialSkin", &SkeletonAnimation::initialSkin)
        .Field("initialAnimation", &SkeletonAnimation::initialAnimation)
        .Field("loop", &SkeletonAnimation::loop)
        .Field("timeScale", &SkeletonAnimation::timeScale)
        .Field("sortingOrder", &SkeletonAnimation::sortingOrder);
    r.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute);

    // Runs last, when the engine's layers, asset kinds, enums and structs are in place, so the
    // types registered there can have fields that use them.
    RegisterContentComponents(r);
}

}  // namespace jf
