// GIF and PNG, the one part of kepl that links giflib and libpng: built as the module "images"
// (kepl-images.so, see cli/module.h) and used through this interface, so that a run that
// writes neither maps neither library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/crt_look.h"
#include "platform/video.h"
#include "record/image_size.h"
#include "record/recorder.h"

namespace kepl {

class ImageFiles {
 public:
  virtual ~ImageFiles() = default;

  // The GIF recorder (gif_recorder.h) of `path` in `size`; throws std::runtime_error.
  virtual std::unique_ptr<Recorder> OpenGif(const std::string& path, ImageSize size) = 0;
  // Writes the picture to an open file as a PNG (png_file.h) and closes the file; an empty
  // string on success, else the reason.
  virtual std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                               ImageSize size, PictureLook look) = 0;
};

inline constexpr const char* ImageFilesModuleName = "images";

}  // namespace kepl

// The images module's entry point: GIF and PNG, owned by the caller.
extern "C" kepl::ImageFiles* kepl_module_images();
