#pragma once
// An image that cameras draw into and image passes read and write: the screen, the working images
// between a camera's image passes, or a render texture that code makes through the render model.
// The model owns every image and gives each an id; a backend keeps the pixels (headless: a
// fingerprint of what was drawn) under that id.

#include <string>

namespace engine {

enum class ImageRole { Screen, Working, Texture };

class Image {
public:
    Image(int id, ImageRole role, std::string name, int width, int height, bool depth)
        : id_(id), role_(role), name_(std::move(name)), width_(width), height_(height),
          depth_(depth) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int id() const { return id_; }
    ImageRole role() const { return role_; }
    // "screen", "working image 3", "texture 7": for the trace and messages.
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool hasDepth() const { return depth_; }

private:
    friend class RenderModel;

    int id_;
    ImageRole role_;
    std::string name_;
    int width_;
    int height_;
    bool depth_;
};

// An image made by code (RenderModel::createTexture) and kept until the code releases it; a
// camera may draw into one instead of the screen.
class RenderTexture final : public Image {
public:
    using Image::Image;
};

} // namespace engine
