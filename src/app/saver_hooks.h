#pragma once
// Where the subsystems that start-up and close call into plug in: the slideshow window's picture
// work (background, logo, sequencing, exit logic), the music, the configuration panel and its
// forms. The program's composition fills them; start-up runs a step only when its subsystem is
// present, so each subsystem arrives without touching start-up again.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/input.h"

namespace saver {

class TPackageReader;

struct TSaverHooks {
  // Presentation controls: the panel shown on a mouse move, and a left click outside the panel
  // (which moves on to the next item).
  std::function<void()> ShowPresentationPanel;
  std::function<void(TPoint)> PresentationClick;
  // F2: makes the current picture the desktop wallpaper.
  std::function<void()> SetCurrentImageAsWallpaper;

  // --- music ---
  // The enter sound of a picture (index into the enter-sound directory).
  std::function<void(int32_t)> LoadEnterSound;
  // The finish of the saver: the media players (video, music, enter sound) stopped and closed,
  // and their work files deleted.
  std::function<void()> StopMedia;
  // ReadData 7f: the own-playlist choice and "PlayOneRandom" over the music entries.
  std::function<void()> PreparePlaylist;
  // The start of the music (a random melody when shuffled, else the current one).
  std::function<void()> StartMusic;
  // Close sequence: delete the current built-in melody's work file.
  std::function<void()> DeleteMelodyFile;

  // --- configuration panel ---
  // ReadData 3: the configuration banner (the reader is open on the program file).
  std::function<void(TPackageReader&)> LoadBannerImage;
  // ReadData 5: the caption translations of text 17 for the section "Screen Saver".
  std::function<void(const std::string&)> LoadTranslations;
  // Shapes the panel after ReadData (configuration mode).
  std::function<void()> ShowConfigPanel;
  // Start-up 5: the transition preview of the panel.
  std::function<void()> PrepareTransitionPreview;
  // Program entry 4: the playlist editor and the About form (only without a running saver).
  std::function<void()> CreatePanelForms;
};

}  // namespace saver
