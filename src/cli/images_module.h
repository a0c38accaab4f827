// GIF and PNG from their module, loaded by the first run or key that asks for either.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/module.h"
#include "record/image_files.h"

namespace kepl {

class ImagesModule final : public ImageFiles {
 public:
  // Before a file is made, so that a module that cannot be loaded leaves none behind; throws
  // ModuleError.
  ImageFiles& Loaded() {
    if (!images_) images_.reset(ModuleEntryOf<ImageFiles*()>(ImageFilesModuleName)());
    return *images_;
  }

  std::unique_ptr<Recorder> OpenGif(const std::string& path, ImageSize size) override {
    return Loaded().OpenGif(path, size);
  }
  std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                       ImageSize size, PictureLook look) override {
    return Loaded().WritePng(file, picture, dac, size, look);
  }

 private:
  std::unique_ptr<ImageFiles> images_;
};

}  // namespace kepl
