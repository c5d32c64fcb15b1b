/*
 * Hands out voice numbers to sources and keeps the backend's volumes in step with the model's. A
 * voice number is an index into sources_, so a released entry is set to null and not erased, which
 * would renumber the voices after it. Freed numbers are handed out again, latest first, before the
 * vector grows.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    backend_->setListenerVolume(listenerVolume_);
}

void AudioSystem::setListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setListenerVolume(listenerVolume_);
}

VoiceId AudioSystem::acquireVoice(AudioSource& source) {
    if (!free_.empty()) {
        const VoiceId voice = free_.back();
        free_.pop_back();
        sources_[voice] = &source;
        return voice;
    }
    sources_.push_back(&source);
    return static_cast<VoiceId>(sources_.size() - 1);
}

void AudioSystem::releaseVoice(VoiceId voice) {
    // The backend drops the voice before its number becomes free for another source.
    backend_->release(voice);
    sources_[voice] = nullptr;
    free_.push_back(voice);
}

void AudioSystem::render() {
    for (AudioSource* source : sources_) {
        if (source != nullptr) {
            source->sendVolume(*backend_);
        }
    }
}

} // namespace engine
