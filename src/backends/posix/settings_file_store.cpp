/*
 * Turns a settings tree into text and back, and keeps that text in one file that is replaced as a
 * whole. Reading goes through Load, which opens the file, limits its size and parses it line by
 * line into a fresh tree. An update runs in a fixed order: OpenUpdate takes the lock and loads
 * into FPending, the caller edits that tree, and CloseUpdate publishes it if changed and then
 * releases the lock. Writer and parser mirror each other, so a change to an escape on one side
 * needs its twin on the other.
 */
#include "backends/posix/settings_file_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace saver {

namespace {

constexpr char kSettingsDirName[] = "lumivane";
constexpr char kSettingsFileName[] = "settings";
constexpr char kLockSuffix[] = ".lock";
constexpr char kTempSuffix[] = ".tmp";
constexpr char kDamagedSuffix[] = ".bad";
// Thousands of savers with long playlists stay far below this; a larger file is not settings.
constexpr off_t kLargestSettingsFile = 4 << 20;
constexpr std::string_view kIntegerPrefix = "dword:";
// Each line here must start with '#'. Otherwise ParseSettingsText would count it as a bad line,
// and each update would set the file aside as damaged.
constexpr std::string_view kFileHeader =
    "# Per-user settings of the Lumivane screen savers: one [key] line per key, then its values,\n"
    "# \"name\"=dword:<integer> or \"name\"=\"<text>\". Written by the savers as a whole.\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The error code comes in as a number because building the message may itself change errno.
[[noreturn]] void ThrowSystemError(const std::string& what, const std::filesystem::path& path,
                                   int error) {
  throw ESettingsStoreError(what + " " + path.string() + ": " +
                            std::system_category().message(error));
}

// Length of the well-formed UTF-8 sequence of two or more bytes at text[pos], 0 when there is
// none (an ASCII byte or a malformed sequence).
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  // C0 and C1 are left out because they could only begin overlong forms of ASCII; leads above F4
  // would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrower second-byte ranges shut out overlong forms: E0 80 80 fails here because 80 is below
    // A0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, and this check also keeps the
  // reads below in bounds.
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

void AppendHexByte(std::string& out, std::string_view prefix, unsigned char c) {
  out += prefix;
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 15];
}

// Appends text, each byte passed to escape except the bytes of well-formed UTF-8 sequences,
// which are copied as they are.
template <typename TEscape>
void AppendEscaped(std::string& out, std::string_view text, TEscape escape) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (size_t length = Utf8SequenceLength(text, i)) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    // A malformed byte is escaped alone and the scan resumes at the next one, so FF C3 A9 gives
    // one escape followed by the intact two-byte character.
    escape(out, c);
    ++i;
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  AppendEscaped(out, text, [](std::string& o, unsigned char c) {
    // The newline escape matters most: ParseSettingsText splits at '\n' before it looks at quotes,
    // so a raw one would break the value in two.
    switch (c) {
      case '\\': o += "\\\\"; break;
      case '"': o += "\\\""; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      default:
        // Bytes from 80 up arrive here only when AppendEscaped found no well-formed sequence at
        // them.
        if (c < 0x20 || c >= 0x7F) {
          AppendHexByte(o, "\\x", c);
        } else {
          o += char(c);
        }
    }
  });
  out += '"';
}

void AppendKeyLine(std::string& out, const std::string& path) {
  out += '[';
  AppendEscaped(out, path, [](std::string& o, unsigned char c) {
    // '%' is escaped because DecodeKeyPath takes it as the start of a byte: a%b is written a%25b.
    // A ']' can stay, since the parser ends the key at the last character of the line, not at the
    // first bracket.
    if (c < 0x20 || c >= 0x7F || c == '%') {
      AppendHexByte(o, "%", c);
    } else {
      o += char(c);
    }
  });
  out += "]\n";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leaves pos to the caller, which must step over the two digits itself. "4a" gives 4 * 16 + 10 =
// 74; lower-case digits are accepted although the writer uses upper case.
bool ReadHexByte(std::string_view text, size_t pos, char& out) {
  if (pos + 2 > text.size()) return false;
  int high = HexValue(text[pos]), low = HexValue(text[pos + 1]);
  if (high < 0 || low < 0) return false;
  out = char(high * 16 + low);
  return true;
}

// Reads the quoted text starting at line[pos] (the opening quote); pos ends after the closing
// quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out) {
  // On failure pos and out may already have changed, so a caller must drop the whole line.
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) return false;
    char kind = line[pos++];
    switch (kind) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        char byte;
        if (!ReadHexByte(line, pos, byte)) return false;
        out += byte;
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  // The line ended before a closing quote.
  return false;
}

bool DecodeKeyPath(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    char byte;
    if (!ReadHexByte(text, i + 1, byte)) return false;
    out += byte;
    // Together with the loop's own step this passes the '%' and both digits: in a%25b, i goes from
    // 1 to 4, the 'b'.
    i += 2;
  }
  return true;
}

void SkipBlanks(std::string_view line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

std::string_view Trim(std::string_view line) {
  // '\r' counts as blank so that files with CRLF line ends parse. Blanks that belong to a name or
  // text are inside its quotes and are not touched.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return line;
}

// Name and value are meaningful only when this returns true: value may be set before trailing
// characters make the line fail.
bool ParseValueLine(std::string_view line, std::string& name, TSettingsValue& value) {
  size_t pos = 0;
  if (!ReadQuoted(line, pos, name)) return false;
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  SkipBlanks(line, pos);
  if (line.substr(pos, kIntegerPrefix.size()) == kIntegerPrefix) {
    pos += kIntegerPrefix.size();
    int32_t number = 0;
    auto [end, error] = std::from_chars(line.data() + pos, line.data() + line.size(), number);
    // Numbers outside int32_t are refused, not clamped: 2147483648 makes a bad line, -5 is fine,
    // and a leading '+' is not accepted.
    if (error != std::errc() || end == line.data() + pos) return false;
    pos = size_t(end - line.data());
    value = TSettingsValue::FromInteger(number);
  } else {
    std::string text;
    if (!ReadQuoted(line, pos, text)) return false;
    value = TSettingsValue::FromText(text);
  }
  SkipBlanks(line, pos);
  // Anything after the value spoils the line, so dword:5x is not read as 5.
  return pos == line.size();
}

// Creates the missing folders of path, private to the user as the XDG rules ask.
void MakeFolders(const std::filesystem::path& path) {
  // Walks down from the root, so /a/b tries "/", "/a" and "/a/b" in turn. Folders that exist
  // report EEXIST and keep their mode.
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      ThrowSystemError("Cannot create the settings folder", partial, errno);
    }
  }
}

void WriteAll(int fd, std::string_view data, const std::filesystem::path& path) {
  // write may take only part of the data; the loop goes on with the rest.
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("Cannot write", path, errno);
    }
    data.remove_prefix(size_t(written));
  }
}

// Writes a whole file, synced to disk when sync is set.
void WriteFile(const std::filesystem::path& path, std::string_view data, bool sync) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) ThrowSystemError("Cannot create", path, errno);
  try {
    WriteAll(fd, data, path);
    if (sync && ::fsync(fd) != 0) ThrowSystemError("Cannot sync", path, errno);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) ThrowSystemError("Cannot write", path, errno);
}

}  // namespace

size_t ParseSettingsText(std::string_view text, TSettingsTree& tree) {
  size_t badLines = 0;
  std::optional<std::string> key;  // no key before the first key line or after a bad one
  std::string name, path;
  TSettingsValue value;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The last line may lack its newline; then the rest of the text is consumed.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Forget the previous key first, or the values under a bad key line would land in the key
      // above it.
      key.reset();
      if (line.back() == ']' && line.size() >= 2 && DecodeKeyPath(line.substr(1, line.size() - 2), path)) {
        try {
          // Creating the key at once lets a key without values survive a load.
          tree.CreateKey(path);
          key = NormalizeSettingsPath(path);
        } catch (const ESettingsStoreError&) {
          // A key the registry would refuse: it and its values are skipped.
        }
      }
      // Value lines under a bad key count too: one bad key line followed by two values adds 3.
      if (!key) ++badLines;
      continue;
    }
    if (key && ParseValueLine(line, name, value)) {
      tree.SetValue(*key, name, value);
    } else {
      ++badLines;
    }
  }
  return badLines;
}

// The tree holds no comments, so those added by hand are not written back; only kFileHeader is.
std::string FormatSettingsText(const TSettingsTree& tree) {
  std::string out(kFileHeader);
  tree.VisitKeys([&out](const std::string& path, const TSettingsTree::TKey& key) {
    // A key without values is written only when no subkey line implies it.
    if (key.Values.empty() && (!key.Subkeys.empty() || path.empty())) return;
    out += '\n';
    AppendKeyLine(out, path);
    for (const auto& [name, value] : key.Values) {
      AppendQuoted(out, name);
      out += '=';
      if (value.Type == TSettingsValueType::Integer) {
        out += kIntegerPrefix;
        out += std::to_string(value.Integer);
      } else {
        AppendQuoted(out, value.Text);
      }
      out += '\n';
    }
  });
  return out;
}

TSettingsFileStore::TSettingsFileStore(std::filesystem::path file) : FFile(std::move(file)) {}

// Has to happen here: once the base destructor runs, this class's overrides and FLockFd are gone.
TSettingsFileStore::~TSettingsFileStore() { EndOpenUpdate(); }

std::filesystem::path TSettingsFileStore::DefaultPath() {
  std::filesystem::path base;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored, as if the variable were unset; HOME is treated the same way below.
  if (configHome != nullptr && configHome[0] == '/') {
    base = configHome;
  } else {
    const char* home = std::getenv("HOME");
    std::filesystem::path homePath;
    if (home != nullptr && home[0] == '/') {
      homePath = home;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir) {
      homePath = user->pw_dir;
    }
    // The empty path makes Load and OpenUpdate throw instead of falling back to the working
    // folder.
    if (homePath.empty()) return {};
    base = homePath / ".config";
  }
  return base / kSettingsDirName / kSettingsFileName;
}

// A missing file gives an empty tree, as on a first start. An oversized one also gives an empty
// tree, with Oversized set for Publish; other failures throw.
TSettingsFileStore::TLoaded TSettingsFileStore::Load() const {
  TLoaded loaded;
  if (FFile.empty()) throw ESettingsStoreError("No settings file: the home folder is unknown");
  // Without blocking: a FIFO or a device put in the file's place must not hold the saver's start.
  int fd = ::open(FFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return loaded;
    ThrowSystemError("Cannot read", FFile, errno);
  }
  struct stat st{};
  // Checks the open descriptor, not the path, so the file examined is the one read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ESettingsStoreError("Cannot read " + FFile.string() + ": it is not a regular file");
  }
  if (st.st_size > kLargestSettingsFile) {
    ::close(fd);
    loaded.Oversized = true;
    return loaded;
  }
  // At most one byte more than settings may take, whatever size the file says it has.
  char buffer[16384];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      int error = errno;
      ::close(fd);
      ThrowSystemError("Cannot read", FFile, error);
    }
    loaded.Text.append(buffer, size_t(count));
    // Catches a file that grew after fstat reported its size.
    if (loaded.Text.size() > size_t(kLargestSettingsFile)) {
      ::close(fd);
      loaded.Text.clear();
      loaded.Oversized = true;
      return loaded;
    }
  }
  ::close(fd);
  loaded.BadLines = ParseSettingsText(loaded.Text, loaded.Tree);
  return loaded;
}

void TSettingsFileStore::ReadTree(const std::function<void(const TSettingsTree&)>& fn) {
  fn(Load().Tree);
}

// The returned tree is FPending's own and is valid until CloseUpdate, which must come before the
// next OpenUpdate: a second descriptor would wait for the flock held by the first.
TSettingsTree& TSettingsFileStore::OpenUpdate() {
  try {
    if (FFile.empty()) throw ESettingsStoreError("No settings file: the home folder is unknown");
    MakeFolders(FFile.parent_path());
    // A separate lock file is needed because Publish replaces the settings file by rename; a lock
    // on that file would stay with the old one.
    std::filesystem::path lockPath = FFile.string() + kLockSuffix;
    FLockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FLockFd < 0) ThrowSystemError("Cannot open", lockPath, errno);
    while (::flock(FLockFd, LOCK_EX) != 0) {
      if (errno != EINTR) ThrowSystemError("Cannot lock", lockPath, errno);
    }
    // Read under the lock, so a change another program published meanwhile is kept.
    FPending = Load();
  } catch (...) {
    ReleaseLock();
    throw;
  }
  return FPending.Tree;
}

// The lock is released even when publishing fails; the pending changes are then lost and the
// caller gets the exception. Without changes nothing is written, so bad lines stay in the file.
void TSettingsFileStore::CloseUpdate(bool changed) {
  try {
    if (changed) Publish();
  } catch (...) {
    ReleaseLock();
    throw;
  }
  ReleaseLock();
}

// Also works when no lock is held, as when OpenUpdate fails before opening the lock file.
void TSettingsFileStore::ReleaseLock() {
  if (FLockFd >= 0) ::close(FLockFd);  // closing drops the flock
  FLockFd = -1;
  FPending = TLoaded{};
}

namespace {

// The file the settings are written to: the settings file itself, or the file it links to (a
// user's link, into a synced folder say, stays a link).
std::filesystem::path WrittenFile(const std::filesystem::path& file) {
  std::filesystem::path target = file;
  // The limit ends a circle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) return target;
    // A relative link counts from the folder that holds it: /a/settings linking to b/s gives
    // /a/b/s.
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  throw ESettingsStoreError("Cannot write " + file.string() + ": too many links");
}

}  // namespace

void TSettingsFileStore::Publish() {
  const std::filesystem::path file = WrittenFile(FFile);
  if (FPending.Oversized) {
    // Moved aside as it is, as damaged files are kept.
    if (::rename(file.c_str(), (file.string() + kDamagedSuffix).c_str()) != 0 && errno != ENOENT)
      ThrowSystemError("Cannot move aside", file, errno);
  } else if (FPending.BadLines > 0) {
    // Text is still the file as read, while Tree already carries the update. If this copy fails,
    // the exception leaves the settings file untouched.
    WriteFile(file.string() + kDamagedSuffix, FPending.Text, false);
  }
  // Beside the target, because rename cannot cross file systems. The fixed name relies on the lock
  // to keep writers apart.
  std::filesystem::path tempPath = file.string() + kTempSuffix;
  try {
    // Synced before the rename, so that after a crash the settings name does not lead to a
    // half-written file.
    WriteFile(tempPath, FormatSettingsText(FPending.Tree), true);
    if (::rename(tempPath.c_str(), file.c_str()) != 0) {
      ThrowSystemError("Cannot replace", file, errno);
    }
  } catch (...) {
    ::unlink(tempPath.c_str());
    throw;
  }
  // The rename itself must reach the disk too; a folder that cannot be synced still holds it.
  int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace saver
