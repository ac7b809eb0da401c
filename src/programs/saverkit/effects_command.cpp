// saverkit effects: plays transition effects with the real engine on the headless back end and
// writes what the canvas shows after every step, for choosing effects by eye and for checking
// their geometry.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/codecs/apng_file.h"
#include "backends/codecs/png_file.h"
#include "backends/freetype/freetype_font_engine.h"
#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "draw/scale.h"
#include "programs/saverkit/package_text.h"
#include "programs/saverkit/sample_pictures.h"
#include "programs/saverkit/saverkit_commands.h"
#include "runtime/message_loop.h"
#include "runtime/random.h"
#include "transitions/effect_table.h"
#include "transitions/trans_engine.h"
#include "transitions/trans_trace.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// The contact sheet's animations: at most this wide, and about this many frames.
constexpr int32_t kAnimationWidth = 320;
// The recorder lets its list grow to twice this, 96, and then halves it, so a run of 96 steps or
// more ends with 48 to 95 frames.
constexpr size_t kAnimationFrames = 48;

// ParseOptions fills this in and checks it once; afterwards it is passed around as const. Effect
// has no meaning when All is set.
struct TEffectsOptions {
  bool All = false;
  int32_t Effect = 0;
  int32_t Width = 0, Height = 0;
  int32_t Steps = 0;  // 0: the saver's step count for Speed at this width
  int32_t Speed = 4;  // the saver's default effect speed
  // From and To are either both set or both empty; ParseOptions refuses one without the other.
  std::optional<std::string> From, To, Trace;
  uint32_t Seed = 1000;
  std::string Out;
  bool Frames = true;
};

// The whole text must be the number: "12x" stops before the end and is refused, as are an empty
// text, a leading space or '+', and a value that does not fit T. With an unsigned T, as for the
// seed, a minus sign is refused too.
template <class T>
T ParseNumber(const std::string& text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || text.empty())
    throw TUsageError(std::string("not a valid ") + what + ": \"" + text + "\"");
  return value;
}

// Arguments come as name and value pairs, and each pass of the loop takes two. A name at the very
// end is reported as lacking its value before anyone checks whether the name is known. Checks that
// involve more than one option wait until after the loop, so the options may come in any order.
TEffectsOptions ParseOptions(const std::vector<std::string>& args) {
  TEffectsOptions o;
  bool haveEffect = false, haveSize = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (i + 1 >= args.size()) throw TUsageError("missing value after " + name);
    const std::string& value = args[++i];
    if (name == "--effect") {
      haveEffect = true;
      if (value == "all") {
        o.All = true;
      } else if (!value.empty() && value.find_first_not_of("0123456789-") == std::string::npos) {
        // Text made only of digits and '-' is taken as a number and never looked up as a name, so
        // "1-2" is reported as a bad number. Negative numbers pass, and no range is checked here.
        o.Effect = ParseNumber<int32_t>(value, "effect number or name");
      } else {
        try {
          o.Effect = EffectNumberByName(value);
        } catch (const TEffectNameError& error) {
          // The lookup's own error becomes a usage error, so that a misspelled name is reported
          // like any other bad argument.
          throw TUsageError(error.what());
        }
      }
    } else if (name == "--size") {
      // The split is at the first 'x': "640x480" gives 640 and 480, while "640x480x2" leaves
      // "480x2" as the height, which ParseNumber refuses.
      const size_t x = value.find('x');
      if (x == std::string::npos) throw TUsageError("the size is WxH, not \"" + value + "\"");
      o.Width = ParseNumber<int32_t>(value.substr(0, x), "width");
      o.Height = ParseNumber<int32_t>(value.substr(x + 1), "height");
      // Later code relies on this minimum: TAnimationRecorder divides by the width.
      if (o.Width < 1 || o.Height < 1) throw TUsageError("the size must be at least 1x1");
      haveSize = true;
    } else if (name == "--steps") {
      o.Steps = ParseNumber<int32_t>(value, "step count");
    } else if (name == "--speed") {
      o.Speed = ParseNumber<int32_t>(value, "speed");
      if (o.Speed < 1 || o.Speed > 10) throw TUsageError("the speed is 1 to 10");
    } else if (name == "--from") {
      o.From = value;
    } else if (name == "--to") {
      o.To = value;
    } else if (name == "--seed") {
      o.Seed = ParseNumber<uint32_t>(value, "seed");
    } else if (name == "--out") {
      o.Out = value;
    } else if (name == "--trace") {
      o.Trace = value;
    } else if (name == "--frames") {
      if (value != "all" && value != "none") throw TUsageError("--frames is all or none");
      o.Frames = value == "all";
    } else {
      throw TUsageError("unknown option " + name);
    }
  }
  if (!haveEffect) throw TUsageError("--effect is required");
  if (!haveSize) throw TUsageError("--size is required");
  // The default depends on both speed and width, so it can only be worked out once all options are
  // read. Any other step count overrides --speed, and an explicit --steps 0 asks for the default
  // as well.
  if (o.Steps == 0) o.Steps = StepCountFor(o.Speed, o.Width);
  if (o.Out.empty()) throw TUsageError("--out is required");
  // RunEffects tests only From before it reads both, so this check is what makes reading To valid.
  if (o.From.has_value() != o.To.has_value()) throw TUsageError("--from and --to go together");
  return o;
}

// What a screen shows has no transparency.
TBitmap32 Opaque(const TBitmap32& canvas) {
  // The alpha is changed in a copy, because the canvas belongs to the surface and is still being
  // drawn on between steps.
  TBitmap32 frame = canvas;
  frame.ResetAlpha(255);
  return frame;
}

// Zero padding makes the names sort in playing order up to step 9999: step 7 becomes
// step-0007.png. Larger numbers simply get longer and still fit the buffer.
std::string StepFileName(int32_t step) {
  char name[32];
  std::snprintf(name, sizeof name, "step-%04d.png", int(step));
  return name;
}

// Keeps a bounded, evenly spaced selection of a run's frames, small enough for a contact sheet.
class TAnimationRecorder {
 public:
  // Fixes the thumbnail size for the whole run, so that all frames of the animation match. A
  // 1920x1080 canvas gives 320x180; a canvas narrower than 320 keeps its own size and is not
  // enlarged.
  TAnimationRecorder(int32_t width, int32_t height) {
    FWidth = std::min(width, kAnimationWidth);
    // The product is taken in 64 bits so a large height cannot overflow. Very flat canvases would
    // round down to nothing, as 2000x3 gives 3 * 320 / 2000 = 0, hence the minimum of 1.
    FHeight = std::max(1, int32_t(int64_t(height) * FWidth / width));
  }
  TBitmap32 Thumbnail(const TBitmap32& canvas) const {
    if (canvas.Width() == FWidth && canvas.Height() == FHeight) return Opaque(canvas);
    return Opaque(ScaleBitmap(canvas, FWidth, FHeight, TResampler::Bilinear));
  }
  // Takes the steps in order, counted from 1, and keeps those that fall on the current stride. The
  // canvas is copied, so the caller may go on drawing on it.
  void Add(int32_t step, const TBitmap32& canvas) {
    // With stride 1 each step is kept, with stride 2 steps 1, 3, 5 and so on. Subtracting 1 makes
    // the first step part of the selection at each stride.
    if ((step - 1) % FStride != 0) return;
    FFrames.push_back(Thumbnail(canvas));
    if (FFrames.size() >= 2 * kAnimationFrames) {
      // Halve the selection, keeping the first frame of each pair.
      std::vector<TBitmap32> kept;
      // At the first halving the list holds steps 1 to 96 and keeps 1, 3, ... 95.
      for (size_t i = 0; i < FFrames.size(); i += 2) kept.push_back(std::move(FFrames[i]));
      FFrames = std::move(kept);
      // The stride must double together with the halving to keep the spacing even: after step 95
      // the next one taken is 97, since 96 is divisible by 2.
      FStride *= 2;
    }
  }
  // Puts the old picture in front and the final canvas at the end, both held longer than the steps
  // between them. The stored frames are moved out, so this can be called only once for a recorder,
  // after the last Add.
  void Save(const TBitmap32& from, const TBitmap32& final, const fs::path& path) {
    std::vector<TApngFrame> frames;
    frames.push_back({Thumbnail(from), 600});
    // A step is 9 ms in the slideshow; viewers do not show frames much shorter than 20 ms.
    const uint16_t delay = uint16_t(std::clamp(9 * FStride, 20, 500));
    // The delay grows with the stride, so that a thinned run keeps roughly its pace: stride 4
    // gives 36 ms, while strides 1 and 2 would give 9 and 18 and are raised to 20.
    for (TBitmap32& f : FFrames) frames.push_back({std::move(f), delay});
    frames.push_back({Thumbnail(final), 1200});
    SaveAnimatedPng(frames, path.string());
  }

 private:
  int32_t FWidth, FHeight;
  int32_t FStride = 1;
  std::vector<TBitmap32> FFrames;
};

// ---- running ------------------------------------------------------------------------------

struct TRunResult {
  // Holds the effect number and step count the engine reports, which RunEffects prints in place of
  // the requested ones, and whether the run ended early.
  TTransStats Stats;
};

// Plays one effect from start to end and writes its files into dir. Runtime, random numbers,
// surface and engine are new for each call, so under --effect all an effect's result does not
// depend on those played before it. A null animation means none is recorded.
TRunResult RenderEffect(const TEffectsOptions& o, int32_t effect, const TBitmap32& from, const TBitmap32& to,
                        const fs::path& dir, const std::optional<fs::path>& trace,
                        TAnimationRecorder* animation) {
  // The folder has to exist before the trace is opened, because under --effect all the trace file
  // lies inside it.
  fs::create_directories(dir);
  std::ofstream traceFile;
  if (trace) {
    traceFile.open(*trace);
    if (!traceFile) throw std::runtime_error("cannot create " + trace->string());
  }

  THeadlessRuntime runtime{o.Seed};
  // The engine is handed a pointer to this and references to the runtime's parts. Declaring them
  // first means they are destroyed after the engine.
  TRandom random;
  THeadlessSurface surface;
  TTransEngine engine(runtime.Loop, runtime.Clock, &random);

  TTransTraceRequest request;
  request.Effect = effect;
  request.Width = o.Width;
  request.Height = o.Height;
  request.Steps = o.Steps;
  // The request holds pointers, not copies, so both pictures must stay alive until the run is
  // over.
  request.From = &from;
  request.To = &to;
  // A callback is set only when something needs its output. With --frames none and no animation,
  // OnFrame stays empty and no step is copied or encoded.
  TTransTraceObserver observer;
  if (trace)
    observer.OnCopy = [&traceFile](const TTransCopy& copy) { traceFile << TraceJson(copy) << '\n'; };
  if (o.Frames || animation)
    observer.OnFrame = [&](int32_t step, const TBitmap32& canvas) {
      if (o.Frames) SavePng(Opaque(canvas), (dir / StepFileName(step)).string());
      if (animation) animation->Add(step, canvas);
    };
  TRunResult result;
  result.Stats = RunTransitionTrace(engine, surface, request, observer);
  // Written even with --frames none. The surface is read after the run has returned, so this is
  // its closing state and not that of the last step.
  SavePng(Opaque(surface.Canvas()), (dir / "final.png").string());
  if (animation) animation->Save(from, surface.Canvas(), dir / "animation.png");
  // A failed write in the callback only marks the stream. Flushing here pushes out what is still
  // buffered, and one test then catches errors from the whole run.
  if (trace && !traceFile.flush()) throw std::runtime_error("cannot write " + trace->string());
  return result;
}

// Expects runs in effect order starting at 1, since the number is derived from the position:
// runs[0] is effect 1.
void WriteContactSheet(const TEffectsOptions& o, const std::vector<TRunResult>& runs, const fs::path& path) {
  std::ofstream html(path);
  if (!html) throw std::runtime_error("cannot create " + path.string());
  html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Transition effects</title>\n"
       << "<style>body{font-family:sans-serif;background:#222;color:#ddd}"
       << "figure{display:inline-block;margin:8px;vertical-align:top}"
       << "figcaption{font-size:13px;margin-top:4px}img{border:1px solid #555}a{color:#9cf}</style>\n"
       << "</head><body>\n<h1>Transition effects</h1>\n<p>" << o.Width << " x " << o.Height << " pixels, "
       << o.Steps << " steps (a step every 9 ms, as in the saver), seed " << o.Seed << ".</p>\n";
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t effect = int32_t(i) + 1;
    char dir[16];
    // This must give the same folder names as the loop in RunEffects, or the pictures and links
    // lead nowhere. They are relative to the sheet, so the output folder can be moved as a whole.
    std::snprintf(dir, sizeof dir, "%03d", int(effect));
    html << "<figure><img src=\"" << dir << "/animation.png\" alt=\"effect " << effect << "\">"
         << "<figcaption>" << effect << " " << MarkupEscaped(EffectName(effect)) << "<br>" << runs[i].Stats.Steps
         << " steps" << (runs[i].Stats.Failed ? ", ended early" : "") << " &middot; <a href=\"" << dir
         << "/final.png\">final</a></figcaption></figure>\n";
  }
  html << "</body></html>\n";
  if (!html.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Chooses the two pictures, then plays either one effect or all of them. Errors leave as
// exceptions; a run that ended early is only mentioned in the output and still returns 0.
int RunEffects(const std::vector<std::string>& args) {
  const TEffectsOptions o = ParseOptions(args);
  TBitmap32 from, to;
  if (o.From) {
    from = LoadPng(*o.From);
    to = LoadPng(*o.To);
    // Pictures are never scaled to fit: each must have exactly the size given with --size, and the
    // message names the file that does not.
    for (const auto& [picture, name] : {std::pair{&from, *o.From}, std::pair{&to, *o.To}})
      if (picture->Width() != o.Width || picture->Height() != o.Height)
        throw std::runtime_error(name + " is " + std::to_string(picture->Width()) + "x" +
                                 std::to_string(picture->Height()) + ", not " + std::to_string(o.Width) + "x" +
                                 std::to_string(o.Height));
  } else if (o.All) {
    // For the eye: a labelled grid gives way to a scene, so slides, unfolds and zooms show
    // where each part of the picture goes.
    std::unique_ptr<TFontEngine> fonts;
    try {
      fonts = CreateFreeTypeFontEngine();
    } catch (const std::exception&) {
      // Without fonts the grid's cells go unlabelled.
    }
    from = GridPicture(o.Width, o.Height, fonts.get());
    to = ScenePicture(o.Width, o.Height);
  } else {
    from = TestPicture(o.Width, o.Height, 0);
    to = TestPicture(o.Width, o.Height, 1);
  }
  const fs::path out(o.Out);
  std::optional<fs::path> trace;
  if (o.Trace) trace = fs::path(*o.Trace);
  if (!o.All) {
    const TRunResult run = RenderEffect(o, o.Effect, from, to, out, trace, nullptr);
    // The name can be empty, in which case the parentheses around it are left out as well.
    const char* name = EffectName(run.Stats.Effect);
    std::printf("effect %d%s%s%s: %d steps%s\n", int(run.Stats.Effect), *name ? " (" : "", name, *name ? ")" : "",
                int(run.Stats.Steps), run.Stats.Failed ? ", ended early by an error" : "");
    return 0;
  }
  std::vector<TRunResult> runs;
  for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d", int(effect));
    const fs::path dir = out / name;
    std::optional<fs::path> effectTrace;
    // Only the file name of --trace is used here, so "logs/t.json" becomes DIR/001/t.json,
    // DIR/002/t.json and so on, and the runs do not overwrite one another. For a single effect the
    // path is used as given.
    if (trace) effectTrace = dir / trace->filename();
    // Each effect needs a new recorder, because stride and stored frames belong to one run.
    TAnimationRecorder animation(o.Width, o.Height);
    runs.push_back(RenderEffect(o, effect, from, to, dir, effectTrace, &animation));
  }
  WriteContactSheet(o, runs, out / "index.html");
  std::printf("%d effects written to %s, contact sheet %s\n", int(kEffectCount), out.string().c_str(),
              (out / "index.html").string().c_str());
  return 0;
}

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes the command
// visible to the others.
extern const TCommand kEffectsCommand = {
    "effects",
    "--effect N|NAME|all --size WxH [--steps S | --speed V] [--from A.png --to B.png]\n"
    "          [--seed K] --out DIR [--trace FILE] [--frames all|none]",
    "play transition effects on a virtual screen and write each step as a picture",
    "The effect (a number, or a name as docs/manifest.md lists them) runs with the real engine,\n"
    "S steps and no delay between them; without --steps, as many steps as the saver takes at\n"
    "speed V (1 to 10, default 4) on a screen W wide. DIR/step-0001.png,\n"
    "step-0002.png, ... are what the screen shows after each step, DIR/final.png after the closing\n"
    "copy of the whole new picture (frames are written opaque, as a screen shows them).\n"
    "--from and --to are the pictures before and after, both W x H; without them two built-in test\n"
    "pictures are used (--effect all: a labelled grid and a landscape). --seed K starts the virtual clock at K, from which the engine seeds its\n"
    "random numbers (random effects, and the effect played for a number outside 0..120).\n"
    "--trace FILE writes one JSON line per canvas copy as handed over:\n"
    "  {\"step\": k, \"op\": \"new\"|\"old\"|\"work\", \"src\": [l, t, r, b], \"dst\": [l, t, r, b]}\n"
    "and {\"step\": \"final\", ...} for the closing copy. --frames none writes only final.png and\n"
    "the trace. --effect all writes every effect into DIR/001 ... DIR/120 (each with an\n"
    "animation.png and, with --trace FILE, its trace in a file of that name) and a contact sheet\n"
    "DIR/index.html.\n",
    &RunEffects,
};

}  // namespace saver
