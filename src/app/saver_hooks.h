#pragma once
// Where the subsystems that start-up, the show and the close call into plug in: the music, the
// configuration panel and its forms, and (through TSlideshowHooks) what the show calls. The
// program's composition fills them; start-up runs a step only when its subsystem is present, so
// each subsystem arrives without touching start-up again.
#include <cstdint>
#include <functional>
#include <string>

#include "slideshow/slideshow_hooks.h"

namespace saver {

class TPackageReader;

struct TSaverHooks : TSlideshowHooks {
  // --- music ---
  // While the package is read: the own-playlist choice and "PlayOneRandom" over the music entries.
  std::function<void()> PreparePlaylist;
  // The start of the music (a random melody when shuffled, else the current one).
  std::function<void()> StartMusic;
  // Close sequence: delete the current built-in melody's work file.
  std::function<void()> DeleteMelodyFile;

  // --- configuration panel ---
  // The configuration banner, read while the package is (the reader is open on the program file).
  std::function<void(TPackageReader&)> LoadBannerImage;
  // The caption translations of text 17 for the section "Screen Saver".
  std::function<void(const std::string&)> LoadTranslations;
  // Shapes the panel after the package is read (configuration mode).
  std::function<void()> ShowConfigPanel;
  // The transition preview of the panel, prepared at the end of start-up.
  std::function<void()> PrepareTransitionPreview;
  // The playlist editor and the About form (only without a running saver).
  std::function<void()> CreatePanelForms;
};

}  // namespace saver
