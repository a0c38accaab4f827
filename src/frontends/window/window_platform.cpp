#include "frontends/window/window_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "frontends/window/display_watch.h"
#include "frontends/window/keys.h"
#include "frontends/window/screensaver_window.h"

namespace kepl {
namespace {

// Where SDL finds no display it falls back to drivers that draw nowhere.
bool DrawsNowhere(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The drivers that can reach a display, in SDL's order. Wayland is left out where it cannot
// be reached, so that its client library does not report that on standard error. An
// SDL_VIDEODRIVER in the environment still has the last word.
void PreferRealDisplays() {
  const bool waylandReachable = std::getenv("XDG_RUNTIME_DIR") != nullptr;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (DrawsNowhere(name) || (name == "wayland" && !waylandReachable)) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

[[noreturn]] void Fail(const char* what) {
  throw WindowError(std::string(what) + ": " + SDL_GetError());
}

// OpenGL that the CPU draws (Mesa's llvmpipe and softpipe, on machines without a GPU, in
// virtual machines, over remote X) takes several times what SDL's software renderer takes to
// draw the same picture.
bool DrawsOpenGlOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string_view(info.name).find("opengl") == std::string_view::npos) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view drawnBy(reinterpret_cast<const char*>(name));
  for (const std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (drawnBy.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

Extent UsableDesktop() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

}  // namespace

// SIGINT stays the break watch's: SDL would otherwise turn it into a quit event.
VideoSystem::VideoSystem(Displays displays) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class, whatever the executable is called: the desktop entry's StartupWMClass
  // (SDL takes it from the environment only).
  setenv("SDL_VIDEO_X11_WMCLASS", WindowClass, 0);
  if (displays == Displays::X11Only) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  } else {
    PreferRealDisplays();
  }
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* driver = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
  reached_ = driver != nullptr && !DrawsNowhere(driver);
}

void VideoSystem::WatchDisplay(SDL_Window& window) {
  kepl::WatchDisplay(window, lost_, windowLost_);
}

VideoSystem::~VideoSystem() {
  // All of SDL, its D-Bus connection too; after an X error, taking the window's parts down
  // would meet more of them.
  if (started_ && !lost_ && !windowLost_) SDL_Quit();
}

uint32_t VideoSystem::ScreensaverWindow(std::optional<uint32_t> id, const char* namedBy) const {
  return kepl::ScreensaverWindow(id, namedBy);
}

std::string VideoSystem::UnopenedDisplay() const {
  return reached_ ? "" : kepl::UnopenedDisplay();
}

std::unique_ptr<Platform> VideoSystem::OpenPlatform(PlatformConfig config,
                                                    const WindowSettings& settings,
                                                    ScreenshotHook screenshot) {
  auto platform = std::make_unique<WindowPlatform>(std::move(config), settings, *this);
  platform->SetScreenshotHook(std::move(screenshot));
  return platform;
}

void WindowPlatform::Deleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void WindowPlatform::Deleter::operator()(SDL_Renderer* renderer) const {
  SDL_DestroyRenderer(renderer);
}
void WindowPlatform::Deleter::operator()(SDL_Texture* texture) const {
  SDL_DestroyTexture(texture);
}

WindowPlatform::WindowPlatform(PlatformConfig config, WindowSettings settings,
                               VideoSystem& video)
    : HostPlatform(std::move(config)), settings_(settings), video_(video) {
  if (settings_.FramesPerSecond) {
    PaceFrames(*settings_.FramesPerSecond, PacePolicy::RestartAfterStall);
  }
}

WindowPlatform::~WindowPlatform() { ShowTextScreen(); }

void WindowPlatform::ShowGraphicsScreen() {
  OpenWindow();
  Draw();  // black until the first frame
}

void WindowPlatform::OpenWindow() {
  if (settings_.DrawOn) {
    const auto id = uintptr_t(*settings_.DrawOn);
    window_.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(id)));
    if (!window_) Fail("cannot draw on the screensaver's window");
  } else {
    OpenOwnWindow();
  }
  video_.WatchDisplay(*window_);
  // Unpaced, the show never waits for the display.
  const bool vsync = settings_.Vsync && settings_.FramesPerSecond;
  MakeRenderer(vsync);
  picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight));
  if (!picture_) Fail("cannot make the picture's texture");
  SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
  if (!settings_.DrawOn) {
    ShowIcon();
    SDL_ShowWindow(window_.get());
  }
  SDL_StopTextInput();  // keys only: no input method in the way
  FollowRefresh(vsync);
  lastMotion_ = Clock::now();
}

// SDL's choice of renderer, unless that is OpenGL drawn on the CPU: then SDL's software
// renderer into the window's own surface, which it does not hand to OpenGL again. An
// SDL_RENDER_DRIVER in the environment has the last word.
void WindowPlatform::MakeRenderer(bool vsync) {
  const uint32_t flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
  if (renderer_ && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
      DrawsOpenGlOnTheCpu(renderer_.get())) {
    renderer_.reset();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  }
  if (!renderer_) Fail("cannot draw into the window");
  // The software renderer says it has vsync where it only puts the picture on the window.
  SDL_RendererInfo info{};
  waitsForDisplay_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

// The display's rate, 60 where it is not known. One that refreshes at least as often as the
// show runs shows every frame; a slower one the frame due at each refresh.
void WindowPlatform::FollowRefresh(bool vsync) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  const int hertz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                        ? mode.refresh_rate
                        : 60;
  refreshInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
  if (vsync && uint32_t(hertz) < *settings_.FramesPerSecond) refreshes_.emplace(refreshInterval_);
}

void WindowPlatform::OpenOwnWindow() {
  const Extent size = DefaultWindowSize(UsableDesktop(), settings_.PictureAspect);
  // Hidden until it can be drawn into: making the renderer may make the window anew.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(settings_.Title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, size.Width, size.Height, flags));
  if (!window_) Fail("cannot open a window");
  SDL_SetWindowMinimumSize(window_.get(), ScreenWidth, ScreenHeight);
}

// The built icon, where the build or the package put it; a window without one works as well,
// so a missing or unreadable file is passed over.
void WindowPlatform::ShowIcon() {
  if (settings_.IconPath.empty()) return;
  if (SDL_Surface* icon = SDL_LoadBMP(settings_.IconPath.c_str())) {
    SDL_SetWindowIcon(window_.get(), icon);
    SDL_FreeSurface(icon);
  }
}

// One line, and the show ends as if the display (or the window on it) had never been there;
// the recordings are finished as after any other end.
void WindowPlatform::EndIfDisplayLost() {
  if (video_.DisplayLost()) {
    std::fputs("kepl: lost the connection to the display\n", stderr);
    ExitProgram(DisplayLostStatus);
  }
  if (video_.WindowLost()) {
    std::fputs("kepl: lost the window it draws on\n", stderr);
    ExitProgram(DisplayLostStatus);
  }
}

// On a lost display SDL would wait forever for the window to go, and a window that is gone
// cannot be taken down without X errors; the process's end takes either.
void WindowPlatform::ShowTextScreen() {
  if (video_.DisplayLost() || video_.WindowLost()) {
    crtPicture_.release();
    prescaled_.release();
    picture_.release();
    renderer_.release();
    window_.release();
  }
  crtPicture_.reset();
  crt_.reset();
  prescaled_.reset();
  picture_.reset();
  renderer_.reset();
  window_.reset();
  pictureShown_ = false;
}

// The last frame is always shown.
void WindowPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) {
  const Clock::time_point now = Clock::now();
  if (last || DueOnDisplay(now)) {
    Present(videoMemory, dac, now);
  } else if (settings_.Presents) {
    settings_.Presents->LeftOut();
  }
  EndIfDisplayLost();
}

// Unpaced, a frame when the display can have shown the one before; paced, every frame, but on
// a display slower than the show only the frame still due at the next refresh.
bool WindowPlatform::DueOnDisplay(Clock::time_point now) {
  if (!Paced()) return now - lastPresent_ >= refreshInterval_;
  return !refreshes_ || refreshes_->Shows(now, FrameDue());
}

bool WindowPlatform::WaitForEvents(std::optional<Clock::time_point> until) {
  if (until) {
    WaitUntil(*until);
  } else {
    HoldUntilKey();
  }
  return keyWaiting_;
}

void WindowPlatform::Present(const Picture& videoMemory, const Dac& dac, Clock::time_point now) {
  if (settings_.Crt) {
    crtStale_ = sharpStale_ = true;  // drawn from the video memory at the size it is shown
  } else if (!UploadFrame(*picture_, videoMemory, dac, colours_)) {
    Fail("cannot update the picture");
  }
  pictureShown_ = true;
  const Clock::time_point refresh = refreshes_ ? refreshes_->NextRefresh(now) : now;
  Draw();
  const Clock::time_point presented = Clock::now();
  if (refreshes_) refreshes_->Presented(waitsForDisplay_ ? presented : refresh);
  if (settings_.Presents) settings_.Presents->Shown(presented);
  lastPresent_ = now;
}

// The waits sleep and look at events between sleeps, rather than in SDL's own wait: that wakes
// itself through a second connection to the X server, which a window closed at once after a
// key can beat, and the late wake-up then ends the program with an X error.
void WindowPlatform::HoldUntilKey() {
  while (!keyWaiting_ && !BreakOrStopPending()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    HandleEvents();
  }
}

// Idle until `due`; a key or a request seen before then ends the wait at once.
void WindowPlatform::WaitUntil(Clock::time_point due) {
  HandleEvents();
  if (keyWaiting_ || BreakOrStopPending() || Clock::now() >= due) return;
  std::this_thread::sleep_until(due);
  HandleEvents();
}

void WindowPlatform::HandleEvents() {
  SDL_Event event;
  while (!video_.DisplayLost() && SDL_PollEvent(&event)) Handle(event);
  EndIfDisplayLost();
  UpdatePointer(Clock::now());
}

// The pointer stays off the picture in fullscreen, and in a window once it has not moved for
// two seconds.
void WindowPlatform::UpdatePointer(Clock::time_point now) {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool hide = fullscreen || now - lastMotion_ >= std::chrono::seconds(2);
  if (hide == pointerHidden_) return;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  pointerHidden_ = hide;
}

void WindowPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      keyWaiting_ = true;  // closing the window ends the show as a key does
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Draw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      Draw();
      break;
    case SDL_MOUSEMOTION:
      lastMotion_ = Clock::now();
      break;
    case SDL_KEYDOWN:
      switch (ClassifyKey(event.key.keysym)) {
        case KeyRole::Keystroke:
          keyWaiting_ = true;
          break;
        case KeyRole::Break:
          RequestBreak();
          keyWaiting_ = true;
          break;
        case KeyRole::ToggleFullscreen:
          if (!event.key.repeat) ToggleFullscreen();
          break;
        case KeyRole::Screenshot:
          if (!event.key.repeat && screenshot_) {
            screenshot_(VideoMemory(), DacEntries(), FramesPresented());
          }
          break;
        case KeyRole::None:
          break;
      }
      break;
    default:
      break;
  }
}

// The picture scaled up by whole factors into the prescaled texture, then that drawn to the
// picture's place in one filtered pass; exact when the two sizes agree. With --crt the look is
// drawn at the picture's size and put there as it is. Only the border around it is cleared.
void WindowPlatform::Draw() {
  // Nothing to draw on, and Xlib would say so for each call.
  if (video_.DisplayLost() || video_.WindowLost()) return;
  SDL_Renderer* renderer = renderer_.get();
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const PictureLayout layout =
      LayOut({width, height}, settings_.PictureAspect, settings_.IntegerScale);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  if (!pictureShown_) {
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return;
  }
  const Placement& at = layout.Picture;
  const bool crt = settings_.Crt && CrtDrawnAt(uint32_t(at.Size.Height));
  if (!crt) Prescale(layout.Prescaled);
  for (const Placement& border : Borders({width, height}, at)) {
    const SDL_Rect rect{border.X, border.Y, border.Size.Width, border.Size.Height};
    if (rect.w > 0 && rect.h > 0) SDL_RenderFillRect(renderer, &rect);
  }
  const SDL_Rect target{at.X, at.Y, at.Size.Width, at.Size.Height};
  if (crt) {
    DrawCrt(at.Size);
    SDL_RenderCopy(renderer, crtPicture_.get(), nullptr, &target);
  } else {
    SDL_SetTextureScaleMode(prescaled_.get(), at.Size == layout.Prescaled ? SDL_ScaleModeNearest
                                                                          : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer, prescaled_.get(), nullptr, &target);
  }
  SDL_RenderPresent(renderer);
}

// The picture through whole factors into the prescaled texture; with --crt its 320x200 texture
// is filled first, only when a picture too small for the look shows it.
void WindowPlatform::Prescale(Extent size) {
  if (sharpStale_ && !UploadFrame(*picture_, VideoMemory(), DacEntries(), colours_)) {
    Fail("cannot update the picture");
  }
  sharpStale_ = false;
  FitPrescaled(size);
  SDL_SetRenderTarget(renderer_.get(), prescaled_.get());
  SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer_.get(), nullptr);
}

// The look made anew for a new size; the texture drawn anew for a new frame or size.
void WindowPlatform::DrawCrt(Extent size) {
  const auto width = uint32_t(size.Width);
  const auto height = uint32_t(size.Height);
  if (!crt_ || crt_->Width() != width || crt_->Height() != height) {
    crt_.emplace(width, height, Argb8888);
    crtPicture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, size.Width, size.Height));
    if (!crtPicture_) Fail("cannot make the CRT picture's texture");
    SDL_SetTextureScaleMode(crtPicture_.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(crtPicture_.get(), SDL_BLENDMODE_NONE);
    crtStale_ = true;
  }
  if (crtStale_ && !UploadCrtFrame(*crtPicture_, VideoMemory(), DacEntries(), *crt_)) {
    Fail("cannot update the picture");
  }
  crtStale_ = false;
}

// Made anew only when the window's size asks for other factors.
void WindowPlatform::FitPrescaled(Extent size) {
  if (prescaled_ && size == prescaledSize_) return;
  prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, size.Width, size.Height));
  if (!prescaled_) Fail("cannot make the prescaled texture");
  SDL_SetTextureBlendMode(prescaled_.get(), SDL_BLENDMODE_NONE);
  prescaledSize_ = size;
}

// Desktop fullscreen on the display the window is on.
void WindowPlatform::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace kepl

kepl::WindowFrontend* kepl_module_window(kepl::WindowDisplays displays) {
  return new kepl::VideoSystem(displays);
}
