#pragma once
// Flash movies on Linux: the web Flash player (script and WebAssembly, carried in the package's
// Flash block) in a WebKitGTK page, shown in a child window of the main window at the display
// panel's rectangle.
//
// Implements:
//  [x] IMovieServices::Prepare: the player's files read from the Flash block into a folder of the
//      private work folder, WebKitGTK loaded and the page started at once, so the WebAssembly is
//      compiled before the first movie is due; without the files or the library Flash items are
//      skipped, said once on stderr
//  [x] IMoviePlayer: movie, place, visibility, input, play, stop, playing, rewind, current and
//      total frames, mute; one page serves every movie of the run
//  [x] the page loads nothing but our own scheme: every other address is refused (navigation,
//      new windows, subresources by the page's policy, the player's own networking off)
//  [x] a web process that ends (crash, memory) fails the movie on screen, which ends its item;
//      the next movie starts a new one
//  [x] the web engine lives as long as the run: the page and its processes end with the saver
//  [x] a disabled panel lets the pointer through to the main window; an enabled one passes the
//      movie's input to the application's hook as well
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie.h"
#include "runtime/message_loop.h"

struct _XDisplay;

namespace saver {

class IForeignPoll;
class IWorkFolder;

// What the desktop back end gives the movie players.
struct TWebKitHost {
  TMessageLoop* Loop = nullptr;
  _XDisplay* Display = nullptr;
  IWorkFolder* WorkFolder = nullptr;
  // The main window's X window (0 while it has none), where the movie's window is a child.
  std::function<uint64_t()> ParentWindow;
  // Serves GLib's sources from the saver's loop (null: stop serving them).
  std::function<void(IForeignPoll*)> SetForeignPoll;
};

class TWebKitPage;
class TLinuxPlatform;

class TWebKitMovies : public IMovieServices {
 public:
  explicit TWebKitMovies(TWebKitHost host);
  ~TWebKitMovies() override;
  TWebKitMovies(const TWebKitMovies&) = delete;
  TWebKitMovies& operator=(const TWebKitMovies&) = delete;

  void Prepare(const TMoviePlayerBlock& block) override;
  std::unique_ptr<IMoviePlayer> CreateMoviePlayer() override;

  // For tests and measurements: the page's state, and its web process ended by force.
  bool PageReady() const;
  void TerminateWebProcess();

 private:
  void Unavailable(const std::string& why);
  TWebKitHost FHost;
  std::unique_ptr<IForeignPoll> FPoll;
  std::unique_ptr<TWebKitPage> FPage;
  std::string FFolder;       // where the player's files were read into
  std::string FUnavailable;  // why no movie can play; empty while they can
  bool FSaid = false;
};

// The movie players of the desktop back end, attached to a platform that is open; they must live
// as long as the platform's run.
std::unique_ptr<TWebKitMovies> AttachWebKitMovies(TLinuxPlatform& platform);

}  // namespace saver
