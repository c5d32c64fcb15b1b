#pragma once
// The cursor lock (relative mouse, cursor hidden) as a scene asks for it and as it is held. It is
// held while it is asked for and nothing stands in its way: the player's Escape, a pause (time
// scale 0) or a window without the focus lets it go. It is taken again when the pause ends or the
// focus comes back; after an Escape, also when the player presses on the world or the scene asks
// again.

namespace engine {

class CursorLock {
public:
    void ask(bool wanted);
    void escape();
    void setPaused(bool paused);
    void setFocused(bool focused);
    void worldPressed();

    bool wanted() const { return wanted_; }
    bool held() const { return wanted_ && !escaped_ && !paused_ && focused_; }

private:
    bool wanted_ = false;
    bool escaped_ = false;
    bool paused_ = false;
    bool focused_ = true;
};

} // namespace engine
