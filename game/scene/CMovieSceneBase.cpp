/*
 * Owns one movie player per scene, made on the game's graphics device and audio engine, and drives
 * it. A scene calls openMovie, then queueDraw each frame, and stopPlayer or closePlayer to end it.
 * stopAsked_ is shared between stopPlayer, openMovie and isPlayerRunning, so that a stop counts at
 * once.
 */
#include "game/scene/CMovieSceneBase.h"

#include "engine/audio/IOrvexAudioDevice.h"
#include "game/services/RenderLayerNames.h"

namespace Fenwarrow::Scene {

CMovieSceneBase::~CMovieSceneBase() { closePlayer(); }

bool CMovieSceneBase::finalize() {
    closePlayer();
    return true;
}

bool CMovieSceneBase::openMovie(const std::u16string& path, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto audio = context_.getAudioDevice();
    auto engine = audio ? audio->getEngine() : nullptr;
    // A new player starts out not stopped; without this reset a stop asked of the previous player
    // would make the new one look ended.
    stopAsked_ = false;
    player_ = std::make_unique<Theora::TheoraPlayer>(context_.getGraphics()->getDevice(), engine.get(),
                                                     Theora::MovieClock::system(), context_.getMovieFaultLog());
    return player_->open(path, context_.getMovieReader(), x, y, width, height);
}

void CMovieSceneBase::closePlayer() {
    if (player_) {
        // The player's threads are asked to stop before the player is closed and destroyed.
        player_->stop();
        player_->close();
        player_.reset();
    }
}

void CMovieSceneBase::stopPlayer() {
    if (player_) {
        player_->stop();
        stopAsked_ = true;
    }
}

void CMovieSceneBase::queueDraw(bool onlyWhilePlaying) {
    // The lambda runs when the queue is drawn, so player_ and its playing state are checked then,
    // not when the draw is queued.
    context_.getRenderQueue()->add(ScriptCommand::getRenderPriority(u"BackGround"), [this, onlyWhilePlaying] {
        if (player_ && (!onlyWhilePlaying || player_->isPlaying())) {
            player_->draw();
        }
    });
}

bool CMovieSceneBase::isSkipChordDown() {
    Orvex::InputSystem::OxVirtualKey* keys = context_.getVirtualKey();
    return keys->isDown(11) && keys->isDown(10);
}

}  // namespace Fenwarrow::Scene
