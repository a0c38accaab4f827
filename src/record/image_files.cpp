/*
 * Passes GIF and PNG requests on to GifRecorder and WritePngFile through a stateless object that
 * the factory function at the end creates.
 */
#include "record/image_files.h"

#include "record/gif_recorder.h"
#include "record/png_file.h"

namespace kepl {
namespace {

class GifAndPng final : public ImageFiles {
 public:
  std::unique_ptr<Recorder> OpenGif(const std::string& path, ImageSize size) override {
    return std::make_unique<GifRecorder>(path, size);
  }
  std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                       ImageSize size, PictureLook look) override {
    return WritePngFile(file, picture, dac, size, look);
  }
};

}  // namespace
}  // namespace kepl

// Has C linkage from its declaration in the header, which keeps the symbol's name unmangled.
kepl::ImageFiles* kepl_module_images() { return new kepl::GifAndPng(); }
