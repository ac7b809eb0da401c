// LoadImage: one item of the package onto the screen. A still picture (or a GIF's first frame) is
// decoded, fitted by its size mode, composed with its mask over the background with the logo and
// its caption, and handed to the transition engine; a Flash movie or video goes to its player.

#include "draw/bitmap_helpers.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/desktop.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "runtime/message_loop.h"
#include "slideshow/background.h"
#include "slideshow/fitting.h"
#include "slideshow/item_kind.h"
#include "slideshow/slideshow.h"
#include "transitions/trans_engine.h"
#include "text/file_names.h"

namespace saver {

namespace {

// The least time per transition step in the slideshow, in ms.
constexpr int32_t kSlideshowFrameDelay = 9;

}  // namespace

ISurface& TSlideshow::MainSurface() { return FPlatform.Windows->MainWindow().Surface(); }

void TSlideshow::LoadImage(int32_t index, bool desktopStart) {
  const std::vector<TSCPictureEntry>& pictures = FPackage.Pictures;
  // A new background for every item, when the package asks for it.
  RefreshBackground();
  IsGifItem = index >= 0 && size_t(index) < pictures.size() &&
              IsGifExt(pictures[size_t(index)].Ext);
  std::string workFile;
  try {
    // The frame, the size of the window's client area, over the background. It is made over the
    // background when something lets the background show; a picture that covers it whole is
    // drawn on a bare frame, or is the frame itself when it was decoded at the frame's size.
    TRect client = FPlatform.Windows->MainWindow().Bounds();
    const int32_t W = client.Width(), H = client.Height();
    const TRect all{0, 0, W, H};
    TBitmap32 frame;
    bool framed = false;
    const auto overBackground = [&] {
      const TBitmap32& background = Background();
      frame.SetSize(W, H);
      frame.Clear(kBlack32);
      frame.Draw(0, 0, background);
      framed = true;
    };
    // A GIF's later frames are laid over its own copy of the background, logo and caption.
    if (IsGifItem) {
      GifBackground = Background();
      DrawLogo(GifBackground);
      DrawItemCaption(index, GifBackground);
    }
    // The desktop as the first picture.
    if (desktopStart) {
      FPlatform.Desktop->CaptureDesktop(all, frame);
      framed = true;
      MainSurface().Bitmap().Draw(0, 0, frame);
    }
    if (index >= 0 && size_t(index) < pictures.size()) {
      const TSCPictureEntry& entry = pictures[size_t(index)];
      // Whatever the last item left running stops here.
      FlashShowing = false;
      StopGif();
      const int32_t sizeMode = entry.SizeMode == kSizeModeFromSetting ? FSettings.Stretch : entry.SizeMode;
      const bool flash = IsFlashExt(entry.Ext), video = IsVideoExt(entry.Ext);
      if (flash || video) {
        if (!framed) overBackground();
        ShowMovieBackground(frame);
        // Without a movie player a Flash item fails before anything is extracted.
        if (flash && !FPlatform.Movies) throw EMoviePlayerError("no movie player");
      }
      if (FPlatform.WorkFolder) workFile = GetWorkFolder(*FPlatform.WorkFolder) + PictureFileName(entry);
      if (!ExtractItem(FPackage, PictureSource(FPackage, entry), workFile)) throw TExtractError();
      if (flash || video) {
        // The player reads the work file while it plays: it stays.
        if (flash) LoadFlash(index, sizeMode, workFile);
        else LoadVideo(index, sizeMode, workFile);
        FirstPicture = false;
        return;
      }
      // Decode, fit and compose the picture into the frame (a desktop start already shows one).
      if (!desktopStart) {
        DecodedPicture = TBitmap32();
        CurrentMask.reset();
        TPictureSize full;
        if (IsGifItem) {
          GifFileName = workFile;
          GifFrameIndex = 0;
          LoadGif();
          full = TPictureSize{Gif->Width(), Gif->Height()};
          DecodedPicture = Gif->Frame(0);
          DecodedPicture.ResetAlpha(255);
          int64_t transparent = Gif->TransparentColor(0);
          if (Gif->Transparent() && transparent >= 0)
            ReplaceColour(DecodedPicture, TColor32(transparent) | 0xFF000000u,
                          FPackage.Fixed.BackColor1);
        } else {
          // A picture that will be shrunk a lot decodes at a reduced scale where the reader can;
          // the geometry below always uses the header's full size.
          // The own-size modes show the picture as it is: only a full decode serves them.
          if (TSizeMode(sizeMode) == TSizeMode::OwnSizeCentred ||
              TSizeMode(sizeMode) == TSizeMode::OwnSizeRandom) {
            DecodedPicture = LoadPicture(workFile);
            full = TPictureSize{DecodedPicture.Width(), DecodedPicture.Height()};
          } else {
            DecodedPicture = LoadPictureForTarget(workFile, W, H, full);
          }
        }
        ApplyPictureFlags(DecodedPicture, uint8_t(entry.PictureFlags));
        if (entry.MaskIndex >= 0) {
          CurrentMask = std::make_unique<TBitmap32>();
          LoadMask(entry.MaskIndex, *CurrentMask);
        }
        TRect target = TargetRect(sizeMode, W, H, full.Width, full.Height, FRandom);
        // A GIF is laid over the background (its transparent colour shows it); any other picture
        // is made opaque, and without a mask hides every pixel under its rectangle.
        const bool covers =
            !IsGifItem && !CurrentMask && !DecodedPicture.Empty() && IntersectRect(target, all) == all;
        if (covers && target == all && DecodedPicture.Width() == W && DecodedPicture.Height() == H) {
          // Drawn unscaled over the whole frame it would be copied as it is: it is the frame.
          DecodedPicture.ResetAlpha(255);
          frame = std::move(DecodedPicture);
          frame.DrawMode = TDrawMode::dmOpaque;
          frame.MasterAlpha = 255;
          DecodedPicture = TBitmap32();
        } else {
          if (covers) frame.SetSize(W, H);
          else overBackground();
          ComposePicture(DecodedPicture, frame, target, !IsGifItem, CurrentMask.get());
        }
        PictureRect = target;
        CurrentPicture = CurrentItem = index;
        DrawLogo(frame);
        const TRect caption = DrawItemCaption(index, frame);
        // The surface: alternately the primary and the second monitor when there is one.
        if (!SecondSurface()) NextOnPrimary = true;
        else NextOnPrimary = !NextOnPrimary;
        DisplaySurface = NextOnPrimary ? &MainSurface() : SecondSurface();
        // The first picture reaches the screen before its retained copy is made (ShowFirstPicture).
        if (!FirstPicture) DisplaySurface->Bitmap().Draw(0, 0, frame);
        if (NextOnPrimary) MainCaptionChanged(caption);
      }
      // The enter sound.
      if (entry.EnterSoundIndex >= 0 && !FSettings.Mute && CurrentPicture >= 0 &&
          FHooks.LoadEnterSound)
        FHooks.LoadEnterSound(pictures[size_t(CurrentPicture)].EnterSoundIndex);
    } else if (index >= 0) {
      throw TPictureError("no such item");
    }
    if (index >= 0) {
      if (FirstPicture) {
        ShowFirstPicture(frame, W, H, !desktopStart);
        AnimateGif();
      } else {
        // A transition, with the item's own selection and speed when it has a speed.
        std::string selection = FSettings.Effect;
        int32_t speed = FSettings.EffectSpeed;
        const TSCPictureEntry& current = pictures[size_t(CurrentPicture)];
        if (current.ItemEffectSpeed != -1) {
          selection = current.EffectSelection;
          speed = current.ItemEffectSpeed;
        }
        int32_t effect = RandomEffect(selection);
        // The frame is the transition's new picture: handed over, not copied.
        FEngine.Start(DisplaySurface ? *DisplaySurface : MainSurface(), std::move(frame), effect,
                      kSlideshowFrameDelay, StepCountFor(speed, W), [this] { RestartTimer(); });
        if (FEngine.TransThread.load() == nullptr) AnimateGif();
      }
      // The work file has been read: it goes at once.
      RemoveFileQuietly(workFile);
      FirstPicture = false;
    }
  } catch (...) {
    // The item is skipped: nothing more is drawn and no transition starts; the previous picture
    // stays. Its work file goes at once.
    RemoveFileQuietly(workFile);
  }
}

void TSlideshow::ShowFirstPicture(TBitmap32& frame, int32_t W, int32_t H, bool retain) {
  // The first picture appears at once: the canvas first, so that the screen has it before any
  // other full-screen bitmap is touched; the retained bitmap then takes the frame itself.
  ISurface& main = MainSurface();
  const TRect all{0, 0, W, H};
  main.Canvas().CopyRect(all, frame, frame.BoundsRect());
  main.CanvasChanged(all);
  if (SecondSurface()) {
    ISurface& second = *SecondSurface();
    second.Canvas().CopyRect(all, frame, frame.BoundsRect());
    second.Bitmap().Draw(0, 0, frame);
    second.CanvasChanged(all);
  }
  if (retain && DisplaySurface) {
    TBitmap32& retained = DisplaySurface->Bitmap();
    if (retained.Width() == frame.Width() && retained.Height() == frame.Height() &&
        frame.DrawMode == TDrawMode::dmOpaque) {
      const TDrawMode mode = retained.DrawMode;
      const uint8_t master = retained.MasterAlpha;
      retained = std::move(frame);
      retained.DrawMode = mode;
      retained.MasterAlpha = master;
    } else {
      retained.Draw(0, 0, frame);
    }
  }
  // The background of the items to come is made once the picture is on screen.
  PrepareBackgroundLater();
}

}  // namespace saver
