/*
 * Forwards the image interface to the GIF recorder and the PNG writer through one object without
 * state.
 */
#include "record/image_files.h"

#include "record/gif_recorder.h"
#include "record/png_file.h"

namespace kepl {
namespace {

class GifAndPng final : public ImageFiles {
 public:
  std::unique_ptr<Recorder> OpenGif(const std::string& path, ImageShape shape) override {
    return std::make_unique<GifRecorder>(path, shape);
  }
  std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                       ImageShape shape) override {
    return WritePngFile(file, picture, dac, shape);
  }
};

}  // namespace
}  // namespace kepl

// The caller can delete this through the base class, whose destructor is virtual.
kepl::ImageFiles* kepl_module_images() { return new kepl::GifAndPng(); }
