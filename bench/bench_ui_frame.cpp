// One frame of the headless player loop with a full interface: a HUD-like canvas of labels, images
// and buttons, and a popup with a recycling list of 100 rows, drawn every frame by a renderer stand-in
// that collects the draw list and reads every label's layout (what the window's renderer does).
//
//   BM_SteadyFrame     nothing changes: median_us per frame, allocs_per_frame must be 0
//   BM_ScrollingFrame  the list scrolls every frame (cells leave and are handed out again, their
//                      labels refilled): the cost of recycling, allocations included
// Counters: median_us (median of the frames of a run), allocs_per_frame (global operator new
// calls per frame, counted by support/HeapCount), draw_items.
#include "engine/audio/RecordingMixer.h"
#include "engine/platform/Backend.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollList.h"

#include "engine/audio/RecordingMixer.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using engine::Anchor;
namespace ui = engine::ui;

// The window's renderer stand-in: the draw list of every canvas and the layout of every label.
class CollectingBackend final : public engine::Backend {
public:
    void PollEvents(std::vector<engine::InputEvent>&) override {}
    // Runs once per engine frame and refills items from scratch. With no EventSystem it returns
    // early and leaves the list empty, so draw_items would read 0.
    void Render(engine::Engine& engine) override {
        // clear() keeps the capacity, so once warm-up has grown the vector, collecting the same
        // number of items needs no new memory here.
        items.clear();
        engine::EventSystem* events = engine::EventSystem::Find(engine);
        if (!events) return;
        for (engine::Canvas* canvas : events->canvases()) canvas->CollectDrawItems(items);
        float checksum = 0.0f;
        for (const engine::DrawItem& item : items)
            if (const engine::Label* label = item.label()) checksum += label->layout().width;
        // The sum has no other use; handing it to the benchmark library keeps the optimizer from
        // dropping the layout reads above.
        benchmark::DoNotOptimize(checksum);
    }
    bool ShouldQuit() const override { return false; }
    glm::ivec2 screenSize() const override { return {1920, 1080}; }
    bool SetResolution(int, int, bool) override { return true; }
    bool SetScreenSleep(bool) override { return true; }
    bool OpenURL(const std::string&) override { return false; }
    engine::AudioOutput& audio() override { return mixer; }

    engine::RecordingMixer mixer;
    std::vector<engine::DrawItem> items;
};

// The three pointers are set by MakeRow and point at components of the same row. SetData uses them
// unchecked, so a cell must come from that template.
class RowCell : public engine::ScrollCellView {
public:
    engine::Label* title = nullptr;
    engine::Label* value = nullptr;
    engine::Image* progress = nullptr;
    // Text and fill depend only on the row number, and neighbouring rows differ. Row 6 gets the
    // second title, the white value and a fill of 0.6; row 7 gets the first title, the red value
    // and 0.7.
    void SetData(int row) {
        title->SetText(row % 2 ? "공격력 강화" : "치명타 확률");
        value->SetText(row % 3 ? "<color=red>1,500</color> %" : "<color=white>[250/300]</color>");
        progress->SetFillAmount(static_cast<float>(row % 10) / 10.0f);
    }
};

class Rows : public engine::Behaviour, public engine::IScrollListDelegate {
public:
    engine::Template cellTemplate;
    int GetNumberOfCells(engine::ScrollList&) override { return 100; }
    float GetCellViewSize(engine::ScrollList&, int) override { return 200.0f; }
    // A cell the list hands out may have served another row before, so its name and its data are
    // both set again on each call.
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int) override {
        auto* cell = list.GetCellView<RowCell>(cellTemplate);
        cell->SetName("Cell " + std::to_string(dataIndex));
        cell->SetData(dataIndex);
        return cell;
    }
};

// Serves as the cell template of Rows. The labels start empty because SetData fills them when the
// cell is given a row.
engine::GameObject& MakeRow(engine::Scene& scene, engine::Transform* parent) {
    auto& go = scene.CreateGameObject<engine::RectTransform>("Row", parent);
    go.AddComponent<engine::Image>();
    auto& cell = go.AddComponent<RowCell>();
    cell.title = &ui::MakeLabel(go, "Title", {.anchor = Anchor::TopLeft, .pos = {20, -20}, .size = {400, 60}}, "", 40);
    cell.value = &ui::MakeLabel(go, "Value", {.anchor = Anchor::Left, .pos = {20, 0}, .size = {400, 50}}, "", 32);
    cell.progress = &ui::MakeImage(go, "Progress", {.anchor = Anchor::BottomLeft, .pos = {20, 20}, .size = {600, 20}});
    cell.progress->type = engine::ImageType::Filled;
    ui::MakeButton(go, "Upgrade", {.anchor = Anchor::Right, .pos = {-20, 0}, .size = {200, 120}}, "강화");
    return go;
}

struct Scene {
    engine::Engine engine;
    // Must stay without an initializer. The engine member is built first, and Options writes this
    // pointer during that step; a default such as nullptr would be applied afterwards and wipe it.
    // The engine owns the object, so the pointer is good only as long as the engine lives.
    CollectingBackend* backend;
    engine::ScrollList* list = nullptr;

    Scene() : engine(Options(backend)) {
        engine.LoadScene([this](engine::Scene& scene) { Build(scene); });
        engine.RunFrames(3);
    }

    static engine::EngineOptions Options(CollectingBackend*& backend) {
        engine::EngineOptions options;
        // The clock advances each frame by 1/60 s however long the frame really takes, so game
        // time does not depend on the machine's speed.
        options.clock = std::make_unique<engine::FixedStepClock>(1.0 / 60.0);
        auto made = std::make_unique<CollectingBackend>();
        // The raw pointer is taken before the move, since made is empty afterwards.
        backend = made.get();
        options.backend = std::move(made);
        options.seed = 1;
        return options;
    }

    void Build(engine::Scene& scene) {
        auto& canvas = ui::MakeCanvas(scene, "Canvas");
        auto& hud = ui::MakeRect(canvas, "Hud", {.anchor = Anchor::Stretch, .size = {0, 0}});
        // 160 labels, 100 images, 40 buttons with captions: the HUD and its panels.
        for (int i = 0; i < 160; ++i) {
            // Eight labels to a row, 20 rows. Label 13 is in column 5, row 1, which gives x = 20 +
            // 5 * 230 = 1170 and y = -20 - 50 = -70.
            const float x = 20.0f + static_cast<float>(i % 8) * 230.0f, y = -20.0f - static_cast<float>(i / 8) * 50.0f;
            // Each fourth label carries a colour tag, so 40 of the 160 go through rich text and
            // the rest are plain.
            ui::MakeLabel(hud, "Label" + std::to_string(i), {.anchor = Anchor::TopLeft, .pos = {x, y}, .size = {220, 45}},
                          i % 4 ? "STAGE 3-7" : "<color=red>9</color> / 10", 28);
        }
        for (int i = 0; i < 100; ++i) {
            auto& image = ui::MakeImage(hud, "Icon" + std::to_string(i),
                                        {.anchor = Anchor::BottomLeft,
                                         .pos = {20.0f + static_cast<float>(i % 20) * 90.0f, 20.0f + static_cast<float>(i / 20) * 90.0f},
                                         .size = {80, 80}});
            image.type = engine::ImageType::Filled;
            image.fillMethod = i % 2 ? engine::FillMethod::Radial360 : engine::FillMethod::Horizontal;
            // Fills run from 0.3 for the first icon to 0.3 + 0.005 * 99 = 0.795 for the last, so
            // each image is partly filled.
            image.SetFillAmount(0.3f + 0.005f * static_cast<float>(i));
        }
        for (int i = 0; i < 40; ++i) {
            auto& button = ui::MakeButton(hud, "Button" + std::to_string(i),
                                          {.anchor = Anchor::Right,
                                           .pos = {-20.0f - static_cast<float>(i % 4) * 200.0f, static_cast<float>(i / 4) * 90.0f - 400.0f},
                                           .size = {180, 80}},
                                          "버튼");
            button.onClick = [] {};
        }
        // A popup with a recycling list of 100 rows.
        auto& popup = ui::MakeImage(canvas, "UpgradePopup", {.anchor = Anchor::Center, .size = {1200, 900}});
        list = &ui::MakeScrollList(popup.gameObject(), "Scroller", {.anchor = Anchor::Stretch, .size = {-40, -40}});
        Rows& rows = popup.gameObject().AddComponent<Rows>();
        // Set before the delegate is handed over, so that GetCellView has a template whenever the
        // list first asks for a cell.
        rows.cellTemplate = MakeRow;
        list->SetDelegate(&rows);
    }
};

// Reorders v, since nth_element only puts the middle value in its place instead of sorting
// everything. An even count yields the upper of the two middle values: 4, 1, 3, 2 gives 3.
double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void RunFrames(benchmark::State& state, bool scroll) {
    // The benchmark library may call this function several times while it settles the iteration
    // count; each call builds and warms up its own scene.
    Scene s;
    s.list->ReloadData(0.0f);
    // Warm-up: let every buffer reach its size (one full pass over the list when scrolling).
    for (int i = 0; i < 300; ++i) {
        // Steps of 137 are smaller than a 200-high row, so rows enter and leave gradually.
        // Position 149 * 137 = 20413 lies beyond the rows' summed height of 20000, then the list
        // jumps back to 0. The 300 frames make two such passes.
        if (scroll) s.list->SetScrollPosition(static_cast<float>(i % 150) * 137.0f);
        s.engine.Frame();
    }
    std::vector<double> micros;
    // Reserved before the allocation count is read, so the sample buffer does not show up in
    // allocs_per_frame.
    micros.reserve(1 << 20);
    const std::size_t newsBefore = bench::HeapAllocations();
    int frame = 0;
    for (auto _ : state) {
        // Scrolling happens before t0, so median_us leaves out the call itself, while its
        // allocations still count and the library's own time includes it.
        if (scroll) s.list->SetScrollPosition(static_cast<float>(frame++ % 150) * 137.0f);
        const auto t0 = std::chrono::steady_clock::now();
        s.engine.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        // Stops recording at capacity instead of growing, which would allocate inside the measured
        // loop. In a longer run the median covers the first 1048576 frames or so.
        if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::HeapAllocations() - newsBefore) / frames;
    state.counters["median_us"] = Median(micros);
    // The list still holds what the last frame collected.
    state.counters["draw_items"] = static_cast<double>(s.backend->items.size());
}

void BM_SteadyFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_ScrollingFrame(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
