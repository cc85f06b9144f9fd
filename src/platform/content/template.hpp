#pragma once
// Templates (prefabs) and scene files: a JSON tree of scene objects parsed and checked once,
// then built into a scene as many times as needed. The file format is described for level
// designers in content/README.md.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

class Template;

namespace detail {
struct TemplateData;
}

/// Finds templates by name while a file is parsed (nested templates, template fields).
class TemplateSource {
public:
    virtual ~TemplateSource() = default;
    /// The template named `name`, or nullptr with the reason in `why`. May be called from the
    /// loader thread.
    virtual std::shared_ptr<const Template> FindTemplate(std::string_view name, std::string& why) = 0;
    /// Asked after `FindTemplate` found nothing usable for a template field (never for an
    /// object instance): true when `name` is reported on its own (a broken level), so that
    /// the field stays empty and the file that names it still loads.
    virtual bool ReportedApart(std::string_view name) {
        (void)name;
        return false;
    }
};

/// The deepest an object may sit below its file's root objects, templates expanded.
inline constexpr int kMaxObjectDepth = 64;
/// The most scene objects one file may create, templates expanded.
inline constexpr std::size_t kMaxObjects = 50000;
/// The longest chain of templates instancing templates (a file counts itself).
inline constexpr int kMaxTemplateNesting = 16;
/// The longest object name, label or tag.
inline constexpr std::size_t kMaxNameLength = 256;

/// How a file is parsed.
struct ParseOptions {
    std::string file;                       ///< the file, for messages
    std::string name;                       ///< the template's name (file stem relative to its folder)
    const Registry* registry = nullptr;     ///< component types and value kinds
    TemplateSource* templates = nullptr;    ///< nested templates and template fields (nullptr: none)
    bool singleRoot = true;                 ///< a template has exactly one root; a scene any number
    /// Called as objects are read with the fraction done (0 to 1); returning false stops the parse.
    std::function<bool(float)> progress;
};

/// A parsed and fully checked template or scene file. Building it cannot fail: every type,
/// field, value, reference, template and asset was resolved when it was parsed.
class Template final : public Prefab {
public:
    /// Parses a template or scene document. Returns nullptr and appends to `errors` when
    /// anything in it is wrong; then nothing of it exists anywhere.
    static std::shared_ptr<const Template> Parse(const Json& document, const ParseOptions& options,
                                                 std::vector<ContentError>& errors);

    explicit Template(std::string name_, std::string file_, std::shared_ptr<const detail::TemplateData> data_);

    /// The template's name ("coin", "level_01").
    const std::string& name() const override { return templateName; }
    /// The file it was read from, as given to the parser.
    const std::string& file() const { return fileName; }
    /// Builds the (first) root object and everything below it under `parent`; nothing wakes
    /// before the whole tree is built and every field is set.
    GameObject& Build(Scene& scene, Transform* parent) const override;
    /// Builds every root object of the file (a scene file has several) under `parent`.
    std::vector<GameObject*> BuildAll(Scene& scene, Transform* parent = nullptr) const;
    /// Number of scene objects one instance creates.
    std::size_t objectCount() const;
    /// Number of root objects.
    std::size_t rootCount() const;
    /// The natural size in world units the file declares (level maps scale instances to it).
    std::optional<Vec2> size() const;
    /// The component types of the root object, in order.
    std::vector<const ComponentType*> rootComponents() const;
    /// The parsed data (used when this template is nested inside another file).
    const detail::TemplateData& data() const { return *templateData; }

private:
    std::string templateName;
    std::string fileName;
    std::shared_ptr<const detail::TemplateData> templateData;
};

}  // namespace jf
