#pragma once
// Flash movies on Windows: the Flash ActiveX control hosted in the display panel, a child window
// of the main window, and the installer that copies the control from the package's Flash block
// into the system folder and registers it.
//
// Implements:
//  [x] IMovieServices::Prepare: the control must be creatable when the package carries it (a
//      missing one fails the start, which installs it and tries again); a block that holds the web
//      player's files of a Linux saver is recognised and its items skipped
//  [x] IMovieServices::InstallPlayer: "SWFLASH.OCX" in the system folder, registered by the
//      system's registration tool run hidden, waited for
//  [x] IMoviePlayer: the control in place in the panel (an OLE container of our own: client site,
//      in-place site and frame), "Movie", "Playing", Play, Stop, IsPlaying through its dispatch
//      interface; CurrentFrame, TotalFrames and Rewind where the control has them
//  [x] a disabled panel passes no input to the movie
#include <memory>
#include <string>

#include "platform/movie.h"

namespace saver {

class TWin32WindowServices;

// "%s\regsvr32.exe /s %s": the system folder and the control's short path.
std::wstring FlashRegistrationCommand(const std::wstring& systemFolder, const std::wstring& controlShortPath);

class TFlashControls : public IMovieServices {
 public:
  explicit TFlashControls(TWin32WindowServices& windows) : FWindows(windows) {}

  void Prepare(const TMoviePlayerBlock& block) override;
  std::unique_ptr<IMoviePlayer> CreateMoviePlayer() override;
  bool InstallPlayer(const std::string& programPath, bool showMessages) override;

 private:
  TWin32WindowServices& FWindows;
  bool FLinuxBlock = false;  // the package carries another system's player: Flash items are skipped
};

}  // namespace saver
