// One game frame's animation updates: 200 looping animation objects (a floor crowded with
// enemies), each stepped by 1/60 s, for animations of a few and of many frames. The cost per
// update should not grow with the animation's length.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/OxMADObject.h"

namespace {

using Orvex::MossbellLib::OxAnimationData;
using Orvex::MossbellLib::OxMADObject;

constexpr int kObjects = 200;

void BM_Update200Objects(benchmark::State& state) {
    const auto frames = static_cast<uint32_t>(state.range(0));
    std::vector<std::unique_ptr<OxMADObject>> objects;
    for (int i = 0; i < kObjects; ++i) {
        auto object = std::make_unique<OxMADObject>();
        for (uint32_t f = 0; f < frames; ++f) {
            object->getAnimationDataList().push_back(std::make_shared<OxAnimationData>(f, 0.1f));
        }
        object->setLoopPlay(true);
        object->play();
        objects.push_back(std::move(object));
    }
    for (auto _ : state) {
        for (auto& object : objects) {
            object->update(1.0f / 60.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Update200Objects)->Arg(8)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
