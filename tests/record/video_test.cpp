// The video recordings, probed and decoded by Debian's ffprobe and ffmpeg and compared with the
// indexed stream of a run with the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/crt_look.h"
#include "recording_support.h"

namespace kepl {
namespace {

using testing::IdxFrame;
using testing::TempDir;

struct PipeCloser {
  void operator()(std::FILE* pipe) const { ::pclose(pipe); }
};

// The stream's properties as ffprobe reports them, by name.
std::map<std::string, std::string> Probe(const std::string& file) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -count_frames -of default=noprint_wrappers=1 "
      "-show_entries stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames,"
      "sample_aspect_ratio,display_aspect_ratio,color_space,color_primaries,color_transfer '" +
      file + "'";
  std::unique_ptr<std::FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
  std::map<std::string, std::string> fields;
  char line[256];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t equals = text.find('=');
    if (equals != std::string::npos) fields[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return fields;
}

// Every frame as decoded, in rgb24, one after another as stored; BT.709 as the files are tagged.
std::vector<std::vector<uint8_t>> Decode(const std::string& file, int width, int height) {
  const std::string command = "ffmpeg -v error -i '" + file +
                              "' -fps_mode passthrough -vf scale=in_color_matrix=bt709 "
                              "-f rawvideo -pix_fmt rgb24 -";
  std::unique_ptr<std::FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame(size_t(width) * size_t(height) * 3);
  while (pipe && std::fread(frame.data(), 1, frame.size(), pipe.get()) == frame.size()) {
    frames.push_back(frame);
  }
  return frames;
}

// The decoded 1600x1200 frame against the presented one blown up into 5x6 blocks, in dB.
double BlownUpPsnr(const std::vector<uint8_t>& decoded, const IdxFrame& presented) {
  double squares = 0;
  for (size_t y = 0; y < 1200; ++y) {
    for (size_t x = 0; x < 1600; ++x) {
      const std::array<uint8_t, 3> exact = presented.Colour(y / 6 * ScreenWidth + x / 5);
      for (size_t c = 0; c < 3; ++c) {
        const double error = double(decoded[(y * 1600 + x) * 3 + c]) - exact[c];
        squares += error * error;
      }
    }
  }
  if (squares == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (squares / (1600.0 * 1200.0 * 3)));
}

// The first pixel of a 320x200 decoded frame whose colour differs from the presented one, or -1.
int FirstDifference(const std::vector<uint8_t>& decoded, const IdxFrame& presented) {
  for (size_t i = 0; i < PictureSize; ++i) {
    const std::array<uint8_t, 3> exact = presented.Colour(i);
    if (!std::equal(exact.begin(), exact.end(), decoded.begin() + long(i * 3))) return int(i);
  }
  return -1;
}

std::vector<IdxFrame> PresentedFrames(const TempDir& dir, const std::string& run) {
  EXPECT_EQ(testing::RunKepl(run + " --record " + dir / "show.idx"), 0);
  return testing::ReadIdx(dir / "show.idx");
}

// Top-level boxes of an MP4 in order: faststart puts the index (moov) before the media (mdat).
std::string TopLevelBoxes(const std::string& path) {
  const std::vector<uint8_t> bytes = testing::ReadBytes(path);
  std::string boxes;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const uint64_t size = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                          uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
    boxes += std::string(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8)) + " ";
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

struct Format {
  const char* Name;
  std::map<std::string, std::string> Stream;  // the fields ffprobe must report
  bool Lossless;                              // 320x200, frame for frame exact
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.Name; }

const std::map<std::string, std::string> Bt709 = {
    {"color_space", "bt709"}, {"color_primaries", "bt709"}, {"color_transfer", "bt709"}};

std::map<std::string, std::string> With(std::map<std::string, std::string> fields,
                                        const std::map<std::string, std::string>& more) {
  fields.insert(more.begin(), more.end());
  return fields;
}

class VideoOfTheShow : public ::testing::TestWithParam<Format> {};

// A stretch in which the palette has faded in, with the logo's edges and stars.
constexpr int Presented = 40;

TEST_P(VideoOfTheShow, HoldsEveryPresentedFrameAt70PerSecond) {
  const Format& format = GetParam();
  TempDir dir;
  const std::string run = "--seed 5 --frames " + std::to_string(Presented);
  const std::vector<IdxFrame> presented = PresentedFrames(dir, run);
  const std::string video = dir / (std::string("show.") + format.Name);
  ASSERT_EQ(testing::RunKepl(run + " --record " + video), 0);

  std::map<std::string, std::string> stream = Probe(video);
  for (const auto& [name, value] : format.Stream) EXPECT_EQ(stream[name], value) << name;
  EXPECT_EQ(stream["r_frame_rate"], "70/1");
  EXPECT_EQ(stream["nb_read_frames"], std::to_string(Presented));
  // Nothing but the video is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

  const int width = format.Lossless ? ScreenWidth : 1600;
  const int height = format.Lossless ? ScreenHeight : 1200;
  const std::vector<std::vector<uint8_t>> decoded = Decode(video, width, height);
  ASSERT_EQ(decoded.size(), presented.size());
  for (size_t k = 0; k < decoded.size(); ++k) {
    if (format.Lossless) {
      ASSERT_EQ(FirstDifference(decoded[k], presented[k]), -1) << "frame " << k + 1;
    } else {
      EXPECT_GE(BlownUpPsnr(decoded[k], presented[k]), 35.0) << "frame " << k + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoOfTheShow,
    ::testing::Values(
        Format{"mp4",
               With(Bt709, {{"codec_name", "h264"}, {"width", "1600"}, {"height", "1200"},
                            {"pix_fmt", "yuv420p"}, {"sample_aspect_ratio", "1:1"}}),
               false},
        Format{"webm",
               With(Bt709, {{"codec_name", "vp9"}, {"width", "1600"}, {"height", "1200"},
                            {"pix_fmt", "yuv420p"}, {"sample_aspect_ratio", "1:1"}}),
               false},
        Format{"mkv",
               {{"codec_name", "zmbv"}, {"pix_fmt", "pal8"}, {"width", "320"}, {"height", "200"},
                {"sample_aspect_ratio", "5:6"}, {"display_aspect_ratio", "4:3"}},
               true}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.Name); });

// With --crt an MP4 or a WebM is the look at 1600x1200 as the program draws it (CrtLook): its
// lines' beams and the grille's light, in the luma that 4:2:0 keeps whole, over the lit pixels
// of all frames (6 rows a line, 5 columns a pixel).
TEST(CrtVideo, IsTheLookOfEveryPresentedFrame) {
  TempDir dir;
  const std::string run = "--seed 5 --frames " + std::to_string(Presented);
  const std::vector<IdxFrame> presented = PresentedFrames(dir, run);
  CrtLook look(1600, 1200, Argb8888);
  std::vector<uint8_t> drawn(1600 * 1200 * 3);
  auto luma = [](const uint8_t* rgb) {
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  };
  for (const char* name : {"show.mp4", "show.webm"}) {
    const std::string video = dir / name;
    ASSERT_EQ(testing::RunKepl(run + " --crt --record " + video), 0) << name;
    const std::vector<std::vector<uint8_t>> decoded = Decode(video, 1600, 1200);
    ASSERT_EQ(decoded.size(), presented.size()) << name;
    double squares = 0;
    size_t lit = 0;
    for (size_t k = 0; k < decoded.size(); ++k) {
      look.TakeColours(ColoursOf(presented[k].Palette));
      look.DrawRgb24(presented[k].Pixels, drawn);
      for (size_t pixel = 0; pixel < 1600 * 1200; ++pixel) {
        if (presented[k].Colour(pixel / 1600 / 6 * ScreenWidth + pixel % 1600 / 5) ==
            std::array<uint8_t, 3>{}) {
          continue;
        }
        const double error = luma(&decoded[k][pixel * 3]) - luma(&drawn[pixel * 3]);
        squares += error * error;
        ++lit;
      }
    }
    ASSERT_GT(lit, 0u);
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / double(lit)));
    EXPECT_GE(psnr, 30.0) << name;  // the sharp picture gives 25 dB
  }
}

// --quality reaches each lossy codec: a sharper setting makes a larger file, the default lies
// between 20 and 90.
TEST(VideoQuality, TheSharperTheLargerForMp4AndWebm) {
  for (const char* format : {"mp4", "webm"}) {
    TempDir dir;
    std::vector<uintmax_t> sizes;
    for (const char* quality : {" --quality 20", "", " --quality 90"}) {
      const std::string video = dir / (std::string("show") + quality + "." + format);
      ASSERT_EQ(testing::RunKepl("--seed 5 --frames 40" + std::string(quality) + " --record '" +
                                 video + "'"),
                0)
          << format << quality;
      sizes.push_back(std::filesystem::file_size(video));
    }
    EXPECT_LT(sizes[0], sizes[1]) << format;
    EXPECT_LT(sizes[1], sizes[2]) << format;
  }
}

TEST(Mp4Recording, PutsItsIndexBeforeTheMediaSoThatItPlaysWhileDownloading) {
  TempDir dir;
  ASSERT_EQ(testing::RunKepl("--seed 2 --frames 3 --record " + dir / "show.mp4"), 0);
  const std::string boxes = TopLevelBoxes(dir / "show.mp4");
  EXPECT_LT(boxes.find("moov"), boxes.find("mdat")) << boxes;
}

// Frame k of the video is presented frame floor(k * 70 / F) + 1. With 36 frames presented, the
// last video frame falls exactly on the last presented frame at each rate.
class VideoAtALowerRate : public ::testing::TestWithParam<int> {};

TEST_P(VideoAtALowerRate, ShowsThePresentedFrameDueAtEachOfItsFrames) {
  const int rate = GetParam();
  constexpr int presentedCount = 36;
  TempDir dir;
  const std::string run = "--seed 9 --frames " + std::to_string(presentedCount);
  const std::vector<IdxFrame> presented = PresentedFrames(dir, run);
  const std::string video = dir / "show.mkv";
  ASSERT_EQ(testing::RunKepl(run + " --video-fps " + std::to_string(rate) + " --record " + video),
            0);
  std::map<std::string, std::string> stream = Probe(video);
  EXPECT_EQ(stream["r_frame_rate"], std::to_string(rate) + "/1");
  const std::vector<std::vector<uint8_t>> decoded = Decode(video, ScreenWidth, ScreenHeight);
  ASSERT_EQ(int(decoded.size()), rate * (presentedCount - 1) / 70 + 1);
  EXPECT_EQ(stream["nb_read_frames"], std::to_string(decoded.size()));
  for (size_t k = 0; k < decoded.size(); ++k) {
    const size_t source = k * 70 / size_t(rate);
    ASSERT_EQ(FirstDifference(decoded[k], presented[source]), -1)
        << "video frame " << k << " is not presented frame " << source + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, VideoAtALowerRate, ::testing::Values(60, 50, 30));

// kepl run by bash after `setup`, in which $0 is the scratch directory: its status, standard
// output and standard error.
struct Ended {
  int Status;
  std::string Output;
  std::string Errors;
};

std::string Slurp(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

Ended RunWith(const TempDir& dir, const std::string& setup, const std::string& arguments) {
  const std::string out = dir / "stdout", err = dir / "stderr";
  const int status = testing::ExitStatusOfCommand(
      "bash -c '" + setup + "; exec " KEPL_BINARY " --headless " + arguments + "' " +
      dir.Path().string() + " >" + out + " 2>" + err);
  return {status, Slurp(out), Slurp(err)};
}

// The files a failed run left in `dir`.
std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(VideoRecording, WithoutItsEncoderSaysWhichPackageToInstallBeforeAnyFrame) {
  struct Case {
    const char* What;
    const char* Setup;
  };
  const Case cases[] = {
      {"no ffmpeg on PATH", "export PATH=$0/none"},
      {"an ffmpeg without the encoder", "export PATH=$0/bin"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "bin");
    const std::string fake = dir.Write("bin/ffmpeg", "#!/bin/sh\necho \"Codec is not known\"\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(dir.Path() / "videos");
    const std::string target = dir / "videos/show.mp4";
    const Ended run = RunWith(dir, c.Setup, "--frames 5 --record " + target);
    EXPECT_EQ(run.Status, 69) << c.What;
    EXPECT_EQ(run.Errors, "kepl: " + target +
                              " needs ffmpeg with its libx264 encoder: install the package ffmpeg\n")
        << c.What;
    EXPECT_EQ(run.Output, "") << c.What << ": no frame, so no closing lines";
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "videos")) << c.What;
  }
}

// A disk that fills up, shown by a limit on the size of files: the encoder is either ended by
// the signal the limit sends or, with that signal ignored, gets the write error a full disk
// gives. Either way the run ends with status 74 and leaves no file behind.
TEST(VideoRecording, ThatCannotBeWrittenLeavesNothingAndEndsWith74) {
  struct Case {
    const char* What;
    const char* Setup;
    const char* Target;
    const char* Reason;
  };
  const Case cases[] = {
      {"the file size limit's signal", "ulimit -f 16", "show.mkv", "ffmpeg"},
      {"a write error", "ulimit -f 16; trap \"\" XFSZ", "show.webm", "ffmpeg: "},
      {"a missing directory", "true", "missing/show.mp4", "No such file or directory"},
      {"a directory in the way", "mkdir $0/videos/show.mkv", "show.mkv", "Is a directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "videos");
    const std::string target = dir / (std::string("videos/") + c.Target);
    const Ended run = RunWith(dir, c.Setup, "--seed 4 --frames 60 --record " + target);
    EXPECT_EQ(run.Status, 74) << c.What;
    EXPECT_TRUE(run.Errors.starts_with("kepl: cannot write " + target + ": ")) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Reason), std::string::npos) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_TRUE(FilesIn(dir).empty()) << c.What;
    const auto left = std::filesystem::directory_iterator(dir.Path() / "videos");
    EXPECT_TRUE(std::all_of(begin(left), end(left), [](const auto& entry) {
      return entry.is_directory();
    })) << c.What << ": a file was left";
  }
}

}  // namespace
}  // namespace kepl
