// Speed of posing skeletons: one pose update (advance the animation, apply its keys, derive the
// bones' world transforms) of a character-sized figure (15 bones, 12 slots), of fifty figures,
// and the quads one figure hands to the renderer.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_state.hpp"

namespace {

// A running character: every bone turns on five keys, hip and torso bob on four, the head
// squashes on a Bézier curve, the eyes blink and the cap changes colour.
std::string CharacterJson() {
    struct B {
        const char* name;
        const char* parent;
        float x, y;
    };
    // Each parent stands before its children; only the root has none.
    const B bones[] = {
        {"root", nullptr, 0, 0},           {"hip", "root", 0, 0.45f},       {"torso", "hip", 0, 0.1f},
        {"head", "torso", 0, 0.35f},       {"cap", "head", 0, 0.2f},        {"arm_l", "torso", -0.15f, 0.3f},
        {"forearm_l", "arm_l", 0, -0.15f}, {"hand_l", "forearm_l", 0, -0.12f}, {"arm_r", "torso", 0.15f, 0.3f},
        {"forearm_r", "arm_r", 0, -0.15f}, {"hand_r", "forearm_r", 0, -0.12f}, {"thigh_l", "hip", -0.08f, 0},
        {"shin_l", "thigh_l", 0, -0.2f},   {"thigh_r", "hip", 0.08f, 0},    {"shin_r", "thigh_r", 0, -0.2f},
    };
    // Pairs of slot and bone. Only "eyes" differs, riding on the head bone; root, hip and the two
    // hands carry no slot.
    const char* slots[][2] = {
        {"shin_l", "shin_l"}, {"thigh_l", "thigh_l"}, {"arm_l", "arm_l"},     {"forearm_l", "forearm_l"},
        {"torso", "torso"},   {"shin_r", "shin_r"},   {"thigh_r", "thigh_r"}, {"head", "head"},
        {"eyes", "head"},     {"cap", "cap"},         {"arm_r", "arm_r"},     {"forearm_r", "forearm_r"},
    };
    std::string j = "{\"bones\":[";
    for (const B& b : bones) {
        j += std::string("{\"name\":\"") + b.name + "\"";
        if (b.parent) j += std::string(",\"parent\":\"") + b.parent + "\"";
        j += ",\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) + "},";
    }
    // Every entry ends in a comma, and the closing bracket overwrites the last one: "...},"
    // becomes "...}]". This is how each list and map built in a loop below is closed, so none may
    // be empty.
    j.back() = ']';
    j += ",\"slots\":[";
    for (auto& s : slots) j += std::string("{\"name\":\"") + s[0] + "\",\"bone\":\"" + s[1] + "\",\"attachment\":\"" + s[0] + "\"},";
    j.back() = ']';
    j += ",\"skins\":{\"default\":{";
    for (auto& s : slots) {
        // The slot's name serves as slot key, attachment key and end of the sprite path; it must
        // match the "attachment" written in the slot list above.
        j += std::string("\"") + s[0] + "\":{\"" + s[0] + "\":{\"sprite\":\"characters/gorvin/" + s[0] +
             "\",\"y\":-0.05,\"width\":0.2,\"height\":0.25}";
        // The second picture of the eyes, which the slot keys at the end switch to by this name.
        if (std::string(s[0]) == "eyes") j += ",\"eyes_shut\":{\"sprite\":\"characters/gorvin/eyes_shut\",\"width\":0.2,\"height\":0.05}";
        j += "},";
    }
    j.back() = '}';
    j += "},\"animations\":{\"run\":{\"bones\":{";
    for (const B& b : bones) {
        j += std::string("\"") + b.name + "\":{\"rotate\":[";
        // Keys at 0, 0.15, 0.3, 0.45 and 0.6 turn to -20, 25, -20, 25 and -20; first and last
        // agree, so the loop closes without a jerk.
        for (int k = 0; k < 5; ++k) j += "{\"time\":" + std::to_string(0.15 * k) + ",\"angle\":" + std::to_string((k % 2 ? 25 : -20)) + "},";
        j.back() = ']';
        if (std::string(b.name) == "hip" || std::string(b.name) == "torso") {
            j += ",\"translate\":[";
            // Four keys 0.2 apart also end at 0.6, in step with the turning.
            for (int k = 0; k < 4; ++k) j += "{\"time\":" + std::to_string(0.2 * k) + ",\"y\":" + std::to_string(k % 2 ? 0.04 : 0) + "},";
            j.back() = ']';
        }
        if (std::string(b.name) == "head")
            j += ",\"scale\":[{\"time\":0,\"curve\":[0.25,0,0.75,1]},{\"time\":0.3,\"x\":1.1,\"y\":0.9,\"curve\":[0.25,0,0.75,1]},{\"time\":0.6}]";
        j += "},";
    }
    j.back() = '}';
    // The eyes are shut from 0.5 to 0.55 only. The five braces at the end close the cap, the
    // slots, "run", the animations and the document.
    j += ",\"slots\":{\"eyes\":{\"attachment\":[{\"time\":0,\"name\":\"eyes\"},{\"time\":0.5,\"name\":\"eyes_shut\"},{\"time\":0.55,\"name\":\"eyes\"}]},"
         "\"cap\":{\"color\":[{\"time\":0,\"color\":\"ff4040\"},{\"time\":0.3,\"color\":\"ff8080\"},{\"time\":0.6,\"color\":\"ff4040\"}]}}}}}";
    return j;
}

const jf::SkeletonDataRef& Character() {
    // Parsed once, at the first call, and shared by all figures. Since the figures are built
    // before the timed loops, the parsing is never measured.
    static const jf::SkeletonDataRef data = jf::SkeletonData::Parse(CharacterJson(), "character.json");
    return data;
}

struct Figure {
    jf::Skeleton skeleton{Character()};
    jf::AnimationState state{Character()};
    // Moves only the animation's clock, to start `offset` seconds into the run; the skeleton takes
    // on that pose at the first Pose.
    Figure(float offset) {
        state.SetAnimation(0, "run", true);
        state.Update(offset);
    }
    // The order matters: the clock moves, the keys at that time go into the bones, and the world
    // transforms are derived from them. Deriving them earlier would leave them one pose behind.
    void Pose(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
};

void BM_PoseOneCharacter(benchmark::State& st) {
    Figure f(0.0f);
    for (auto _ : st) {
        f.Pose(1.0f / 60.0f);
        // Reading the last bone's result keeps the compiler from discarding the pose.
        benchmark::DoNotOptimize(f.skeleton.bones().back().world);
    }
    st.counters["bones"] = static_cast<double>(f.skeleton.bones().size());
    st.counters["slots"] = static_cast<double>(f.skeleton.slots().size());
}
BENCHMARK(BM_PoseOneCharacter);

void BM_PoseFiftyCharacters(benchmark::State& st) {
    std::vector<std::unique_ptr<Figure>> figures;
    // Offsets from 0 to 0.637 spread the figures over the 0.6 seconds of keys, so they do not all
    // look up the same ones.
    for (int i = 0; i < 50; ++i) figures.push_back(std::make_unique<Figure>(0.013f * i));
    for (auto _ : st) {
        // One iteration poses all fifty; divide by 50 to compare with the single figure.
        for (auto& f : figures) f->Pose(1.0f / 60.0f);
        benchmark::DoNotOptimize(figures.back()->skeleton.bones().back().world);
    }
}
BENCHMARK(BM_PoseFiftyCharacters);

void BM_CollectQuadsOneCharacter(benchmark::State& st) {
    Figure f(0.1f);
    // A step of zero applies the pose at 0.1, which the constructor set on the clock but not on
    // the bones.
    f.Pose(0.0f);
    std::vector<jf::SkeletonQuad> quads;
    const jf::Affine2D place = jf::Affine2D::TRS({3, 1, 0}, 0, {1, 1, 1});
    for (auto _ : st) {
        // Empties the list but keeps its memory, so passes after the first need not grow it and
        // the count below is of one pass.
        quads.clear();
        f.skeleton.CollectQuads(place, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    st.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_CollectQuadsOneCharacter);

}  // namespace
