#pragma once
// The root's "中断": suspending the run ("中断して終わる": the floor is saved to resume at the
// next start, and the game goes back to the title) or giving up the adventure ("断念する": the
// floor is left for the result scene), each after a confirmation; "はい" leaves no menu open.
#include <cstdint>
#include <memory>

#include "game/menu/CMenuBase.h"

namespace Fenwarrow::SceneLayer {

class CReserveMenu : public CMenuBase {
public:
    // The scene a give-up leaves for.
    static constexpr int32_t kSceneResult = 10;
    // The entries of the list.
    static constexpr int32_t kEntrySuspend = 0;
    static constexpr int32_t kEntryGiveUp = 1;

    explicit CReserveMenu(CGameMenu& owner);

    void update(float elapsedSeconds) override;
    void draw() override;

    bool isConfirming() const { return confirming_; }
    const std::shared_ptr<CGeneralWindow>& getConfirmWindow() const { return confirmWindow_; }

private:
    void onEntryChosen();
    void onConfirm(int32_t index);
    void suspend();
    void giveUp();

    std::shared_ptr<CGeneralWindow> confirmWindow_;
    bool confirming_ = false;
    int32_t chosenEntry_ = 0;
};

}  // namespace Fenwarrow::SceneLayer
