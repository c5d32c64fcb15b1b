#pragma once
// The per-camera image pass: a component on a camera's object that also derives from ImagePass
// gets, after the camera has drawn, the image drawn so far (source) and the image it must fill
// (destination), and fills it, usually by blits through a material's passes
// (RenderModel::blit). The passes of one camera run in component order, each one's destination
// the next one's source; the last one's destination is the screen or the camera's texture.
// A pass whose component is disabled (or not started yet) is left out and the image goes past it
// unchanged.
//
//   class Tint : public Component, public ImagePass {
//       void onImagePass(const Image& source, Image& destination) override {
//           runtime().model<RenderModel>().blit(source, destination, *tint, 0);
//       }
//   };

namespace engine {

class Image;

class ImagePass {
public:
    virtual ~ImagePass() = default;
    virtual void onImagePass(const Image& source, Image& destination) = 0;
};

} // namespace engine
