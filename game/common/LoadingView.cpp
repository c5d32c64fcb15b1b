/*
 * Both overloads show the panel, start a background load and wait on one shared progress loop;
 * they differ only in how the scene is named.
 */
#include "game/common/LoadingView.h"

#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

#include <memory>
#include <string>
#include <utility>

namespace game {

namespace {

// Taken by value, so the routine's own frame keeps the view and the load alive across its waits.
engine::Routine showProgress(LoadingView view, std::shared_ptr<engine::SceneLoad> load) {
    // A null load ends the routine at once, with no text set.
    while (load != nullptr && !load->done() && !load->cancelled()) {
        const float progress = load->progress();
        // The cast drops the fraction: 0.999 shows as 99%.
        view.text->setText(std::to_string(static_cast<int>(progress * 100.0f)) + "%");
        if (view.bar) {
            view.bar->setFillAmount(progress);
        }
        co_await engine::nextFrame();
    }
}

} // namespace

engine::Routine loadBehindPanel(engine::Runtime& runtime, LoadingView view, std::string scene) {
    view.panel->setActive(true);
    auto load = runtime.loadScene(scene, engine::LoadMode::Background);
    co_await showProgress(std::move(view), std::move(load));
}

engine::Routine loadBehindPanel(engine::Runtime& runtime, LoadingView view, int buildIndex) {
    view.panel->setActive(true);
    auto load = runtime.loadScene(buildIndex, engine::LoadMode::Background);
    co_await showProgress(std::move(view), std::move(load));
}

} // namespace game
