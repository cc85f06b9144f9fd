// A class's own content check: run on an instance of every template and level, built switched
// off so that nothing of it wakes, each problem located at its file, object, component and field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/content_check.hpp"
#include "platform/content/registry.hpp"
#include "support/test_files.hpp"

namespace jf::test {
namespace {

// Registers a small component with its own check function and runs CheckContent over two templates
// written to a temporary folder. Lamp notes whether it was woken, and the check turns that into a
// problem, so a build that wakes its instances would add entries to the result. Problems are
// collected as text and compared as a whole, including their order.
class Lamp final : public Component {
public:
    int watts = 0;
    bool woke = false;

protected:
    void Awake() override { woke = true; }
};

void CheckLamp(const Lamp& lamp, const ContentProblem& problem) {
    if (lamp.woke) problem("", "woke up during the check");
    if (lamp.watts <= 0) problem("watts", "a lamp without watts stays dark");
}

TEST(ComponentCheck, RunsOnSleepingInstancesOfTemplatesAndNamesWhereTheProblemIs) {
    Registry registry;
    registry.Component<Lamp>("Lamp").Field("watts", &Lamp::watts).Check(CheckLamp);
    testing::TempDir dir("component_check");
    // Post has its 60 watts; Spare sets none, keeps the field's default of 0 and is the one
    // problem of this template.
    testing::WriteFile(dir.path / "prefabs/lamp_post.json", R"({"objects": [{"name": "Post",
        "components": [{"type": "Lamp", "watts": 60}],
        "children": [{"name": "Spare", "components": [{"type": "Lamp"}]}]}]})");
    // The override darkens only Corner. Spare comes along from lamp_post with its own fault, so
    // this file adds two problems.
    testing::WriteFile(dir.path / "prefabs/street.json", R"({"objects": [{"name": "Street",
        "children": [{"template": "lamp_post", "name": "Corner", "overrides": {"Lamp.watts": 0}}]}]})");
    std::vector<std::string> found;
    // Keeps to Lamp's problems, so anything else reported about this sparse folder does not affect
    // the comparison.
    for (const ContentError& e : CheckContent(dir.path, registry, LevelRules{}))
        if (e.component == "Lamp") found.push_back(e.What());
    const std::string prefabs = (dir.path / "prefabs").generic_string();
    EXPECT_EQ(found, (std::vector<std::string>{
                         prefabs + "/lamp_post.json: object \"Post/Spare\", component \"Lamp\", field \"watts\": "
                                   "a lamp without watts stays dark",
                         prefabs + "/street.json: object \"Street/Corner\", component \"Lamp\", field \"watts\": "
                                   "a lamp without watts stays dark",
                         prefabs + "/street.json: object \"Street/Corner/Spare\", component \"Lamp\", field \"watts\": "
                                   "a lamp without watts stays dark",
                     }));
}

}  // namespace
}  // namespace jf::test
