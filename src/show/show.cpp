#include "show/show.h"

namespace kepl {

void Show::Main() {
  StartUp();
  RunShow();
  Close();
}

void Show::StartUp() {
  platform_.SeedRandom();
  logo_.Model.BuildLogoModel(inputs_.Logo);
  SetupShow();
  // In the dark: the graphics mode, nothing presented.
  scroller_.LoadFontAndMessage(platform_, inputs_.Message);
  palette_.UploadPalette(platform_);  // every colour black
  logo_.PrepareLogo();                // the frame loop's own preparation
}

void Show::SetupShow() {
  platform_.SetGraphicsMode();
  backBuffer_ = &platform_.AllocateBackBuffer();
  palette_.FillRamp();
  logo_.Trig.BuildTrigTables();
  angleStep_ = 5;
  logo_.ProjectionScale = ShowProjectionScale;
}

void Show::RunShow() {
  while (!RunFrame()) {
  }
}

// The stars and strip are drawn after the present, so each picture shows the previous
// iteration's stars and strip with the current logo added over them.
bool Show::RunFrame() {
  angle_ = uint8_t(angle_ + angleStep_);
  logo_.TransformVertices(angle_);
  logo_.DrawFaces(*backBuffer_);
  platform_.PresentFrame(*backBuffer_);
  palette_.TriggerDrift(platform_);
  palette_.DriftPalette();
  palette_.UploadPalette(platform_);
  for (int step = 0; step < 5; ++step) stars_.MoveStars(platform_, *backBuffer_);
  scroller_.ScrollStrip(*backBuffer_);
  scroller_.WrapMessage();
  return platform_.KeyWaiting();
}

void Show::Close() {
  platform_.SetTextMode();
  for (const std::string_view line : inputs_.ClosingLines) platform_.WriteConsoleLine(line);
  platform_.ExitProgram(0);
}

}  // namespace kepl
