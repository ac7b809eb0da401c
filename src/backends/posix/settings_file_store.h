#pragma once
// The Linux settings store: every key of the user in one text file,
// $XDG_CONFIG_HOME/lumivane/settings (~/.config when XDG_CONFIG_HOME is unset or not absolute).
//
// The file is plain text, one line each:
//   # comment                      ignored, as are blank lines
//   [Software\Lumivane\My Saver]   starts a key (the root key is "[]"); its ancestors exist too
//   "Seconds"=dword:5              REG_DWORD, signed decimal
//   "Effect"="\x01\x02 ab"         REG_SZ
// Names and texts are quoted: \\ \" \n \r \t stand for themselves and \xHH (exactly two hex
// digits) for any byte, so every byte string round-trips; printable ASCII and well-formed UTF-8
// are written as they are. In a key line a byte that could not stand there (a control byte,
// '%', a byte outside well-formed UTF-8) is written %HH.
//
// Updates are safe against crashes and other programs: a writer takes an exclusive flock on
// "settings.lock", reads the file afresh, applies its change, writes "settings.tmp", syncs it and
// renames it over the file. Readers take no lock: they always see a whole old or a whole new
// file. A leftover "settings.tmp" from a crash is simply overwritten by the next writer.
//
// A file that cannot be parsed is not discarded wholesale: each line that cannot be understood
// is skipped and the rest still counts, so a hand-edited typo loses only its own line. The
// next write drops the skipped lines; before it does, the file as it was is kept as
// "settings.bad" so nothing is lost for good. A file that cannot be read at all (an I/O error,
// a directory, a FIFO or a device in its place) makes the store unreachable: OpenKey gives
// nullptr, reads and writes throw ESettingsStoreError, and the file is never overwritten. The
// file is opened without blocking and read to at most one byte past the largest settings file.
// A settings file that is a link stays one: the new file takes the place of the link's target.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/tree_settings_store.h"

namespace saver {

// Parses the file format above into tree (which keeps what it already holds). Returns the
// number of lines that could not be understood and were skipped.
size_t ParseSettingsText(std::string_view text, TSettingsTree& tree);
std::string FormatSettingsText(const TSettingsTree& tree);

class TSettingsFileStore final : public TTreeSettingsStore {
 public:
  // An empty path gives an unreachable store.
  explicit TSettingsFileStore(std::filesystem::path file);
  ~TSettingsFileStore() override;
  TSettingsFileStore(const TSettingsFileStore&) = delete;
  TSettingsFileStore& operator=(const TSettingsFileStore&) = delete;

  // The per-user file; empty when neither XDG_CONFIG_HOME nor a home folder is known.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& FilePath() const { return FFile; }

 protected:
  void ReadTree(const std::function<void(const TSettingsTree&)>& fn) override;
  TSettingsTree& OpenUpdate() override;
  void CloseUpdate(bool changed) override;

 private:
  struct TLoaded {
    TSettingsTree Tree;
    std::string Text;       // the file as read
    size_t BadLines = 0;
    // Far larger than settings ever grow: damaged, and not read at all.
    bool Oversized = false;
  };
  TLoaded Load() const;
  void Publish();
  void ReleaseLock();

  std::filesystem::path FFile;
  // Open update: the lock is held, FPending is what will be published.
  int FLockFd = -1;
  TLoaded FPending;
};

}  // namespace saver
